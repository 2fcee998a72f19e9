// The failure table's rows of the addresses a home holds that name the embedded server: download
// rows stored under a port the server has left, which another program holds now. Whatever the
// settings, the port file and the service addresses say of the server's ports (left by the previous
// version, never written for want of room, damaged, cut or set aside), the chapters finish from the
// server where it is now and the program on the left port receives no connection; with an outside
// server (`--api-base`) nothing is sent to a left port: the chapters fail at once, saying why. Page
// rows stored under another spelling of this device ("[::1]", "127.1") reach the server too. The
// earlier versions, opening the home after this one moved, find what they read: the previous
// version every stored page at its server and nothing at a left port, the version before it the
// server's address in the settings and the sticker packs' records under it. The widget, fetching
// its covers on its own, reaches the server where it is now from the start of a run that moved it.
// An outside server named as the previous version reached it (a name of this device, another
// spelling of its address, through a proxy on this device) is reached.
//
// Every row runs the program as real processes on one home.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>

#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"
#include "platform/net/HttpClient.h"
#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/app/StoredRows.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/ForwardProxy.h"
#include "tests/support/HeldPort.h"
#include "tests/support/NameGuard.h"
#include "tests/support/PreviousVersionAddresses.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace failure_rows_addresses {

namespace fs = std::filesystem;
using apptest::shownFor;
using testsupport::HeldPort;
using testsupport::ProgramRun;

// A run that has not ended by then is stuck (its script's awaits end sooner): it is killed.
constexpr std::chrono::milliseconds kAddressRunLimit{240'000};

std::string loopbackBase(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

fs::path settingsFile(const fs::path& home) { return home / "Library" / "Preferences" / "UserDefaults.plist"; }
fs::path portFile(const fs::path& home) { return home / "EmbeddedServer" / "port"; }
fs::path serviceAddresses(const fs::path& home) { return home / "Resources" / "ServiceHosts.plist"; }

int keptPort(const fs::path& home) {
    std::string text;
    platform::readFile(portFile(home), text);
    return std::atoi(text.c_str());
}

// A port nothing holds now (the next start takes it, unless another program is quicker).
int freePort() {
    const HeldPort port;
    return port.port();
}

platform::Value settingsOf(const fs::path& home) {
    std::string text;
    platform::readFile(settingsFile(home), text);
    return platform::PropertyList::parse(text).value_or(platform::Value::object());
}

void writeSettings(const fs::path& home, const platform::Value& settings) {
    ASSERT_TRUE(platform::writeFileAtomically(settingsFile(home), platform::PropertyList::toXML(settings)));
}

void replaceAll(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text;
    ASSERT_TRUE(platform::readFile(file, text)) << file;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    ASSERT_TRUE(platform::writeFileAtomically(file, text));
}

// The home as a start that moved the server from `left` to `kept` leaves it: the port file and the
// service addresses name `kept`; the settings are made by `settings` from what they held.
void movedFromTo(const fs::path& home, int left, int kept, const std::function<void(platform::Value&)>& settings) {
    ASSERT_TRUE(platform::writeFileAtomically(portFile(home), std::to_string(kept)));
    replaceAll(serviceAddresses(home), loopbackBase(left), loopbackBase(kept));
    platform::Value values = settingsOf(home);
    settings(values);
    writeSettings(home, values);
}

// `settings`: "NAME=VALUE" entries of the program's environment.
ProgramRun runProgram(const fs::path& home, const fs::path& scripts, const std::string& name, const std::string& script,
                      std::vector<std::string> more = {}, const std::vector<std::string>& settings = {}) {
    const fs::path file = scripts / (name + ".txt");
    std::ofstream(file) << script;
    std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.string(), "--script", file.string()};
    args.insert(args.end(), more.begin(), more.end());
    ProgramRun run = ProgramRun::start(args, RLIM_INFINITY, settings);
    run.limit = kAddressRunLimit;
    return run;
}

ProgramRun completeProgram(const fs::path& home, const fs::path& scripts, const std::string& name,
                           const std::string& script, std::vector<std::string> more = {},
                           const std::vector<std::string>& settings = {}) {
    ProgramRun run = runProgram(home, scripts, name, script + "quit\n", std::move(more), settings);
    run.finish();
    return run;
}

fs::path databaseOf(const fs::path& home) { return home / "Documents" / "Main.sqlite"; }

// The page addresses the download rows hold.
std::vector<std::string> pageAddresses(const fs::path& home) {
    std::vector<std::string> pages;
    std::istringstream rows(apptest::rowsOf(databaseOf(home), "SELECT url FROM page_download_table ORDER BY part_id, page_number"));
    for (std::string line; std::getline(rows, line);) pages.push_back(line);
    return pages;
}

// A GET of `url` as another program makes it, nothing routed: the answer's status, 0 when none came.
long fetched(const std::string& url) {
    platform::net::HttpRequest request(url);
    request.timeoutSeconds = 10;
    platform::net::HttpClient client;
    const auto result = client.sendSynchronously(request);
    return result.succeeded() && !result.response.body.empty() ? result.response.status : 0;
}

void copyHome(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// A home a first launch left, with no port kept: the first run of each row takes a free port of its
// own, so that no other test's program is on the port the row holds later.
void firstLaunchCopy(const fs::path& home) {
    copyHome(apptest::firstLaunchHome(), home);
    fs::remove(portFile(home));
}

// Two chapters downloading, a picture every five seconds, until the first page has come; then the
// program ends with both queued, their page addresses stored under the server's port.
const std::string kTwoChaptersPartWay = "server page-delay 5\n" + apptest::askForChapters({"第5话", "第6话"}) +
                                        apptest::downloadScreen(2) + "timeout 60\nawait-gone 0/15\ntimeout 20\ntree\n";

// The home the rows of the shared shape start from, made once per test process: the two chapters
// part-way under the port the server had then.
struct PartWayHome {
    testsupport::TempDir folder;
    fs::path home;
    int port = 0;
    bool made = false;
    std::string seen;
};
const PartWayHome& partWayHome() {
    static PartWayHome h;
    static const bool made = [] {
        h.home = h.folder.path() / "home";
        firstLaunchCopy(h.home);
        const ProgramRun run = completeProgram(h.home, h.folder.path(), "part_way",
                                                apptest::launchThen(apptest::kLaterLaunch, kTwoChaptersPartWay));
        h.made = run.exitedWith(0);
        h.seen = run.seen;
        h.port = keptPort(h.home);
        return true;
    }();
    (void)made;
    return h;
}

// Both chapters finish.
const std::string kBothFinish = apptest::downloadScreen(2) + "timeout 90\nawait 完成(2)\ntimeout 20\nsettle\ntree\n";

// The rows that share one shape: the two chapters part-way under port L; the home then left as a
// row says, with the port file and the service addresses naming another port; another program
// holds L at the next start.
struct LeftPortRow {
    std::string name;
    std::string what;  // what the home went through
    // How the home was left, from the one the part-way run left on port `left`.
    std::function<void(const fs::path& home, int left)> left;
    bool outside = false;  // the next start is given an outside server (`--api-base`)
    // The next start's launch: settings set aside show the guide again.
    std::string launch = apptest::kLaterLaunch;
};

void PrintTo(const LeftPortRow& row, std::ostream* out) { *out << row.what; }

// The previous version's home after its server moved from L to K: it kept only its last address.
void previousVersionMoved(const fs::path& home, int left) {
    movedFromTo(home, left, freePort(), [&](platform::Value& settings) {
        settings.erase("EmbeddedServerBases");
        settings["EmbeddedServerBase"] = loopbackBase(keptPort(home));
    });
}

// This version's home after its server moved from L to K, its settings then damaged by `damage`.
std::function<void(const fs::path&, int)> movedThenDamaged(std::function<void(platform::Value&, int left, int kept)> damage) {
    return [damage](const fs::path& home, int left) {
        const int kept = freePort();
        movedFromTo(home, left, kept, [&](platform::Value& settings) {
            settings["EmbeddedServerBase"] = loopbackBase(kept);
            settings["EmbeddedServerBases"] = platform::Value::array({loopbackBase(left), loopbackBase(kept)});
            damage(settings, left, kept);
        });
    };
}

const std::vector<LeftPortRow>& leftPortRows() {
    static const std::vector<LeftPortRow> rows = {
        {"previous_version_moved", "the previous version's home, where its server moved, upgraded", previousVersionMoved},
        {"address_list_a_string", "the settings' list of the server's addresses a string",
         movedThenDamaged([](platform::Value& settings, int left, int kept) {
             settings["EmbeddedServerBases"] = loopbackBase(left) + " " + loopbackBase(kept);
         })},
        {"address_list_cut", "the settings' list of the server's addresses cut to its latest 1024",
         movedThenDamaged([](platform::Value& settings, int, int kept) {
             platform::Value list = platform::Value::array();
             for (int port = 20000; port < 20000 + 1023; ++port) list.push_back(loopbackBase(port));
             list.push_back(loopbackBase(kept));
             settings["EmbeddedServerBases"] = list;
         })},
        {"settings_set_aside", "the settings file damaged and set aside",
         [](const fs::path& home, int left) {
             movedThenDamaged([](platform::Value&, int, int) {})(home, left);
             ASSERT_TRUE(platform::writeFileAtomically(settingsFile(home), "<plist><dict><key>cut"));
         },
         false, apptest::kFirstLaunch},
        {"outside_server", "the home used with an outside server (--api-base)", previousVersionMoved, true},
        {"page_rows_in_other_spellings", "page rows stored under http://[::1]:L/ and http://127.1:L/",
         [](const fs::path& home, int left) {
             movedThenDamaged([](platform::Value&, int, int) {})(home, left);
             SQLite::Database db(databaseOf(home).string(), SQLite::OPEN_READWRITE);
             db.exec("UPDATE page_download_table SET url = replace(url, '" + loopbackBase(left) +
                     "', CASE page_number % 2 WHEN 0 THEN 'http://[::1]:" + std::to_string(left) +
                     "/' ELSE 'http://127.1:" + std::to_string(left) + "/' END)");
             ASSERT_EQ(apptest::rowsOf(databaseOf(home), "SELECT count(*) FROM page_download_table WHERE url LIKE '" +
                                                             loopbackBase(left) + "%'"),
                       "0\n");
         }},
    };
    return rows;
}

// The stand-in as a separately started server on a port of its own, with its public key in a file.
struct OutsideServer {
    explicit OutsideServer(const fs::path& folder) {
        apiserver::ApiServer::Options options;
        options.dataDir = folder / "outside";
        server = std::make_unique<apiserver::ApiServer>(options);
        const auto keys = platform::crypto::RsaKeyPair::generate(2048);
        const auto proof =
            apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
        if (!keys || !proof) return;
        server->installKeyExchange(*keys, *proof);
        keyFile = folder / "outside.pem";
        started = platform::writeFileAtomically(keyFile, keys->publicPem(), false) && server->start(0);
    }
    ~OutsideServer() { server->stop(); }
    std::unique_ptr<apiserver::ApiServer> server;
    fs::path keyFile;
    bool started = false;
};

class StoredUnderALeftPort : public ::testing::TestWithParam<LeftPortRow> {
protected:
    fs::path home() const { return folder.path() / "home"; }
    testsupport::TempDir folder;
};

TEST_P(StoredUnderALeftPort, NothingIsSentToTheLeftPort) {
    const LeftPortRow& row = GetParam();
    const PartWayHome& partWay = partWayHome();
    ASSERT_TRUE(partWay.made) << partWay.seen;
    ASSERT_GT(partWay.port, 0);
    copyHome(partWay.home, home());
    row.left(home(), partWay.port);
    if (HasFatalFailure()) return;
    ASSERT_NE(keptPort(home()), partWay.port);

    // Another program holds the port the rows name.
    const HeldPort left(partWay.port);
    ASSERT_TRUE(left.held()) << partWay.port;
    if (!row.outside) {
        const ProgramRun next = completeProgram(home(), folder.path(), "next", row.launch + kBothFinish);
        EXPECT_TRUE(next.exitedWith(0)) << next.seen;
        EXPECT_EQ(left.connections(), 0) << "connections to port " << partWay.port;
        return;
    }
    const OutsideServer outside(folder.path());
    ASSERT_TRUE(outside.started);
    const std::string outsideBase = outside.server->baseUrl();
    const ProgramRun next = completeProgram(
        home(), folder.path(), "next",
        row.launch + apptest::downloadScreen(2) + "timeout 60\nawait @shelf_pending\nawait-gone @shelf_pause\n"
                                                             "timeout 20\nsettle\ntree\n",
        {"--api-base", outsideBase, "--api-key", outside.keyFile.string()});
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    EXPECT_NE(next.seen.find("api server: " + outsideBase), std::string::npos) << next.seen;
    // The chapter whose pages were stored under the left port fails, saying why, and nothing went
    // there.
    EXPECT_NE(next.seen.find("not sent: loopback port " + std::to_string(partWay.port) + " is not the API server's"),
              std::string::npos)
        << next.seen;
    EXPECT_EQ(shownFor(next, "第5话").value_or(apptest::Shown{}).picture, "shelf_pending") << apptest::lastTree(next);
    EXPECT_EQ(left.connections(), 0) << "connections to port " << partWay.port;
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredUnderALeftPort, ::testing::ValuesIn(leftPortRows()),
                         [](const ::testing::TestParamInfo<LeftPortRow>& info) { return info.param.name; });

// With no room at a start whose kept port another program holds, the server moves and the move is
// written nowhere (the port file, the settings, the service addresses); room comes back and 第10话 is
// asked for, its page addresses stored under the port the server took. At the next start the
// server is back on its kept port and another program holds the one the rows name: it receives no
// connection, and the chapter finishes.
TEST(StoredUnderAPortWrittenNowhere, AfterRoomComesBackTheChapterFinishesFromTheServerWhereItIsNow) {
    testsupport::TempDir folder;
    apptest::SmallDisk disk(folder.path() / "disk", "8m");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path home = folder.path() / "disk" / "home";
    firstLaunchCopy(home);
    auto kept = std::make_unique<HeldPort>();
    ASSERT_TRUE(kept->held());
    const int keptAt = kept->port();
    ASSERT_TRUE(platform::writeFileAtomically(portFile(home), std::to_string(keptAt)));

    disk.leaveFree(0);
    ProgramRun noRoom = runProgram(home, folder.path(), "no_room",
                                   "server page-delay 5\n" + apptest::kLaterLaunch + apptest::askForChapters({"第10话"}) +
                                       apptest::downloadScreen(1) + "timeout 60\nawait-gone 0/13\ntimeout 20\ntree\nquit\n");
    // Room comes back once the start has tried to write where the server is.
    ASSERT_TRUE(noRoom.readUntil("api server: ")) << noRoom.seen;
    disk.makeRoom();
    noRoom.finish();
    EXPECT_TRUE(noRoom.exitedWith(0)) << noRoom.seen;
    const std::string moved = "api server moved: port " + std::to_string(keptAt) + " is taken; now on ";
    const auto at = noRoom.seen.find(moved);
    ASSERT_NE(at, std::string::npos) << noRoom.seen;
    const int movedTo = std::atoi(noRoom.seen.c_str() + at + moved.size());
    EXPECT_NE(noRoom.seen.find("not written: the embedded server's port"), std::string::npos) << noRoom.seen;
    EXPECT_NE(noRoom.seen.find("not written: the service addresses"), std::string::npos) << noRoom.seen;
    // Written nowhere: the home names the kept port only.
    EXPECT_EQ(keptPort(home), keptAt);
    EXPECT_EQ(platform::PropertyList::toXML(settingsOf(home)).find(loopbackBase(movedTo)), std::string::npos);
    std::string services;
    platform::readFile(serviceAddresses(home), services);
    EXPECT_EQ(services.find(loopbackBase(movedTo)), std::string::npos) << services;

    // The kept port is free again; another program holds the one the rows name.
    kept.reset();
    const HeldPort rowsPort(movedTo);
    ASSERT_TRUE(rowsPort.held()) << movedTo;
    const ProgramRun next = completeProgram(home, folder.path(), "next",
                                            apptest::kLaterLaunch + apptest::downloadScreen(1) +
                                                "timeout 90\nawait 完成(1)\ntimeout 20\nsettle\ntree\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    EXPECT_NE(next.seen.find("api server: " + loopbackBase(keptAt)), std::string::npos) << next.seen;
    EXPECT_EQ(rowsPort.connections(), 0) << "connections to port " << movedTo;
}

// The previous version, opening a home after this one moved the server, learns the port its server
// had from the settings' "EmbeddedServerBase" and finds a downloaded sticker pack only by a record
// named under that address or its own.
std::vector<std::string> iconAddresses(const fs::path& home) {
    std::string text;
    platform::readFile(home / "Library" / "stampsdownloadstatus" / "DownloadStatusRecords.data", text);
    std::vector<std::string> icons;
    const auto records = platform::parseJson(text);
    if (!records.is_array()) return icons;
    for (const auto& record : records)
        icons.push_back(record.value("$fields", nlohmann::json::object()).value("iconUrl", ""));
    return icons;
}

TEST(PreviousVersionAfterAMove, TheSettingsNameTheServerWhereItIsAndThePackIsUnderIt) {
    testsupport::TempDir folder;
    const fs::path home = folder.path() / "home";
    firstLaunchCopy(home);
    const std::string packs = apptest::kLaterLaunch + apptest::kStickerPackList;
    const ProgramRun first =
        completeProgram(home, folder.path(), "first", apptest::kLaterLaunch + apptest::kSignIn + apptest::kStickerPackList +
                                                          "tap 下载\nsettle\nawait 删除\n");
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;
    const int firstPort = keptPort(home);
    ASSERT_EQ(iconAddresses(home).size(), 1u);
    // As the previous version leaves it: its one address, no list.
    platform::Value settings = settingsOf(home);
    settings.erase("EmbeddedServerBases");
    settings["EmbeddedServerBase"] = loopbackBase(firstPort);
    writeSettings(home, settings);

    // Another program holds its port: this version moves, and knows the pack.
    {
        const HeldPort taken(firstPort);
        ASSERT_TRUE(taken.held()) << firstPort;
        const ProgramRun moved = completeProgram(home, folder.path(), "moved", packs + "await 删除\ntree\n");
        EXPECT_TRUE(moved.exitedWith(0)) << moved.seen;
        EXPECT_EQ(apptest::packButton(apptest::lastTree(moved), "热血贴纸1"), "删除") << apptest::lastTree(moved);
        EXPECT_EQ(taken.connections(), 0);
    }
    const int nowPort = keptPort(home);
    ASSERT_NE(nowPort, firstPort);

    // What the previous version reads: the address of the port it will take, and the pack's record
    // under it.
    const platform::Value after = settingsOf(home);
    ASSERT_TRUE(after.contains("EmbeddedServerBase")) << platform::PropertyList::toXML(after);
    EXPECT_EQ(after["EmbeddedServerBase"], platform::Value(loopbackBase(nowPort)));
    for (const auto& icon : iconAddresses(home)) EXPECT_TRUE(icon.starts_with(loopbackBase(nowPort))) << icon;
}

// Going back to the previous version after this one opened its home: that version's downloads
// part-way under port L, its server moved from L to K before (its list of addresses names both).
// This version opens the home (offline, so the downloads stay part-way) while other programs hold L
// and K, and moves its server to M. The previous version then starts on M, as its port file says,
// and reads the home as its code did (tests/support/PreviousVersionAddresses.h): every stored page
// address reaches its server, and the programs on L and K receive no connection.
TEST(GoingBackToThePreviousVersion, EveryStoredPageReachesItsServerAndNoneALeftPort) {
    const PartWayHome& partWay = partWayHome();
    ASSERT_TRUE(partWay.made) << partWay.seen;
    testsupport::TempDir folder;
    const fs::path home = folder.path() / "home";
    copyHome(partWay.home, home);
    const HeldPort left(partWay.port);
    ASSERT_TRUE(left.held()) << partWay.port;
    const HeldPort kept;
    ASSERT_TRUE(kept.held());
    // As the previous version leaves its home after a move: the list, and no single address (its
    // start removes that).
    movedFromTo(home, partWay.port, kept.port(), [&](platform::Value& settings) {
        settings.erase("EmbeddedServerBase");
        settings["EmbeddedServerBases"] = platform::Value::array({loopbackBase(partWay.port), loopbackBase(kept.port())});
    });

    const ProgramRun opened = completeProgram(home, folder.path(), "opened", apptest::kLaterLaunch, {"--offline"});
    ASSERT_TRUE(opened.exitedWith(0)) << opened.seen;
    ASSERT_NE(opened.seen.find("api server moved: port " + std::to_string(kept.port())), std::string::npos) << opened.seen;
    const int now = keptPort(home);

    // The previous version's start: its server on the port the home keeps, with its own folder.
    apiserver::ApiServer::Options options;
    options.dataDir = home / "EmbeddedServer";
    apiserver::ApiServer server(options);
    ASSERT_TRUE(server.start(now)) << now;
    const auto previous = testsupport::previousVersionStart(home, now);
    const auto pages = pageAddresses(home);
    ASSERT_GE(pages.size(), 30u);
    for (const auto& page : pages) {
        ASSERT_TRUE(page.starts_with(loopbackBase(partWay.port))) << page;
        EXPECT_EQ(fetched(previous.destination(page)), 200) << page << " sent to " << previous.destination(page);
    }
    server.stop();
    EXPECT_EQ(left.connections(), 0) << "connections to port " << partWay.port;
    EXPECT_EQ(kept.connections(), 0) << "connections to port " << kept.port();
}

// The widget's entries as a run that went to the background left them, their covers under port L.
// Another program holds L at the next start, which moves the server and is never sent to the
// background: from the start on, the widget, fetching its covers on its own, reaches the server
// and never the program on L.
TEST(TheWidgetAfterAMove, FetchesEveryCoverFromTheServerWhereItIsNow) {
    const PartWayHome& partWay = partWayHome();
    ASSERT_TRUE(partWay.made) << partWay.seen;
    testsupport::TempDir folder;
    const fs::path home = folder.path() / "home";
    copyHome(partWay.home, home);
    const std::string group = "group.com.corvane.lumbrel";
    const fs::path widgetFile = home / "Shared" / "AppGroup" / group / "Library" / "Preferences" / (group + ".plist");
    platform::Value entries = platform::Value::array();
    std::istringstream comics(apptest::rowsOf(databaseOf(home), "SELECT bigbook_id, bigbook_name, coverurl FROM bigbook_info"));
    for (std::string line; std::getline(comics, line);) {
        const auto bar = line.find('|');
        const auto bar2 = line.find('|', bar + 1);
        entries.push_back(platform::Value{{"bigbook_name", line.substr(bar + 1, bar2 - bar - 1)},
                                          {"coverurl", line.substr(bar2 + 1)},
                                          {"bigbook_id", line.substr(0, bar)}});
    }
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(entries[0]["coverurl"].get<std::string>().starts_with(loopbackBase(partWay.port))) << entries;
    fs::create_directories(widgetFile.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(widgetFile, platform::PropertyList::toXML(platform::Value{{"WidgetRecommendEradaz", entries}})));

    const HeldPort left(partWay.port);
    ASSERT_TRUE(left.held()) << partWay.port;
    testsupport::ConsoleRun console = testsupport::ConsoleRun::start({COMIC_READER_PROGRAM, "--home", home.string(), "--console"});
    console.run.limit = kAddressRunLimit;
    const std::unique_ptr<testsupport::ConsoleRun, void (*)(testsupport::ConsoleRun*)> ends(
        &console, [](testsupport::ConsoleRun* run) { run->kill(); });
    console.type(apptest::kLaterLaunch + "tree\n");
    ASSERT_TRUE(console.run.readUntil("> tree\n")) << console.run.seen;
    ASSERT_NE(console.run.seen.find("api server moved: port " + std::to_string(partWay.port)), std::string::npos)
        << console.run.seen;

    // What the widget reads while the program runs, and fetches as another program does.
    const auto widget = platform::PropertyList::readFile(widgetFile);
    ASSERT_TRUE(widget && widget->contains("WidgetRecommendEradaz")) << widgetFile;
    int covers = 0;
    for (const auto& entry : (*widget)["WidgetRecommendEradaz"]) {
        const std::string cover = entry.value("coverurl", "");
        if (cover.empty()) continue;
        ++covers;
        EXPECT_EQ(fetched(cover), 200) << cover;
    }
    EXPECT_GT(covers, 0) << *widget;
    EXPECT_EQ(left.connections(), 0) << "connections to port " << partWay.port;
    EXPECT_EQ(console.quit(), 0) << console.run.seen;
}

// An outside server named as the previous version reached it: by a name of this device, by another
// spelling of its address, by a name through a forward proxy on this device. The start brings the
// sealed channel up and a chapter's pages come.
struct NamedServerRow {
    std::string name;
    std::string what;
    std::function<std::string(int port)> base;
    bool throughProxy = false;
    bool aNameLookedUp = false;  // the program resolves a name: only with the guard against look-ups
};

void PrintTo(const NamedServerRow& row, std::ostream* out) { *out << row.what; }

const std::vector<NamedServerRow>& namedServerRows() {
    static const std::vector<NamedServerRow> rows = {
        {"a_name_of_this_device", "a name that resolves to 127.0.0.1",
         [](int port) { return "http://comic-api.test:" + std::to_string(port) + "/"; }, false, true},
        {"another_spelling", "http://127.1:P/", [](int port) { return "http://127.1:" + std::to_string(port) + "/"; }},
        {"through_a_proxy_here", "a name reached through a forward proxy on this device (http_proxy)",
         [](int port) { return "http://comic-api.test:" + std::to_string(port) + "/"; }, true},
    };
    return rows;
}

class AnOutsideServerNamed : public ::testing::TestWithParam<NamedServerRow> {
protected:
    testsupport::TempDir folder;
};

TEST_P(AnOutsideServerNamed, IsReachedAndShowsThePages) {
    const NamedServerRow& row = GetParam();
    if (row.aNameLookedUp && !testsupport::nameLookUpsGuarded())
        GTEST_SKIP() << "no guard against name look-ups is loaded (LD_PRELOAD): the program would look the name up";
    const fs::path home = folder.path() / "home";
    firstLaunchCopy(home);
    const OutsideServer outside(folder.path());
    ASSERT_TRUE(outside.started);
    testsupport::ForwardProxy proxy({{"comic-api.test", "127.0.0.1"}});
    ASSERT_TRUE(proxy.started());
    const std::string base = row.base(outside.server->port());
    std::vector<std::string> settings = {testsupport::testHostsSetting("comic-api.test", "127.0.0.1"),
                                         row.throughProxy ? "http_proxy=" + proxy.address() : "http_proxy="};
    const ProgramRun run = completeProgram(
        home, folder.path(), "named",
        apptest::kLaterLaunch + apptest::askForChapters({"第5话"}) + apptest::downloadScreen(1) +
            "timeout 60\nawait 完成(1)\ntimeout 20\n",
        {"--api-base", base, "--api-key", outside.keyFile.string()}, settings);
    EXPECT_TRUE(run.exitedWith(0)) << run.seen;
    EXPECT_NE(run.seen.find("api server: " + base), std::string::npos) << run.seen;
    EXPECT_NE(run.seen.find("sealed channel: up"), std::string::npos) << run.seen;
    const auto through = proxy.targets();
    if (row.throughProxy) {
        EXPECT_FALSE(through.empty());
        for (const auto& target : through) EXPECT_EQ(target, "comic-api.test:" + std::to_string(outside.server->port()));
    } else {
        EXPECT_TRUE(through.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AnOutsideServerNamed, ::testing::ValuesIn(namedServerRows()),
                         [](const ::testing::TestParamInfo<NamedServerRow>& info) { return info.param.name; });

}  // namespace failure_rows_addresses

// The program run twice on one home folder, as two processes with the embedded server: the first
// signs in and replies to a topic (its sixth floor); the second, on what the first left (the
// server's sessions and accounts, the client's key, token and signed-in user), replies too and shows
// both floors; a third, on the server's journal damaged by hand, says what it skipped and shows them
// again. And a second run whose kept port another program holds, or whose port file was lost: the
// server moves, and the sticker pack the first run downloaded from it is still the downloaded one.
// And every file the program keeps in its home damaged by hand in each way a disk or a person
// damages one: two later starts on it end well, say which file they passed over, and delete none.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "app/HomeLock.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/PropertyList.h"
#include <nlohmann/json.hpp>
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using apptest::kFirstLaunch;
using apptest::kSignIn;
using apptest::kLaterLaunch;

class SecondRun : public ::testing::Test {
protected:
    // The program on the test's home folder running `script`.
    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", file.string()});
    }

    testsupport::TempDir home;
    testsupport::TempDir scripts;
};

// A home folder that a first run left with a signed-in user and a downloaded sticker pack, made
// once for the tests that start later runs on copies of it.
const fs::path& firstRunHome();

// A copy of the first run's home, for one case.
void copyHome(const fs::path& to) {
    fs::create_directories(to);
    fs::copy(firstRunHome(), to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Later runs of the program started side by side, one on each home, each running `script`; each
// read to its end.
// A run that has not ended within kSecondRunLimit is stuck (the scripts end within their own 60 s): it is
// killed and marked timed out.
constexpr std::chrono::milliseconds kSecondRunLimit{150'000};

std::vector<ProgramRun> runSideBySide(const std::vector<fs::path>& homes, const fs::path& script) {
    std::vector<ProgramRun> runs;
    for (const auto& h : homes) {
        runs.push_back(ProgramRun::start({COMIC_READER_PROGRAM, "--home", h.string(), "--script", script.string()}));
        runs.back().limit = kSecondRunLimit;
    }
    for (auto& run : runs) run.finish();
    return runs;
}

// The pinned topic of the general circle, from the find tab.
const std::string kOpenTopic = R"(tap 搜索
settle
await 综合讨论圈
tap 综合讨论圈
settle
await 今天的更新太燃了
tap 今天的更新太燃了
settle
await 回复
)";

// Both runs' replies, shown by their floors: the replies scrolled to their end, where the first
// run's shows, then drawn back a little, so that the newest one comes out from under the bar.
const std::string kBothReplies = R"(swipe 187 600 187 100
settle
swipe 187 600 187 100
settle
await 6楼
swipe 187 300 187 450
settle
await 7楼
)";


std::string replyWith(const std::string& text) {
    return "tap 回复\nsettle\ntype " + text + "\nawait " + text + "\ntap 发送\nawait 回复成功\nsettle\n";
}

// A first start left while its guide showed (the program ended on the guide's second picture): the
// next start shows the guide again, and one that swiped through it to its end does not.
TEST_F(SecondRun, AGuideLeftBeforeItsEndShowsAgainAtTheNextStart) {
    const ProgramRun left = runScript("left", "timeout 60\n" + apptest::kSkipAdvertisement +
                                                  "await @M2HelpView\nswipe 300 300 60 300\nsettle\nquit\n");
    ASSERT_TRUE(left.exitedWith(0)) << left.seen;
    const ProgramRun again = runScript("again", kFirstLaunch + "quit\n");
    ASSERT_TRUE(again.exitedWith(0)) << again.seen;
    const ProgramRun later = runScript("later", kLaterLaunch + "tree\nquit\n");
    EXPECT_TRUE(later.exitedWith(0)) << later.seen;
    EXPECT_EQ(later.seen.find("M2HelpView"), std::string::npos) << later.seen;
}

TEST_F(SecondRun, TheSecondRunOfTheProgramRepliesAndShowsTheFirstRunsReply) {
    const ProgramRun first = runScript("first", kFirstLaunch + kSignIn + kOpenTopic + replyWith("头一回的回复"));
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    const ProgramRun second = runScript("second", kLaterLaunch + R"(tap 我的
settle
await 读者001
)" + kOpenTopic + replyWith("第二回的回复") + kBothReplies);
    EXPECT_TRUE(second.exitedWith(0)) << second.seen;
    EXPECT_EQ(second.seen.find("回复失败"), std::string::npos) << second.seen;
    EXPECT_NE(second.seen.find("sealed channel: up (stored key and token)"), std::string::npos) << second.seen;

    // The server's journal damaged by hand: a record of the wrong shape first, an unreadable line
    // between the two replies. The third run says what it skipped and shows both replies.
    const fs::path journal = home.path() / "EmbeddedServer" / "changes.journal";
    std::vector<std::string> lines;
    {
        std::ifstream in(journal);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 2u);
    lines.insert(lines.begin() + 1, "#### damaged");
    lines.insert(lines.begin(), R"({"op":5})");
    {
        std::ofstream out(journal, std::ios::trunc);
        for (const auto& line : lines) out << line << "\n";
    }
    const ProgramRun third = runScript("third", kLaterLaunch + kOpenTopic + kBothReplies);
    EXPECT_TRUE(third.exitedWith(0)) << third.seen;
    EXPECT_NE(third.seen.find(journal.string() + " line 1: skipped a record that can't be applied"), std::string::npos)
        << third.seen;
    EXPECT_NE(third.seen.find(journal.string() + " line 3: skipped a record that does not read"), std::string::npos)
        << third.seen;
}

// The sticker pack list of the stand-in, from the DIY board's editor (a photo from the camera).
const std::string kOpenStickerPacks = R"(tap 搜索
settle
await 涂鸦精选
tap 涂鸦精选
settle
await 作者大大加油（DIY）
item right
settle
await 图文
tap #3103
settle
await 拍照
tap 拍照
settle
await 拍照
tap 拍照
settle
await 裁切
tap 下一步
settle
await 涂鸦
tap 187 642
settle
await 表情
tap 350 595
settle
await 治愈贴纸8
)";

// A socket listening on the loopback port, held until it is closed.
int holdPort(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The first run's connections may still linger on the port.
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The download records of sticker packs the home folder keeps.
nlohmann::json stickerRecords(const fs::path& home) {
    std::string text;
    platform::readFile(home / "Library" / "stampsdownloadstatus" / "DownloadStatusRecords.data", text);
    return platform::parseJson(text);
}

std::string loopbackBase(const std::string& port) { return "http://127.0.0.1:" + port + "/"; }

// The embedded server's addresses as the settings keep them for the earlier versions: the single
// address the version before the previous one reads, and the list of every address the server held
// that the previous version reads.
struct KeptAddress {
    std::string base;
    std::vector<std::string> list;
};
KeptAddress serverAddress(const fs::path& home) {
    std::string text;
    platform::readFile(home / "Library" / "Preferences" / "UserDefaults.plist", text);
    const auto settings = platform::PropertyList::parse(text);
    KeptAddress kept;
    if (!settings || !settings->is_object()) return kept;
    if (auto base = settings->find("EmbeddedServerBase"); base != settings->end() && base->is_string())
        kept.base = base->get<std::string>();
    if (auto list = settings->find("EmbeddedServerBases"); list != settings->end() && list->is_array())
        for (const auto& entry : *list) kept.list.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
    return kept;
}

TEST_F(SecondRun, WhenAnotherProgramHoldsTheKeptPortTheServerMovesAndTheDownloadedPackIsStillKnown) {
    const ProgramRun first = runScript("first", kFirstLaunch + kSignIn + kOpenStickerPacks + "tap 下载\nsettle\nawait 删除\n");
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;
    std::string kept;
    ASSERT_TRUE(platform::readFile(home.path() / "EmbeddedServer" / "port", kept));
    const int held = holdPort(std::stoi(kept));
    ASSERT_GE(held, 0) << "port " << kept;

    const ProgramRun second = runScript("second", kLaterLaunch + kOpenStickerPacks + "await 删除\n");
    ::close(held);
    EXPECT_TRUE(second.exitedWith(0)) << second.seen;
    EXPECT_NE(second.seen.find("api server moved: port " + kept + " is taken"), std::string::npos) << second.seen;
    std::string moved;
    ASSERT_TRUE(platform::readFile(home.path() / "EmbeddedServer" / "port", moved));
    EXPECT_NE(moved, kept);
    // One record, named at the server's address now, and the settings' key naming that address: as
    // the earlier versions find their pack; the list names both addresses the server held.
    const auto records = stickerRecords(home.path());
    ASSERT_TRUE(records.is_array()) << records;
    ASSERT_EQ(records.size(), 1u) << records;
    const std::string iconUrl = records[0].value("$fields", nlohmann::json::object()).value("iconUrl", "");
    EXPECT_EQ(iconUrl.rfind(loopbackBase(moved), 0), 0u) << records;
    EXPECT_EQ(serverAddress(home.path()).base, loopbackBase(moved));
    EXPECT_EQ(serverAddress(home.path()).list, (std::vector<std::string>{loopbackBase(kept), loopbackBase(moved)}));
}

}  // namespace

namespace {

const fs::path& firstRunHome() {
    static testsupport::TempDir folder;
    static const fs::path home = [] {
        const fs::path script = folder.path() / "first.txt";
        std::ofstream(script) << kFirstLaunch + kSignIn + kOpenStickerPacks + "tap 下载\nsettle\nawait 删除\n";
        const fs::path made = folder.path() / "home";
        const ProgramRun first =
            ProgramRun::complete({COMIC_READER_PROGRAM, "--home", made.string(), "--script", script.string()});
        EXPECT_TRUE(first.exitedWith(0)) << first.seen;
        return made;
    }();
    return home;
}

TEST_F(SecondRun, WhenThePortFileIsLostTheServerMovesAndTheDownloadedPackIsStillKnown) {
    std::string kept;
    ASSERT_TRUE(platform::readFile(firstRunHome() / "EmbeddedServer" / "port", kept));
    const std::map<std::string, std::function<void(const fs::path&)>> losses = {
        {"deleted", [](const fs::path& p) { fs::remove(p); }},
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::trunc).flush(); }},
        {"damaged", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "4x\n"; }},
        {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); }},
        // With one of the overlay files that name the last server, which each start rewrites.
        {"deleted with the installed key",
         [](const fs::path& p) { fs::remove(p), fs::remove(p.parent_path().parent_path() / "Resources" / "public_key2.pem"); }},
        {"deleted with the service addresses",
         [](const fs::path& p) { fs::remove(p), fs::remove(p.parent_path().parent_path() / "Resources" / "ServiceHosts.plist"); }},
    };
    std::vector<fs::path> homes;
    for (const auto& [name, lose] : losses) {
        homes.push_back(home.path() / name);
        copyHome(homes.back());
        lose(homes.back() / "EmbeddedServer" / "port");
    }
    const fs::path script = scripts.path() / "second.txt";
    std::ofstream(script) << kLaterLaunch + kOpenStickerPacks + "await 删除\n";
    const auto runs = runSideBySide(homes, script);
    auto run = runs.begin();
    for (const auto& h : homes) {
        SCOPED_TRACE(h.filename().string());
        EXPECT_TRUE(run->exitedWith(0)) << run->seen;
        std::string now;
        ASSERT_TRUE(platform::readFile(h / "EmbeddedServer" / "port", now));
        // One record, named at the server's address now, and the settings' key naming that address;
        // the list names every address the server held.
        const auto records = stickerRecords(h);
        ASSERT_TRUE(records.is_array()) << records;
        ASSERT_EQ(records.size(), 1u) << records;
        const std::string iconUrl = records[0].value("$fields", nlohmann::json::object()).value("iconUrl", "");
        EXPECT_EQ(iconUrl.rfind(loopbackBase(now), 0), 0u) << records;
        EXPECT_EQ(serverAddress(h).base, loopbackBase(now));
        const std::vector<std::string> held = now == kept ? std::vector<std::string>{loopbackBase(kept)}
                                                          : std::vector<std::string>{loopbackBase(kept), loopbackBase(now)};
        EXPECT_EQ(serverAddress(h).list, held);
        ++run;
    }
}

}  // namespace

namespace {

// The bytes of a file, or empty.
std::string bytesOf(const fs::path& file) {
    std::string bytes;
    platform::readFile(file, bytes);
    return bytes;
}

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }

// A kind of file the program keeps, with the ways each kind holds a record of the wrong type and a
// record of 100 MB.
enum class FileKind { Database, Dictionary, Records, Port, Derived, Cache };

struct KeptFile {
    std::string path;  // in the home folder
    FileKind kind;
};

// What a row of SQL does to a database file.
void runSql(const fs::path& file, const std::string& sql) {
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec(sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << file << ": " << e.what() << " in " << sql.substr(0, 200);
    }
}

const std::string kHundredMegabytes(100u << 20, 'x');

void wrongTypes(const fs::path& file, FileKind kind) {
    switch (kind) {
        case FileKind::Database:
            // A text where a number is read, a number where a text is, a key that is no number.
            if (file.filename() == "cache.db") runSql(file, "INSERT INTO common_table VALUES (5, 7, 'abc')");
            else
                runSql(file, "INSERT INTO read_history (book_id, part_id, create_time) VALUES ('abc', 'x', 5);"
                             "INSERT INTO search_history (keyword, key_type, create_time) VALUES (5, 'abc', 7)");
            break;
        case FileKind::Dictionary: {
            auto dict = platform::PropertyList::parse(bytesOf(file)).value_or(platform::Value::object());
            for (auto& [key, value] : dict.items())
                value = value.is_string() ? platform::Value(5) : platform::Value("abc");
            dict["5"] = "abc";
            writeBytes(file, platform::PropertyList::toXML(dict));
            break;
        }
        case FileKind::Records: {
            auto records = platform::parseJson(bytesOf(file));
            records.push_back(5);
            records.push_back({{"$class", "TarnStampDownloadStatusItem"}, {"$fields", {{"iconUrl", 5}, {"download", "abc"}}}});
            writeBytes(file, records.dump());
            break;
        }
        case FileKind::Port: writeBytes(file, "abc"); break;
        case FileKind::Derived:
        case FileKind::Cache: writeBytes(file, "5"); break;
    }
}

void hundredMegabytes(const fs::path& file, FileKind kind) {
    switch (kind) {
        case FileKind::Database:
            runSql(file, file.filename() == "cache.db"
                             ? "INSERT INTO common_table VALUES ('big', '" + kHundredMegabytes + "', '0')"
                             : "INSERT INTO search_history (keyword) VALUES ('" + kHundredMegabytes + "')");
            break;
        case FileKind::Dictionary: {
            // A text of 100 MB put in as the last key.
            std::string bytes = bytesOf(file);
            const auto end = bytes.rfind("</dict>");
            ASSERT_NE(end, std::string::npos) << file;
            bytes.insert(end, "<key>big</key><string>" + kHundredMegabytes + "</string>");
            writeBytes(file, bytes);
            break;
        }
        case FileKind::Records: {
            auto records = platform::parseJson(bytesOf(file));
            records[0]["$fields"]["topic"] = kHundredMegabytes;
            writeBytes(file, records.dump());
            break;
        }
        default: writeBytes(file, std::string(100u << 20, '7')); break;
    }
}

// The middle third of the file overwritten with `fill`. In a text of tags (a property list) the
// damage starts just inside a tag: a middle that began and ended inside texts would join two keys
// into one and leave a list that still reads, which no damage by a disk is bound to avoid.
void overwriteMiddle(const fs::path& file, char fill) {
    std::string bytes = bytesOf(file);
    const std::size_t third = std::max<std::size_t>(bytes.size() / 3, 1);
    std::size_t start = std::min(third, bytes.size());
    const std::size_t end = std::min(start + third, bytes.size());
    if (bytes.starts_with("<?xml"))
        if (const auto tag = bytes.find('<', start); tag != std::string::npos && tag + 1 < end) start = tag + 1;
    bytes.replace(start, end - start, std::string(end - start, fill));
    writeBytes(file, bytes);
}

// Files out of the home that its files were made links to: each with its bytes and mode then,
// which no run may change.
struct OutsideFile {
    fs::path path;
    std::string bytes;
    fs::perms mode;
};
std::vector<OutsideFile>& outsideFiles() {
    static std::vector<OutsideFile> files;
    return files;
}
const fs::path& outsideFolder() {
    static testsupport::TempDir folder;
    return folder.path();
}

// Moves the file out of the home, readable by others as a person's file is, and leaves a link.
fs::path outsideCopyOf(const fs::path& file) {
    const fs::path copy = outsideFolder() / std::to_string(outsideFiles().size());
    fs::copy_file(file, copy);
    fs::remove(file);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    outsideFiles().push_back({copy, bytesOf(copy), fs::status(copy).permissions()});
    return copy;
}

// A file of 200 MB out of the home (sparse: it takes no disk).
fs::path hugeFileOutside() {
    const fs::path huge = outsideFolder() / "huge";
    if (!fs::exists(huge)) {
        writeBytes(huge, "");
        fs::resize_file(huge, 200u << 20);
    }
    return huge;
}

struct Damage {
    std::string name;
    std::function<void(const fs::path&, FileKind)> apply;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        {"empty", [](const fs::path& f, FileKind) { writeBytes(f, ""); }},
        {"a folder", [](const fs::path& f, FileKind) { fs::remove(f), fs::create_directory(f); }},
        // Unreadable even for root.
        {"a link in a loop", [](const fs::path& f, FileKind) { fs::remove(f), fs::create_symlink(f.filename(), f); }},
        {"a link to nowhere", [](const fs::path& f, FileKind) { fs::remove(f), fs::create_symlink("/nonexistent/file", f); }},
        {"wrong types", wrongTypes},
        {"a damaged middle", [](const fs::path& f, FileKind) { overwriteMiddle(f, '#'); }},
        {"a cut end", [](const fs::path& f, FileKind) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"a record of 100 MB", hundredMegabytes},
        {"NUL bytes", [](const fs::path& f, FileKind) { overwriteMiddle(f, '\0'); }},
        {"a FIFO", [](const fs::path& f, FileKind) { fs::remove(f), ::mkfifo(f.c_str(), 0644); }},
        {"a link to /dev/zero", [](const fs::path& f, FileKind) { fs::remove(f), fs::create_symlink("/dev/zero", f); }},
        {"a link out of the home", [](const fs::path& f, FileKind) { fs::create_symlink(outsideCopyOf(f), f); }},
        {"a link to a file of 200 MB", [](const fs::path& f, FileKind) { fs::remove(f), fs::create_symlink(hugeFileOutside(), f); }},
    };
    return all;
}

// Every entry of a home folder (not followed through links, which may loop).
void collectEntries(const fs::path& home, const fs::path& folder, std::map<std::string, std::string>& entries) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto status = entry.symlink_status();
        entries[entry.path().lexically_relative(home).string()] = fs::is_regular_file(status) ? "file" : "";
        if (fs::is_directory(status)) collectEntries(home, entry.path(), entries);
    }
}

std::map<std::string, std::string> entriesOf(const fs::path& home) {
    std::map<std::string, std::string> entries;
    collectEntries(home, home, entries);
    return entries;
}

// True when `rel` is in the home or was kept aside there under a dated name.
bool keptOrSetAside(const fs::path& home, const std::string& rel) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(home / rel, ec))) return true;
    const fs::path folder = (home / rel).parent_path();
    const std::string prefix = fs::path(rel).filename().string() + platform::DamagedFile::kMarker;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

TEST_F(SecondRun, EveryFileOfTheHomeDamagedByHandIsPassedOverByNameAndNoneIsDeleted) {
    const fs::path& made = firstRunHome();
    fs::path cover;
    for (const auto& entry : fs::directory_iterator(made / "Library" / "Caches" / "CoverImageCache")) cover = entry.path();
    ASSERT_FALSE(cover.empty());
    const std::vector<KeptFile> files = {
        {"Documents/Main.sqlite", FileKind::Database},
        {"Documents/cache.db", FileKind::Database},
        {"Library/Preferences/UserDefaults.plist", FileKind::Dictionary},
        {"Library/DeviceIdentifiers.plist", FileKind::Dictionary},
        {"Library/stampsdownloadstatus/DownloadStatusRecords.data", FileKind::Records},
        {"EmbeddedServer/port", FileKind::Port},
        {"Resources/ServiceHosts.plist", FileKind::Derived},
        {"Resources/public_key2.pem", FileKind::Derived},
        {"EmbeddedServer/public_key2.pem", FileKind::Derived},
        {"Library/Preferences/.excluded-from-backup", FileKind::Derived},
        {fs::relative(cover, made).string(), FileKind::Cache},
    };
    // Every file damaged the same way in one home; the homes of all the ways started side by side.
    // The home's lock on homes of its own: a lock file that is not one this program writes stops the
    // start, naming the file and changing nothing.
    std::vector<fs::path> homes;
    std::vector<fs::path> lockHomes;
    for (const auto& damage : damages()) {
        lockHomes.push_back(home.path() / ("lock " + damage.name));
        copyHome(lockHomes.back());
        damage.apply(lockHomes.back() / HomeLock::kFileName, FileKind::Port);
    }
    for (const auto& damage : damages()) {
        homes.push_back(home.path() / damage.name);
        copyHome(homes.back());
        // A search made and a pack's record kept: each must be there after both starts.
        runSql(homes.back() / "Documents/Main.sqlite", "INSERT INTO search_history (keyword) VALUES ('海贼')");
        // The backup mark as a home holds it once a comic's pages were downloaded.
        const fs::path mark = homes.back() / "Library/Preferences/.excluded-from-backup";
        if (!fs::exists(mark)) writeBytes(mark, "Library/stamps\nLibrary/stampsdownloadstatus\nLibrary/vcomics\n");
        for (const auto& file : files) damage.apply(homes.back() / file.path, file.kind);
    }
    std::vector<std::map<std::string, std::string>> before;
    for (const auto& h : homes) before.push_back(entriesOf(h));
    const fs::path script = scripts.path() / "later.txt";
    // The launch advertisement is skipped, and the launch settles on the book city, or on the guide
    // when the settings were lost.
    std::ofstream(script) << "timeout 60\n" + apptest::kSkipAdvertisement + "await-gone 跳过\nsettle\n";
    const auto firstRuns = runSideBySide(homes, script);
    std::vector<std::map<std::string, std::string>> afterFirst;
    for (const auto& h : homes) afterFirst.push_back(entriesOf(h));
    const auto secondRuns = runSideBySide(homes, script);
    const auto lockRuns = runSideBySide(lockHomes, script);
    // Nothing written, cut or made owner-only through a link out of the home.
    for (const auto& outside : outsideFiles()) {
        EXPECT_EQ(bytesOf(outside.path), outside.bytes) << outside.path << " changed";
        EXPECT_EQ(fs::status(outside.path).permissions(), outside.mode) << outside.path << "'s mode changed";
    }
    for (std::size_t i = 0; i < lockHomes.size(); ++i) {
        const auto& damage = damages()[i];
        SCOPED_TRACE("lock file: " + damage.name);
        EXPECT_FALSE(lockRuns[i].timedOut) << lockRuns[i].seen;
        if (damage.name == "empty") {
            EXPECT_TRUE(lockRuns[i].exitedWith(0)) << lockRuns[i].seen;
            continue;
        }
        EXPECT_TRUE(lockRuns[i].exitedWith(1)) << lockRuns[i].seen;
        EXPECT_NE(lockRuns[i].seen.find((lockHomes[i] / HomeLock::kFileName).string()), std::string::npos) << lockRuns[i].seen;
        EXPECT_EQ(entriesOf(lockHomes[i]).size(), entriesOf(firstRunHome()).size());
    }

    for (std::size_t i = 0; i < homes.size(); ++i) {
        const auto& damage = damages()[i];
        SCOPED_TRACE(damage.name);
        EXPECT_FALSE(firstRuns[i].timedOut) << firstRuns[i].seen;
        EXPECT_FALSE(secondRuns[i].timedOut) << secondRuns[i].seen;
        EXPECT_TRUE(firstRuns[i].exitedWith(0)) << firstRuns[i].seen;
        EXPECT_TRUE(secondRuns[i].exitedWith(0)) << secondRuns[i].seen;
        for (const auto& file : files) {
            SCOPED_TRACE(file.path);
            const std::string path = (homes[i] / file.path).string();
            // A thing no store can read as a file is named at the first start (a file read through a
            // link out of the home is only read).
            const bool noFile = damage.name.starts_with("a folder") || damage.name == "a FIFO" ||
                                (damage.name.starts_with("a link") && damage.name != "a link out of the home");
            if (noFile && file.kind != FileKind::Cache) EXPECT_NE(firstRuns[i].seen.find(path), std::string::npos) << firstRuns[i].seen;
            // The kept stores' data that doesn't read is named too.
            const bool unreadable = damage.name == "a cut end" || damage.name == "NUL bytes" ||
                                    damage.name == "a damaged middle" || damage.name == "a record of 100 MB" ||
                                    (damage.name == "empty" && file.kind != FileKind::Database);
            // (A port file cut short names a shorter port, as good a port as any.)
            const bool cutPort = file.kind == FileKind::Port && damage.name == "a cut end";
            if (unreadable && !cutPort && (file.kind == FileKind::Dictionary || file.kind == FileKind::Records || file.kind == FileKind::Port))
                EXPECT_NE(firstRuns[i].seen.find(path), std::string::npos) << firstRuns[i].seen;
        }
        // Nothing deleted: each entry is there, or kept aside under a dated name, after both starts;
        // the second start keeps all the first left (the caches' pictures may be fetched again).
        for (const auto& [rel, what] : before[i])
            if (rel.find("CoverImageCache") == std::string::npos) EXPECT_TRUE(keptOrSetAside(homes[i], rel)) << rel;
        for (const auto& [rel, what] : afterFirst[i])
            if (rel.find("CoverImageCache") == std::string::npos) EXPECT_TRUE(keptOrSetAside(homes[i], rel)) << rel;
        // The pack's record, where its file was not itself damaged past reading (a file of 100 MB is
        // no list the program wrote), and the search.
        const auto records = stickerRecords(homes[i]);
        if (damage.name == "wrong types") EXPECT_GE(records.size(), 1u) << records;
        if (damage.name == "wrong types" || damage.name == "a record of 100 MB") {
            SQLite::Database db((homes[i] / "Documents/Main.sqlite").string(), SQLite::OPEN_READONLY);
            EXPECT_EQ(db.execAndGet("SELECT count(*) FROM search_history WHERE keyword = '海贼'").getInt(), 1);
        }
    }
}

}  // namespace

namespace {

// The regular files below a folder, by their paths in it.
std::set<std::string> plainFilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (fs::is_regular_file(it->symlink_status(ec))) files.insert(it->path().lexically_relative(folder).string());
    return files;
}

// The downloaded pack's files damaged by hand, or its record: both later starts end well, name the
// pack, keep its folder aside with every file the damage left, and offer the pack for download
// again. Only the person deletes a pack.
TEST_F(SecondRun, ADamagedDownloadedPackIsKeptAsideNamedAndOfferedAgainNeverDeleted) {
    fs::path pack, icon;
    for (const auto& entry : fs::directory_iterator(firstRunHome() / "Library" / "stamps")) pack = entry.path();
    ASSERT_FALSE(pack.empty());
    for (const auto& entry : fs::directory_iterator(pack / "Icon")) icon = entry.path();
    ASSERT_FALSE(icon.empty());
    const std::string packName = pack.filename().string();
    const fs::path iconRel = fs::path("Icon") / icon.filename();
    const auto filesBefore = plainFilesBelow(pack);
    ASSERT_GE(filesBefore.size(), 3u) << "the icon, the archive and the stickers";

    auto replaceBy = [](std::function<void(const fs::path&)> make) {
        return [make](const fs::path& p) { fs::remove_all(p), make(p); };
    };
    auto setDownload = [](nlohmann::json value) {
        return [value](const fs::path& records) {
            auto list = platform::parseJson(bytesOf(records));
            list[0]["$fields"]["download"] = value;
            writeBytes(records, list.dump());
        };
    };
    const fs::path recordsFile = fs::path("Library") / "stampsdownloadstatus" / "DownloadStatusRecords.data";
    struct Row {
        std::string name;
        fs::path damaged;  // in the pack's folder, or the records file
        std::function<void(const fs::path&)> apply;
    };
    const std::vector<Row> rows = {
        {"icon: a folder", iconRel, replaceBy([](const fs::path& p) { fs::create_directory(p); })},
        {"icon: a FIFO", iconRel, replaceBy([](const fs::path& p) { ::mkfifo(p.c_str(), 0644); })},
        {"icon: a link in a loop", iconRel, replaceBy([](const fs::path& p) { fs::create_symlink(p.filename(), p); })},
        {"icon: a link to nowhere", iconRel, replaceBy([](const fs::path& p) { fs::create_symlink("/nonexistent/icon.png", p); })},
        {"icon: a link to /dev/zero", iconRel, replaceBy([](const fs::path& p) { fs::create_symlink("/dev/zero", p); })},
        {"Package: a file", "Package", replaceBy([](const fs::path& p) { writeBytes(p, "not a folder"); })},
        {"Package: a FIFO", "Package", replaceBy([](const fs::path& p) { ::mkfifo(p.c_str(), 0644); })},
        {"Package: a link to nowhere", "Package", replaceBy([](const fs::path& p) { fs::create_symlink("/nonexistent/Package", p); })},
        {"record: download \"true\"", recordsFile, setDownload("true")},
        {"record: download null", recordsFile, setDownload(nullptr)},
    };
    std::vector<fs::path> homes;
    for (const auto& row : rows) {
        homes.push_back(home.path() / std::to_string(homes.size()));
        copyHome(homes.back());
        const bool record = row.damaged == recordsFile;
        row.apply(record ? homes.back() / recordsFile : homes.back() / "Library" / "stamps" / packName / row.damaged);
    }
    const fs::path script = scripts.path() / "packs.txt";
    std::ofstream(script) << kLaterLaunch + kOpenStickerPacks + "await 下载\n";
    const auto firstRuns = runSideBySide(homes, script);
    const auto secondRuns = runSideBySide(homes, script);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const fs::path stamps = homes[i] / "Library" / "stamps";
        for (const auto* run : {&firstRuns[i], &secondRuns[i]}) {
            EXPECT_FALSE(run->timedOut) << run->seen;
            EXPECT_TRUE(run->exitedWith(0)) << run->seen;
        }
        EXPECT_NE(firstRuns[i].seen.find((stamps / packName).string() + " is damaged"), std::string::npos) << firstRuns[i].seen;
        EXPECT_NE(secondRuns[i].seen.find("is a damaged pack kept aside"), std::string::npos) << secondRuns[i].seen;
        // Kept aside whole, but for what the damage itself took.
        fs::path kept;
        for (const auto& entry : fs::directory_iterator(stamps))
            if (entry.path().filename().string().starts_with(packName + platform::DamagedFile::kMarker)) kept = entry.path();
        ASSERT_FALSE(kept.empty()) << "no pack kept aside in " << stamps;
        const auto filesAfter = plainFilesBelow(kept);
        for (const auto& file : filesBefore)
            if (rows[i].damaged == recordsFile || !fs::path(file).string().starts_with(rows[i].damaged.string()))
                EXPECT_TRUE(filesAfter.count(file)) << file << " is gone";
        // Offered for download again: no record says it is downloaded.
        const auto records = stickerRecords(homes[i]);
        EXPECT_TRUE(records.is_array() && records.empty()) << records;
    }
}

}  // namespace

// The failure table's rows of the account: signing out, signing in and turning a setting (on the
// settings screen, the reader's panel and the shelf), each meeting the failures that reach it. A sign-in or sign-out the settings store can't keep is a
// failed one (its failure message, the screen staying to try again), and a switch the store can't
// keep turns back: the next start finds the account and the switch as the screen left them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "platform/foundation/PropertyList.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/EarlierVersionSettings.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace failure_rows_account {

using testsupport::ConsoleRun;

using apptest::Failure;
using apptest::FailureRow;
using testsupport::ProgramRun;

// The account page of the signed-in sample account, its sign-out confirmed.
const std::string kSignOut = R"(tap 我的
settle
tap 读者001
settle
await 退出登录
tap 退出登录
await 您确定要注销登录吗？
tap 确定
)";

// The login screen from the mine tab, the sample Weibo account asked for.
const std::string& kLogIn = apptest::kAskToSignIn;

const std::string kSignedIn = "tap 我的\nsettle\nawait 读者001\ntree\n";
const std::string kSignedOut = "tap 我的\nsettle\nawait 点击登录\ntree\n";

const std::string kSettingsScreen = "tap 我的\nsettle\nitem right\nsettle\nawait 软件设置\n";
// The switch of the settings row 横竖屏设置 (on: 竖屏), turned.
const std::string kTurnOrientation = "tap 334 125\nsettle\n";

// The sample comic's 第20话 opened from its page, its pages shown.
const std::string kOpenChapter = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 第20话
tap 第20话
settle
timeout 30
await-gone @DirureLoadingView
timeout 20
settle
)";
// Read once with room: its pages are kept for the runs without, and the bullet-comment tip that
// covers the first reading is shown and tapped away.
const std::string kChapterRead =
    kOpenChapter + "await @danmu_tip_iphone6\ntap 187 333\nsettle\nawait-gone @danmu_tip_iphone6\nback\nsettle\n";
// The reader's portrait panel laid over the pages.
const std::string kReaderPanel = kOpenChapter + "tap 187 333\nsettle\nawait 左手模式\n";

// The sample comic collected, so that the shelf shows it and its mode button.
const std::string kCollected = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
item right
await 添加书架成功请点击书架查看
settle
back
settle
)";
const std::string kShelf = "tap 书架\nsettle\nawait @book_shelf_style\n";

// The lines of the view tree from the first one showing `text` (quoted) on, or empty.
std::string treeFrom(const std::string& tree, const std::string& text) {
    const auto at = tree.find("\"" + text + "\"");
    return at == std::string::npos ? std::string() : tree.substr(tree.rfind('\n', at) + 1);
}

// What a settings row shows: the subtitle under its title and whether its switch is on.
struct SwitchRow {
    std::string subtitle;
    bool on = false;
    bool found = false;
};
SwitchRow switchRow(const std::string& tree, const std::string& title) {
    std::istringstream lines(treeFrom(tree, title));
    std::string line;
    std::getline(lines, line);
    SwitchRow row;
    for (int i = 0; i < 6 && std::getline(lines, line); ++i) {
        if (line.find(" hidden") != std::string::npos) continue;
        const auto open = line.find('"');
        if (row.subtitle.empty() && line.find("Label") != std::string::npos && open != std::string::npos)
            row.subtitle = line.substr(open + 1, line.rfind('"') - open - 1);
        if (line.find("Switch (") != std::string::npos) {
            row.found = true;
            row.on = line.size() >= 3 && line.compare(line.size() - 3, 3, " on") == 0;
            break;
        }
    }
    return row;
}

// The portrait setting as stored, shown on the settings screen: 竖屏 with the switch on.
void showsPortrait(const ProgramRun& run, const std::filesystem::path&) {
    const SwitchRow row = switchRow(apptest::lastTree(run), "横竖屏设置");
    EXPECT_TRUE(row.found) << run.seen;
    EXPECT_EQ(row.subtitle, "竖屏") << apptest::lastTree(run);
    EXPECT_TRUE(row.on) << apptest::lastTree(run);
}

// The screen still shows `text` (the page or screen the action was made on stays).
std::function<void(const ProgramRun&, const std::filesystem::path&)> stays(const std::string& text) {
    return [text](const ProgramRun& run, const std::filesystem::path&) {
        const std::string from = treeFrom(apptest::lastTree(run), text);
        EXPECT_FALSE(from.empty()) << text << "\n" << run.seen;
        EXPECT_EQ(from.substr(0, from.find('\n')).find(" hidden"), std::string::npos) << from;
    };
}

// The reader shows its pages upright, its panel still open.
void readsUpright(const ProgramRun& run, const std::filesystem::path& home) {
    stays("左手模式")(run, home);
    EXPECT_NE(apptest::lastTree(run).find("VelkProtraintReader"), std::string::npos) << apptest::lastTree(run);
    EXPECT_EQ(apptest::lastTree(run).find("VelkLandscapeReader"), std::string::npos) << apptest::lastTree(run);
}

// The shelf as rows: its mode button offers the covers.
void shelfAsRows(const ProgramRun& run, const std::filesystem::path&) {
    EXPECT_NE(apptest::lastTree(run).find("picture=book_shelf_style\n"), std::string::npos) << apptest::lastTree(run);
    EXPECT_EQ(apptest::lastTree(run).find("picture=book_shelf_style_change"), std::string::npos) << apptest::lastTree(run);
}

const bool registered = apptest::addFailureRows({
    // Signing out: the server's answer can't be had, is a refusal, or can't be kept. The page
    // stays, with its failure message; the user stays signed in.
    {"sign_out_no_room", "sign-out confirmed on the account page", Failure::NoRoom, apptest::kSignIn,
     kSignOut + "await 操作失败，请稍后重试\ntree\n", kSignedIn, stays("退出登录"), stays("读者001")},
    {"sign_out_no_network", "sign-out confirmed on the account page", Failure::NoNetwork, apptest::kSignIn,
     kSignOut + "await 操作失败，请稍后重试\ntree\n", kSignedIn, stays("退出登录"), stays("读者001")},
    {"sign_out_refused", "sign-out confirmed on the account page", Failure::Refused, apptest::kSignIn,
     "server refuse userlogin\n" + kSignOut + "await 操作失败，请稍后重试\ntree\n", kSignedIn, stays("退出登录"),
     stays("读者001")},
    // Signing in: the login screen stays with the failure of its step (the platform's
    // authorisation needs the network; the server's sign-in is refused or can't be kept).
    // With no room the embedded stand-in, whose folder is on the same disk, can't keep the
    // platform's authorisation: the platform's failure. (A server elsewhere that signs the user in
    // while this disk is full is met below.)
    {"sign_in_no_room", "sign-in with the sample Weibo account", Failure::NoRoom, "",
     kLogIn + "await 微博登陆失败\ntree\n", kSignedOut, stays("可以用以下方式登录"), stays("点击登录")},
    {"sign_in_no_network", "sign-in with the sample Weibo account", Failure::NoNetwork, "",
     kLogIn + "await 微博登陆失败\ntree\n", kSignedOut, stays("可以用以下方式登录"), stays("点击登录")},
    {"sign_in_refused", "sign-in with the sample Weibo account", Failure::Refused, "",
     "server refuse userlogin\n" + kLogIn + "await 登录失败，请重试\ntree\n", kSignedOut, stays("可以用以下方式登录"),
     stays("点击登录")},
    // A settings switch: nothing but the store is asked, so only a full disk fails it.
    {"settings_switch_no_room", "横竖屏设置 turned off on the settings screen", Failure::NoRoom, "",
     kSettingsScreen + kTurnOrientation + "tree\n", kSettingsScreen + "tree\n", showsPortrait, showsPortrait,
     {"Library/Preferences/UserDefaults.plist"}},
    // The reader's hand and orientation are the same settings, chosen on its panel: one the store
    // can't keep changes nothing, the panel staying open.
    {"reader_hand_no_room", "the left hand chosen on the reader's panel", Failure::NoRoom, kChapterRead,
     kReaderPanel + "tap 337 605\nsettle\ntree\n", kReaderPanel + "tree\n",
     [](const ProgramRun& run, const std::filesystem::path& home) {
         stays("左手模式")(run, home);
         EXPECT_EQ(apptest::lastTree(run).find("tip_portraint_left"), std::string::npos) << apptest::lastTree(run);
     },
     stays("左手模式"), {"Library/Preferences/UserDefaults.plist"}},
    {"reader_landscape_no_room", "landscape chosen on the reader's panel", Failure::NoRoom, kChapterRead,
     kReaderPanel + "tap 112 605\nsettle\ntree\n", kReaderPanel + "tree\n", readsUpright, readsUpright,
     {"Library/Preferences/UserDefaults.plist"}},
    // The shelf's mode button stores its choice in the same settings.
    {"shelf_mode_no_room", "the shelf's mode button tapped", Failure::NoRoom, kCollected,
     kShelf + "tap @book_shelf_style\nsettle\ntree\n", kShelf + "tree\n", shelfAsRows, shelfAsRows,
     {"Library/Preferences/UserDefaults.plist"}},
});

// A reply to the sample topic, sent from the community: the server takes it only from the device of
// a user it has signed in.
std::string replied(const std::string& text) {
    return "tap 搜索\nsettle\ntap 综合讨论圈\nsettle\ntap 今天的更新太燃了\nsettle\nawait 赞\nsettle\ntap 回复\nsettle\n"
           "type " + text + "\nawait " + text + "\ntap 发送\nawait 回复成功\nsettle\n";
}

// A server elsewhere, with room, and no room on the disk that holds the home: the settings store
// can't keep a sign-in or a sign-out. The sign-in ends as a failed sign-in (its message, the login
// screen staying to try again; the server may have signed the device in, which a signed-out phone
// never uses), the sign-out as a failed sign-out (its message, the account page staying) that the
// server was never asked for: the user it shows is still signed in there, now and at the next
// start, and a reply sent in their name is taken. The next start, with room, finds the account as
// the screen left it.
TEST(AccountWithAServerElsewhere, ASignInOrSignOutTheFullDiskCanNotKeepEndsFailedAndTheNextStartAgrees) {
    struct Case {
        const char* name;
        std::string before;  // after the first launch, with room
        std::string act;     // with no room
        std::string stays;   // what the screen goes on showing
        std::string then;    // after the screenshot, still with no room: what the server lets the user do
        std::string next;    // the next start, with room
        std::string shown;   // what it shows of the account
    };
    const std::vector<Case> cases = {
        {"sign_in_no_room_server_elsewhere", "", kLogIn + "await 登录失败，请重试\ntree\n", "可以用以下方式登录", "", kSignedOut,
         "点击登录"},
        {"sign_out_no_room_server_elsewhere", apptest::kSignIn, kSignOut + "await 操作失败，请稍后重试\ntree\n", "退出登录",
         "await-gone 操作失败，请稍后重试\nback\nsettle\n" + replied("退出没成功还能回复"), kSignedIn + replied("下次启动也能回复"),
         "读者001"},
    };
    testsupport::TempDir data;
    ProgramRun server = ProgramRun::start({COMIC_APISERVER_PROGRAM, "--port", "0", "--data", data.path().string()});
    ASSERT_TRUE(server.readUntil(")\n")) << server.seen;
    const auto at = server.seen.find("listening on ");
    ASSERT_NE(at, std::string::npos) << server.seen;
    const std::string base = server.seen.substr(at + 13, server.seen.find(' ', at + 13) - at - 13);
    const std::string key = (data.path() / "public_key2.pem").string();
    const std::filesystem::path shots = std::filesystem::current_path() / "failure-table";
    std::filesystem::create_directories(shots);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        apptest::SmallDisk disk(folder.path() / "disk", "3m");
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const std::filesystem::path home = disk.path() / "home";
        // The server's key is given once, at the first launch; later starts find it installed.
        const auto run = [&](const std::string& name, const std::string& script) {
            const std::filesystem::path file = folder.path() / (name + ".txt");
            std::ofstream(file) << script << "quit\n";
            std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.string(), "--api-base", base,
                                             "--script", file.string(), "--screenshots", shots.string()};
            if (name == "first") args.insert(args.end(), {"--api-key", key});
            return ProgramRun::complete(args);
        };
        const ProgramRun first = run("first", apptest::kFirstLaunch + c.before);
        ASSERT_TRUE(first.exitedWith(0)) << first.seen;

        disk.leaveFree(0);
        const ProgramRun action = run("action", apptest::kLaterLaunch + c.act + "shot " + c.name + "\n" + c.then);
        EXPECT_TRUE(action.exitedWith(0)) << action.seen;
        EXPECT_EQ(action.seen.find("回复失败"), std::string::npos) << action.seen;
        stays(c.stays)(action, home);
        EXPECT_EQ(apptest::writeTemporaries(home), std::vector<std::string>{});

        disk.makeRoom();
        const ProgramRun next = run("next", apptest::kLaterLaunch + c.next);
        EXPECT_TRUE(next.exitedWith(0)) << next.seen;
        EXPECT_EQ(next.seen.find("回复失败"), std::string::npos) << next.seen;
        stays(c.shown)(next, home);
    }
    server.finish(SIGTERM);
}

// A process the test started, ended when the test leaves however it leaves: one stopped goes on
// first.
struct EndsWithTheTest {
    ProgramRun& run;
    int signal;
    ~EndsWithTheTest() {
        if (run.status != -1) return;
        ::kill(run.pid, SIGCONT);
        run.finish(signal);
    }
};

// A sign-out the server was asked for, the program killed before the answer came; then an earlier
// version of the program, which knows nothing of the prepared sign-out, used on the home: it turns
// the reading direction (its own write into the settings, as it makes every change). This
// version's next start keeps the sign-out (the server may have acted on it) and the turned setting,
// shown on the settings screen.
TEST(AccountWithAServerElsewhere, ASignOutLeftByAKilledProgramKeepsWhatAnEarlierVersionStoredMeanwhile) {
    testsupport::TempDir data;
    ProgramRun server = ProgramRun::start({COMIC_APISERVER_PROGRAM, "--port", "0", "--data", data.path().string()});
    ASSERT_TRUE(server.readUntil(")\n")) << server.seen;
    const auto at = server.seen.find("listening on ");
    const EndsWithTheTest serverEnds{server, SIGTERM};
    ASSERT_NE(at, std::string::npos) << server.seen;
    const std::string base = server.seen.substr(at + 13, server.seen.find(' ', at + 13) - at - 13);
    const std::string key = (data.path() / "public_key2.pem").string();
    const std::filesystem::path shots = std::filesystem::current_path() / "failure-table";
    std::filesystem::create_directories(shots);
    testsupport::TempDir folder;
    const std::filesystem::path home = folder.path() / "home";
    const std::filesystem::path settings = home / "Library" / "Preferences" / "UserDefaults.plist";
    const auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> all = {COMIC_READER_PROGRAM, "--home", home.string(), "--api-base", base,
                                        "--screenshots", shots.string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto run = [&](const std::string& name, const std::string& script, std::vector<std::string> more = {}) {
        const std::filesystem::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << script << "quit\n";
        more.insert(more.end(), {"--script", file.string()});
        return ProgramRun::complete(args(more));
    };
    const ProgramRun first = run("first", apptest::kFirstLaunch + apptest::kSignIn, {"--api-key", key});
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    // The sign-out confirmed while the server can't answer yet; the program killed once the
    // sign-out is prepared.
    ConsoleRun signingOut = ConsoleRun::start(args({"--console"}));
    const EndsWithTheTest programEnds{signingOut.run, SIGKILL};
    signingOut.type(apptest::kLaterLaunch + kSignOut.substr(0, kSignOut.find("tap 确定")) + "tree\n");
    ASSERT_TRUE(signingOut.run.readUntil("\"您确定要注销登录吗？\"")) << signingOut.run.seen;
    ASSERT_EQ(::kill(server.pid, SIGSTOP), 0);
    signingOut.type("tap 确定\n");
    // Prepared once the sign-out's own file is there: "….prepared-change" (written after its ready
    // form), or the whole store with the sign-out applied, "….prepared", as an earlier version kept it.
    const auto isPrepared = [&] {
        return std::filesystem::exists(settings.string() + ".prepared-change") ||
               std::filesystem::exists(settings.string() + ".prepared");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!isPrepared() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool prepared = isPrepared();
    signingOut.kill();
    ::kill(server.pid, SIGCONT);
    ASSERT_TRUE(prepared) << signingOut.run.seen;

    // The earlier version turns 横竖屏设置 off (横屏): it writes the settings file as a whole.
    auto stored = platform::PropertyList::readFile(settings);
    ASSERT_TRUE(stored && stored->is_object());
    ASSERT_EQ((*stored)["Global_UserDefaultsKey_isPortrait"], true) << stored->dump();
    (*stored)["Global_UserDefaultsKey_isPortrait"] = false;
    ASSERT_TRUE(platform::PropertyList::writeFile(settings, *stored));

    const ProgramRun next = run("next", apptest::kLaterLaunch + kSignedOut + kSettingsScreen + "tree\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    const auto mine = next.seen.find("> tree");
    ASSERT_NE(mine, std::string::npos) << next.seen;
    EXPECT_NE(next.seen.substr(mine, next.seen.find("> tree", mine + 1) - mine).find("\"点击登录\""), std::string::npos)
        << next.seen;
    const SwitchRow row = switchRow(apptest::lastTree(next), "横竖屏设置");
    EXPECT_TRUE(row.found) << next.seen;
    EXPECT_EQ(row.subtitle, "横屏") << apptest::lastTree(next);
    EXPECT_FALSE(row.on) << apptest::lastTree(next);
    server.finish(SIGTERM);
}

// The stand-in server run as a program of its own, elsewhere than the home: the test can stop it
// (SIGSTOP) so that a request waits, and let it go on.
struct ServerElsewhere {
    testsupport::TempDir data;
    ProgramRun run = ProgramRun::start({COMIC_APISERVER_PROGRAM, "--port", "0", "--data", data.path().string()});
    std::string base;
    std::string key = (data.path() / "public_key2.pem").string();
    ServerElsewhere() {
        EXPECT_TRUE(run.readUntil(")\n")) << run.seen;
        const auto at = run.seen.find("listening on ");
        if (at != std::string::npos) base = run.seen.substr(at + 13, run.seen.find(' ', at + 13) - at - 13);
    }
    ~ServerElsewhere() {
        ::kill(run.pid, SIGCONT);
        run.finish(SIGTERM);
    }
};

// The settings folder's files a prepared change is kept in, by this version and by the earlier ones.
const std::vector<std::string> kPreparedPlaces = {".prepared", ".prepared-next", ".prepared-change", ".prepared-whole",
                                                  ".prepared-whole-next"};

// Folders with files in them where the settings store writes a sign-out's ready forms and the
// other files a prepared change was ever kept in, there when the program starts or put there while
// the account page asks to confirm: the sign-out confirmed goes on (the mine tab offers 点击登录, no
// 操作失败，请稍后重试), each start sets the folders aside under kept names and says of none that it
// can't be removed, and the next start finds the user signed out. On a small file system of its own.
TEST(AccountWithAFolderInAPreparedFilesPlace, TheFolderIsSetAsideAndTheSignOutGoesOn) {
    const apptest::PreparedHome& signedIn = apptest::homeAfter(apptest::kSignIn);
    ASSERT_TRUE(signedIn.made) << signedIn.seen;
    const std::filesystem::path shots = std::filesystem::current_path() / "failure-table";
    std::filesystem::create_directories(shots);
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "put there while the account page is open" : "there at the start");
        testsupport::TempDir folder;
        apptest::SmallDisk disk(folder.path() / "disk", "3m");
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const std::filesystem::path home = disk.path() / "home";
        std::filesystem::copy(signedIn.home, home,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        const std::filesystem::path settings = home / "Library" / "Preferences" / "UserDefaults.plist";
        const auto putFolders = [&] {
            for (const auto& place : kPreparedPlaces) {
                std::filesystem::create_directories(settings.string() + place + "/inside");
                std::ofstream(settings.string() + place + "/inside/file") << "kept";
            }
        };
        const std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.string(), "--screenshots",
                                               shots.string()};
        ProgramRun signingOut;
        if (!whileRunning) {
            putFolders();
            const std::filesystem::path file = folder.path() / "sign-out.txt";
            std::ofstream(file) << apptest::kLaterLaunch << kSignOut << "settle\nawait 点击登录\ntree\nquit\n";
            std::vector<std::string> scripted = args;
            scripted.insert(scripted.end(), {"--script", file.string()});
            signingOut = ProgramRun::complete(scripted);
        } else {
            std::vector<std::string> console = args;
            console.push_back("--console");
            ConsoleRun run = ConsoleRun::start(console);
            run.type(apptest::kLaterLaunch + kSignOut.substr(0, kSignOut.find("tap 确定")) + "tree\n");
            EXPECT_TRUE(run.run.readUntil("\"您确定要注销登录吗？\"")) << run.run.seen;
            putFolders();
            run.type("tap 确定\nsettle\nawait 点击登录\ntree\nquit\n");
            run.closeInput();
            run.run.finish();
            signingOut = std::move(run.run);
        }
        EXPECT_TRUE(signingOut.exitedWith(0)) << signingOut.seen;
        EXPECT_EQ(signingOut.seen.find("操作失败，请稍后重试"), std::string::npos) << signingOut.seen;
        EXPECT_EQ(signingOut.seen.find("cannot remove"), std::string::npos) << signingOut.seen;
        EXPECT_NE(apptest::lastTree(signingOut).find("\"点击登录\""), std::string::npos) << signingOut.seen;

        const std::filesystem::path file = folder.path() / "next.txt";
        std::ofstream(file) << apptest::kLaterLaunch << kSignedOut << "quit\n";
        std::vector<std::string> scripted = args;
        scripted.insert(scripted.end(), {"--script", file.string()});
        const ProgramRun next = ProgramRun::complete(scripted);
        EXPECT_TRUE(next.exitedWith(0)) << next.seen;
        EXPECT_EQ(next.seen.find("cannot remove"), std::string::npos) << next.seen;
        for (const auto& place : kPreparedPlaces) {
            SCOPED_TRACE(place);
            const std::filesystem::path at = settings.string() + place;
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(at)));
            bool kept = false;
            for (const auto& entry : std::filesystem::directory_iterator(settings.parent_path()))
                kept = kept || (entry.path().filename().string().starts_with(at.filename().string() + ".damaged-") &&
                                std::filesystem::exists(entry.path() / "inside" / "file"));
            EXPECT_TRUE(kept);
        }
    }
}

// The account page's sign-out confirmed while the server can't answer yet, the program killed once
// the sign-out is ready to keep and the server then let go on, so that it drops the device: the
// earlier version, opening the home next (it reads a prepared change only as the whole store under
// "….prepared"), shows the user signed out, as this version's next start does; what the earlier
// version then shows is seen by running the program on a copy of the home as that version's start
// leaves it.
TEST(AccountWithAServerElsewhere, ASignOutKilledOnceReadyIsSignedOutToTheEarlierVersionToo) {
    ServerElsewhere server;
    ASSERT_FALSE(server.base.empty()) << server.run.seen;
    const std::filesystem::path shots = std::filesystem::current_path() / "failure-table";
    std::filesystem::create_directories(shots);
    testsupport::TempDir folder;
    const std::filesystem::path home = folder.path() / "home";
    const std::filesystem::path settings = home / "Library" / "Preferences" / "UserDefaults.plist";
    const auto args = [&](const std::filesystem::path& at, std::vector<std::string> more) {
        std::vector<std::string> all = {COMIC_READER_PROGRAM, "--home", at.string(), "--api-base", server.base,
                                        "--screenshots", shots.string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto run = [&](const std::filesystem::path& at, const std::string& name, const std::string& script,
                         std::vector<std::string> more = {}) {
        const std::filesystem::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << script << "quit\n";
        more.insert(more.end(), {"--script", file.string()});
        return ProgramRun::complete(args(at, more));
    };
    const ProgramRun first = run(home, "first", apptest::kFirstLaunch + apptest::kSignIn, {"--api-key", server.key});
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    ConsoleRun signingOut = ConsoleRun::start(args(home, {"--console"}));
    const EndsWithTheTest programEnds{signingOut.run, SIGKILL};
    signingOut.type(apptest::kLaterLaunch + kSignOut.substr(0, kSignOut.find("tap 确定")) + "tree\n");
    ASSERT_TRUE(signingOut.run.readUntil("\"您确定要注销登录吗？\"")) << signingOut.run.seen;
    ASSERT_EQ(::kill(server.run.pid, SIGSTOP), 0);
    signingOut.type("tap 确定\n");
    // Ready once a file of the prepared sign-out is there (any of the names a prepared change was
    // kept under).
    const auto isPrepared = [&] {
        for (const auto& place : kPreparedPlaces)
            if (std::filesystem::exists(settings.string() + place)) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!isPrepared() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool prepared = isPrepared();
    signingOut.kill();
    ::kill(server.run.pid, SIGCONT);
    ASSERT_TRUE(prepared) << signingOut.run.seen;

    // The earlier version's start, on a copy of the home; the files it knows nothing of mean nothing
    // to it, and are left out of the copy that the program then shows.
    const std::filesystem::path earlierHome = folder.path() / "earlier-home";
    std::filesystem::copy(home, earlierHome,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    const auto earlier = testsupport::earlierVersionStart(earlierHome / "Library" / "Preferences");
    EXPECT_FALSE(earlier.signedIn()) << earlier.values.dump();
    for (const auto& place : kPreparedPlaces)
        std::filesystem::remove_all(earlierHome / "Library" / "Preferences" / ("UserDefaults.plist" + place));
    const ProgramRun shownByEarlier = run(earlierHome, "earlier", apptest::kLaterLaunch + kSignedOut);
    EXPECT_TRUE(shownByEarlier.exitedWith(0)) << shownByEarlier.seen;

    const ProgramRun next = run(home, "next", apptest::kLaterLaunch + kSignedOut);
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
}

// Sign-outs confirmed on the account page, each killed at a random point (the server answering at
// once, or held back until the kill): after each, what the earlier version would find at its start
// (on a copy of the settings folder) is the user this version's next start shows, and a user shown
// signed in is one the server still takes a reply from. The seed is printed; COMIC_KILL_SEED gives
// it again.
TEST(AccountWithAServerElsewhere, ASignOutKilledAtAnyPointLeavesOneUserToThisVersionAndTheEarlierOne) {
    ServerElsewhere server;
    ASSERT_FALSE(server.base.empty()) << server.run.seen;
    const char* given = std::getenv("COMIC_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (COMIC_KILL_SEED)" << std::endl;
    RecordProperty("kill_seed", std::to_string(seed));
    std::mt19937 random(seed);
    const std::filesystem::path shots = std::filesystem::current_path() / "failure-table";
    std::filesystem::create_directories(shots);
    testsupport::TempDir folder;
    const std::filesystem::path home = folder.path() / "home";
    const std::filesystem::path preferences = home / "Library" / "Preferences";
    const auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> all = {COMIC_READER_PROGRAM, "--home", home.string(), "--api-base", server.base,
                                        "--screenshots", shots.string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto run = [&](const std::string& name, const std::string& script, std::vector<std::string> more = {}) {
        const std::filesystem::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << script << "quit\n";
        more.insert(more.end(), {"--script", file.string()});
        return ProgramRun::complete(args(more));
    };
    const ProgramRun first = run("first", apptest::kFirstLaunch, {"--api-key", server.key});
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;
    // A later launch; on every tenth the program asks for a rating, which the person puts off.
    const auto laterLaunch = [&] {
        const auto held = platform::PropertyList::readFile(preferences / "UserDefaults.plist");
        long long launches = 0;
        if (held && held->contains("AppStoreScoreTip") && (*held)["AppStoreScoreTip"].is_object())
            launches = (*held)["AppStoreScoreTip"].value("launchNum", 0LL);
        return apptest::kLaterLaunch + ((launches + 1) % 10 == 0 ? "await 以后再说\ntap 以后再说\nsettle\n" : "");
    };

    bool signedIn = false;
    int signedOutRounds = 0;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        // Held back on every other round: the kill then lands while the request waits. The sign-out
        // is made ready within a few milliseconds of the tap, its answer kept soon after: the kill
        // falls anywhere in that span.
        const bool heldBack = round % 2 == 1;
        const int delayUs = std::uniform_int_distribution<int>(0, heldBack ? 3000 : 8000)(random);
        SCOPED_TRACE("round " + std::to_string(round) + (heldBack ? ", the server held back" : "") + ", killed " +
                     std::to_string(delayUs) + " µs after 确定");
        ConsoleRun signingOut = ConsoleRun::start(args({"--console"}));
        const EndsWithTheTest programEnds{signingOut.run, SIGKILL};
        signingOut.type(laterLaunch() + (signedIn ? std::string() : apptest::kSignIn) +
                        kSignOut.substr(0, kSignOut.find("tap 确定")) + "tree\n");
        ASSERT_TRUE(signingOut.run.readUntil("\"您确定要注销登录吗？\"")) << signingOut.run.seen;
        if (heldBack) ASSERT_EQ(::kill(server.run.pid, SIGSTOP), 0);
        signingOut.type("tap 确定\n");
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        signingOut.kill();
        if (heldBack) ::kill(server.run.pid, SIGCONT);

        const auto earlier = testsupport::earlierVersionStartOnACopy(preferences, folder.path() / "earlier-preferences");
        const ProgramRun next = run("next", laterLaunch() + "tap 我的\nsettle\ntree\n");
        ASSERT_TRUE(next.exitedWith(0)) << next.seen;
        const std::string tree = apptest::lastTree(next);
        // A line of the tree showing `text`, not hidden.
        const auto shows = [&tree](const std::string& text) {
            std::istringstream lines(tree);
            std::string line;
            while (std::getline(lines, line))
                if (line.find("\"" + text + "\"") != std::string::npos && line.find(" hidden") == std::string::npos)
                    return true;
            return false;
        };
        const bool shownIn = shows("读者001");
        EXPECT_NE(shownIn, shows("点击登录")) << tree;
        EXPECT_EQ(earlier.signedIn(), shownIn) << earlier.values.dump();
        std::cout << "round " << round << (heldBack ? " (the server held back)" : "") << ": killed " << delayUs
                  << " µs after 确定, " << (shownIn ? "signed in" : "signed out") << std::endl;
        if (shownIn) {
            const ProgramRun reply = run("reply", laterLaunch() + replied("还能回复" + std::to_string(round)));
            EXPECT_TRUE(reply.exitedWith(0)) << reply.seen;
        } else {
            ++signedOutRounds;
        }
        signedIn = shownIn;
    }
    std::cout << signedOutRounds << " of " << kRounds << " rounds ended signed out" << std::endl;
}

}  // namespace failure_rows_account


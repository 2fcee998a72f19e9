// The embedded server moved, twice, while the home holds what it stored under its first port: a
// chapter's page list cached with no picture of it, and three chapters downloading when the program
// is killed. At each later start another program holds the port the server had ("api server moved:
// port N is taken; now on M"): the downloads finish, a chapter that failed while pictures were
// refused finishes at the next start, 刷新 on the cached page list shows the page, and the programs
// on the earlier ports receive no connection at all.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/app/DownloadScreens.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/HeldPort.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HeldPort;
using testsupport::ProgramRun;

// A run that has not ended by then is stuck (its script's awaits end sooner): it is killed.
constexpr std::chrono::milliseconds kMovedRunLimit{240'000};

const std::string kComic = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\n";

// The first reading's tip seen, then 第22话 opened while the server refuses every picture: its page
// list is cached, its first page offers 刷新.
const std::string kChapter22ListWithoutPictures =
    kComic + "tap 开始阅读\nsettle\nawait @danmu_tip_iphone6\nback\nsettle\nback\nsettle\n" + kComic +
    "server refuse /images/page\nawait 第22话\ntap 第22话\ntimeout 30\nawait ~第22话 1/13\nawait 刷新\ntimeout 20\n"
    "back\nsettle\nback\nsettle\nserver refuse off\n";

// Three chapters downloading, a picture every five seconds (four at a time), until the first page
// has come; the run then waits to be killed.
const std::string kThreeChaptersDownloading =
    "server page-delay 5\n" + apptest::askForChapters({"第5话", "第6话", "第7话"}) + apptest::downloadScreen(3) +
    "timeout 60\nawait-gone 0/15\ntree\nwait 600\n";

// The three go on by themselves and finish. Then 第8话 asked for while the server refuses its
// pictures: it ends failed, showing its ↓.
const std::string kDownloadsFinishThenOneFails =
    apptest::kLaterLaunch + apptest::downloadScreen(3) + "timeout 90\nawait 完成(3)\ntimeout 20\nback\nsettle\n"
    "server refuse /images/page\n" + apptest::askForChapters({"第8话"}) + apptest::downloadScreen(4) +
    "timeout 60\nawait @shelf_pending\ntimeout 20\nserver refuse off\nsettle\ntree\n";

// The failed chapter goes on by itself and finishes. Then 第22话 from the page list cached at the
// first port, while the server refuses pictures: 刷新, tapped once it no longer does, shows the page
// (shot "moved_refresh").
const std::string kFailedFinishesThenRefresh =
    apptest::kLaterLaunch + apptest::downloadScreen(4) + "timeout 90\nawait 完成(4)\ntimeout 20\nsettle\ntree\n"
    "back\nsettle\n" + kComic + "server refuse /images/page\nawait 第22话\ntap 第22话\ntimeout 30\n"
    "await ~第22话 1/13\ntimeout 5\nawait 刷新\ntimeout 20\nawait-gone ~章节请求失败\nawait-gone ~图片下载失败\n"
    "settle\nserver refuse off\ntap 刷新\ntimeout 30\nawait-gone 刷新\ntimeout 20\nsettle\nshot moved_refresh\n";

class MovedServer : public ::testing::Test {
protected:
    ProgramRun start(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        ProgramRun run = ProgramRun::start({COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string(),
                                            "--screenshots", shots().string()});
        run.limit = kMovedRunLimit;
        return run;
    }
    ProgramRun complete(const std::string& name, const std::string& script) {
        ProgramRun run = start(name, script + "quit\n");
        run.finish();
        return run;
    }
    fs::path home() const { return folder.path() / "home"; }
    static fs::path shots() {
        const fs::path shots = fs::current_path() / "moved-server";
        fs::create_directories(shots);
        return shots;
    }
    int keptPort() const {
        std::string text;
        platform::readFile(home() / "EmbeddedServer" / "port", text);
        return std::atoi(text.c_str());
    }

    testsupport::TempDir folder;
    testsupport::TempDir scripts;
};

// The share of a band of the page (where a black page shows its number) that is not black, in the
// shot.
double pageLit(const ProgramRun& run, const std::string& name) {
    const std::string wanted = "/" + name + ".png";
    const auto at = run.seen.find(wanted);
    const auto begin = at == std::string::npos ? std::string::npos : run.seen.rfind("screenshot ", at);
    if (begin == std::string::npos) return -1;
    std::string bytes;
    if (!platform::readFile(run.seen.substr(begin + 11, at + wanted.size() - begin - 11), bytes)) return -1;
    const auto decoded = platform::ImageCodec::decode(bytes);
    if (!decoded.ok()) return -1;
    constexpr int kScale = 2;  // pixels a point
    int all = 0, lit = 0;
    for (int y = 300 * kScale; y < 400 * kScale; ++y) {
        for (int x = 30 * kScale; x < 345 * kScale; ++x, ++all) {
            const auto c = decoded.image.colorAt(x, y);
            if (std::max({c.red, c.green, c.blue}) > 0.15) ++lit;
        }
    }
    return static_cast<double>(lit) / all;
}

TEST_F(MovedServer, WhatTheHomeStoredUnderEveryEarlierPortReachesTheServerWhereItIsNow) {
    fs::copy(apptest::firstLaunchHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The port the first launch kept is every copy's of that home: this one takes a free port of its
    // own, so that no other test's program is on the port this test holds later.
    fs::remove(home() / "EmbeddedServer" / "port");

    // The first port: a page list cached without its pictures; three chapters downloading when the
    // program is killed.
    ProgramRun first = start("first", apptest::kLaterLaunch + kChapter22ListWithoutPictures + kThreeChaptersDownloading);
    ASSERT_TRUE(first.readUntil("> wait 600")) << first.seen;
    first.finish(SIGKILL);
    const int firstPort = keptPort();
    ASSERT_GT(firstPort, 0);

    // Another program takes it: the server moves; the downloads finish; a chapter fails.
    auto heldFirst = std::make_unique<HeldPort>(firstPort);
    ASSERT_TRUE(heldFirst->held()) << firstPort;
    const ProgramRun second = complete("second", kDownloadsFinishThenOneFails);
    EXPECT_TRUE(second.exitedWith(0)) << second.seen;
    const int secondPort = keptPort();
    EXPECT_NE(second.seen.find("api server moved: port " + std::to_string(firstPort) + " is taken; now on " +
                               std::to_string(secondPort)),
              std::string::npos)
        << second.seen;

    // And its second port too: it moves again.
    auto heldSecond = std::make_unique<HeldPort>(secondPort);
    ASSERT_TRUE(heldSecond->held()) << secondPort;
    const ProgramRun third = complete("third", kFailedFinishesThenRefresh);
    EXPECT_TRUE(third.exitedWith(0)) << third.seen;
    EXPECT_NE(third.seen.find("api server moved: port " + std::to_string(secondPort) + " is taken"), std::string::npos)
        << third.seen;
    EXPECT_GT(pageLit(third, "moved_refresh"), 0.9) << "the page shows no picture after 刷新";
    for (const char* chapter : {"第5话", "第6话", "第7话", "第8话"}) {
        const auto shown = apptest::shownFor(third, chapter);
        ASSERT_TRUE(shown) << chapter << "\n" << apptest::lastTree(third);
        EXPECT_NE(shown->picture, "shelf_pending") << chapter << "\n" << apptest::lastTree(third);
    }

    // Nothing was sent to a port the server no longer held.
    EXPECT_EQ(heldFirst->connections(), 0) << "connections to port " << firstPort;
    EXPECT_EQ(heldSecond->connections(), 0) << "connections to port " << secondPort;
}

}  // namespace

// The reader without a network, in the real program: a comic with one chapter downloaded, and one
// of its chapters that never was opened with the network cut while the loading overlay shows, then
// in a second run started offline. Each time the overlay goes, the failure's text shows, the
// application is quiet again and the reader leaves to the comic's page (which offers to read on).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using apptest::kFirstLaunch;
using apptest::kLaterLaunch;

class OfflineReading : public ::testing::Test {
protected:
    ProgramRun runScript(const std::string& name, const std::string& script, std::vector<std::string> extra = {}) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        std::vector<std::string> args{COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ProgramRun::complete(args);
    }

    testsupport::TempDir home;
    testsupport::TempDir scripts;
};

// The sample comic's first chapter downloaded from its detail page, seen finished on the shelf.
const std::string kDownloadFirstChapter = apptest::askForChapters({"第1话"}) + R"(tap 书架
settle
tap 下载
settle
tap 187 110
settle
timeout 60
await 完成(1)
timeout 20
back
settle
)";

// The chapter that was never downloaded, from the comic's page: the overlay goes with the failure's
// text, nothing keeps the application busy, and back leads to the comic's page, which still offers
// to start reading (nothing was read).
const std::string kChapterFails = R"(await ~章节请求失败
await-gone @DirureLoadingView
settle
back
settle
await 开始阅读
)";

TEST_F(OfflineReading, AChapterThatWasNeverDownloadedSaysWhyAndLeavesWithoutANetwork) {
    const ProgramRun first = runScript("first", kFirstLaunch + kDownloadFirstChapter +
                                                    "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\n"
                                                    "await 第20话\ntap 第20话\nnetwork none\n" +
                                                    kChapterFails + "network wifi\nsettle\nquit\n");
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    const ProgramRun offline = runScript("offline", kLaterLaunch + R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 第20话
tap 第20话
)" + kChapterFails + "quit\n", {"--offline"});
    EXPECT_TRUE(offline.exitedWith(0)) << offline.seen;
    EXPECT_NE(offline.seen.find("(not reached: offline)"), std::string::npos) << offline.seen;
    EXPECT_EQ(offline.seen.find("still busy"), std::string::npos) << offline.seen;
}

// A chapter never downloaded nor opened (its page list was never asked for: not a neighbour of the
// chapter read), asked for offline on a home where another chapter is downloaded: the reader
// shows it under its own name (the strip, the panel's title) and says why its pages don't come; the
// reading before it stays the one that 继续阅读 opens in the next run, online. While a chapter is
// read, the strip names the network the moment it goes and comes back.
TEST_F(OfflineReading, AChapterNotDownloadedIsShownUnderItsNameAndLeavesTheReadingBeforeIt) {
    const ProgramRun first = runScript("first", kFirstLaunch + kDownloadFirstChapter + R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 第20话
tap 第20话
settle
await ~第20话 1/
timeout 3
network none
await ~离线
settle
await ~离线
network wifi
await ~wifi
timeout 20
back
settle
quit
)");
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    const ProgramRun offline = runScript("offline", kLaterLaunch + R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 第18话
tap 第18话
await ~章节请求失败
await-gone @DirureLoadingView
settle
await ~第18话 1/
tap 187 333
settle
await 左手模式
await 第18话
back
settle
quit
)", {"--offline"});
    EXPECT_TRUE(offline.exitedWith(0)) << offline.seen;

    const ProgramRun online = runScript("online", kLaterLaunch + R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
tap 继续阅读
settle
await ~第20话 1/
quit
)");
    EXPECT_TRUE(online.exitedWith(0)) << online.seen;
}

}  // namespace

// The shelf's history row after a chapter that could not be shown, in the real program: a comic read
// to 第2话 online, then a chapter never downloaded tapped on the comic's page without a network (a
// start offline, or the network cut on the open page); the next start, online, lists the comic in
// 书架 → 历史 as read to 第2话 with its continue button, and the comic's page offers to read on there.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace history_row_test {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

ProgramRun runScript(const fs::path& home, const fs::path& file, const std::string& script,
                     std::vector<std::string> extra = {}) {
    std::ofstream(file) << script;
    std::vector<std::string> args{COMIC_READER_PROGRAM, "--home", home.string(), "--script", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return ProgramRun::complete(args);
}

// The sample comic's page; its chapter grid starts with the newest chapters.
const std::string kComicPage = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 逆序\n";
const std::string kOldestFirst = "tap 逆序\nsettle\n";

// The chapter that can't come: the failure's text, the overlay gone, back on the comic's page.
const std::string kChapterFails = R"(await ~章节请求失败
await-gone @DirureLoadingView
settle
back
settle
)";

TEST(HistoryRow, AChapterThatCouldNotBeShownLeavesTheChapterReadBefore) {
    struct Case {
        const char* how;
        const char* chapter;
        std::vector<std::string> options;  // of the run without a network
        std::string onThePage;              // lines on the comic's page before the tap
    };
    const std::vector<Case> cases = {
        {"a start offline", "第10话", {"--offline"}, kOldestFirst},
        {"the network cut on the comic's page", "第23话", {}, "network none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::TempDir home;
        testsupport::TempDir scripts;
        const ProgramRun read = runScript(home.path(), scripts.path() / "read.txt",
                                          apptest::kFirstLaunch + kComicPage + kOldestFirst +
                                              "await 第2话\ntap 第2话\nsettle\nawait ~第2话 1/\nback\nsettle\n"
                                              "await 继续阅读\nquit\n");
        ASSERT_TRUE(read.exitedWith(0)) << read.seen;

        const ProgramRun tap = runScript(home.path(), scripts.path() / "tap.txt",
                                         apptest::kLaterLaunch + kComicPage + c.onThePage + "await " +
                                             c.chapter + "\ntap " + c.chapter + "\n" + kChapterFails + "quit\n",
                                         c.options);
        ASSERT_TRUE(tap.exitedWith(0)) << tap.seen;

        const ProgramRun shelf = runScript(home.path(), scripts.path() / "shelf.txt",
                                           apptest::kLaterLaunch + R"(tap 书架
settle
tap 历史
settle
await 星辰传说
await 看到：第2话
await #10001
link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 继续阅读
tap 继续阅读
settle
await ~第2话 1/
quit
)");
        EXPECT_TRUE(shelf.exitedWith(0)) << shelf.seen;
    }
}

}  // namespace history_row_test

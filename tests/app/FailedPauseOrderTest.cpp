// A pause the full disk can't store leaves the downloads in the order they were asked for: three
// chapters downloading, their page lists stored and their pages queued, when a pause of them all
// (the reader opened with 继续阅读) or of the comic (its ⏸ on the shelf's download list) fails for
// want of room. Room comes back while the program runs, and the chapters finish one after the
// other as they were queued: 第5话, 第6话, 第7话.
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace failed_pause_order {

namespace fs = std::filesystem;
using testsupport::ConsoleRun;
using testsupport::ProgramRun;

// The first chapter read once, its reader left: the comic's page offers 继续阅读.
const std::string kFirstChapterRead = apptest::kFirstChapterRead + "back\nawait 专题推荐\n";

struct Case {
    const char* name;
    std::string control;  // with no room: the control whose pause fails, awaiting what it shows
    std::string then;     // with room back: to the comic's download screen
};

const Case kCases[] = {
    {"reader_pause_all",
     "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 继续阅读\ntap 继续阅读\n"
     "await ~第1话 1/13\nsettle\n",
     "back\nawait 继续阅读\nback\nsettle\n" + apptest::downloadScreen(3)},
    {"comic_pause",
     "tap 书架\nsettle\ntap 下载\nsettle\nawait 星辰传说\nawait 下载中\ntap 343 118\nawait 暂停失败，请重试\n",
     "await-gone 暂停失败，请重试\ntap 187 110\nsettle\nawait 全部(3)\n"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AFailedPause : public ::testing::TestWithParam<Case> {};

// A chapter row's count "n/m" with every page there.
bool complete(const std::string& count) {
    const auto slash = count.find('/');
    return slash != std::string::npos && slash > 0 && count.substr(0, slash) == count.substr(slash + 1);
}

// The rows of the three chapters in the view tree printed last: which of them have every page.
std::string completeRows(const ProgramRun& run) {
    std::string rows;
    for (const char* chapter : {"第5话", "第6话", "第7话"}) {
        const auto shown = apptest::shownFor(run, chapter);
        if (shown && complete(shown->count)) rows += std::string(rows.empty() ? "" : " ") + chapter;
    }
    return rows;
}

// The page being fetched when the pause failed is asked for again at once, while the server still
// holds pictures a minute (as long as a page may take): it is held until the delay is lowered with
// room back, and comes then.
TEST_P(AFailedPause, KeepsTheChaptersInTheOrderTheyWereAskedFor) {
    const Case& c = GetParam();
    testsupport::TempDir folder;
    apptest::SmallDisk disk(folder.path() / "disk", "3m");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const apptest::PreparedHome& before = apptest::homeAfter(kFirstChapterRead);
    ASSERT_TRUE(before.made) << before.seen;
    const fs::path home = disk.path() / "home";
    fs::copy(before.home, home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

    ConsoleRun console = ConsoleRun::start({COMIC_READER_PROGRAM, "--home", home.string(), "--console"});
    console.run.limit = std::chrono::seconds(400);
    // Ended however the test leaves.
    const std::unique_ptr<ConsoleRun, void (*)(ConsoleRun*)> ends(&console, [](ConsoleRun* run) { run->kill(); });
    // 第5–7话 asked for while every page picture is held a minute, so that none meets the full disk:
    // their page lists come at once and are stored, and their pages are queued, none fetched yet.
    console.type("server page-delay 60\n" + apptest::kLaterLaunch +
                 apptest::askForChapters({"第5话", "第6话", "第7话"}) + apptest::downloadScreen(3) +
                 "timeout 30\nawait ~0/15\nawait ~0/18\nawait ~0/12\ntimeout 20\ntree\n");
    ASSERT_TRUE(console.run.readUntil("> tree\n")) << console.run.seen;
    ASSERT_EQ(console.run.seen.find("  ! "), std::string::npos) << console.run.seen;
    // What each step said, the console's reading going on from an empty text.
    std::string said = std::move(console.run.seen);
    console.run.seen.clear();

    // The room runs out; the control's pause can't be stored.
    disk.leaveFree(0);
    console.type("back\nsettle\n" + c.control + "tree\n");
    // Echoed once every line before it has run.
    ASSERT_TRUE(console.run.readUntil("> tree\n")) << said << console.run.seen;
    said += console.run.seen;
    console.run.seen.clear();

    // Room back; the pictures come a little apart, so that each chapter's end is seen on its own.
    disk.makeRoom();
    console.type("server page-delay 0.2\n" + c.then +
                 "timeout 120\nawait 完成(1)\ntree\nawait 完成(2)\ntree\nawait 完成(3)\ntimeout 20\n");
    EXPECT_EQ(console.quit(), 0) << said << console.run.seen;
    const std::string& seen = console.run.seen;
    EXPECT_EQ((said + seen).find("  ! "), std::string::npos) << said << seen;
    EXPECT_NE(seen.find("> await 完成(3)"), std::string::npos) << seen;

    // What the screen showed as the first chapter ended, and as the second did.
    ProgramRun first;
    first.seen = seen.substr(0, seen.find("> await 完成(2)"));
    ProgramRun second;
    second.seen = seen.substr(0, seen.find("> await 完成(3)"));
    EXPECT_EQ(completeRows(first), "第5话") << apptest::lastTree(first);
    EXPECT_EQ(completeRows(second), "第5话 第6话") << apptest::lastTree(second);
}

INSTANTIATE_TEST_SUITE_P(NoRoom, AFailedPause, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace failed_pause_order

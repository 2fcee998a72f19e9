// Reading positions in the real program, on one home: a chapter entered by a turn back whose page
// list brings fewer pages than the chapter list said stays within its pages on screen, in what is
// stored and at the next 继续阅读; and a position stored past its chapter's end is put right at the
// next start and opens within the chapter.
#include <fstream>
#include <string>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/app/StoredRows.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace reading_position {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

using apptest::rowsOf;

class ReadingPosition : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(apptest::firstLaunchHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::path home() const { return folder.path() / "home"; }
    fs::path database() const { return home() / "Documents" / "Main.sqlite"; }

    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << script << "quit\n";
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string()});
    }

    testsupport::TempDir folder;
};

const std::string kComicPage = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\n";
// The bullet-comment tip of a first reading on the home, put away.
const std::string kTipPutAway = "await @danmu_tip_iphone6\ntap @danmu_tip_iphone6\nawait-gone @danmu_tip_iphone6\nsettle\n";

// 第21话 and 第22话 downloaded (第20话 never opened), 第21话 opened with the download screen's ▶
// (its row is the first), then a tap on the left third turns back into 第20话, which the chapter
// list gives 18 pages and whose page list brings 16: the reader shows its last page as 16/16, the
// position stored is that page of 16, and the next 继续阅读 opens there.
TEST_F(ReadingPosition, ATurnBackIntoAChapterWhoseListComesShorterStaysWithinIt) {
    const ProgramRun read = runScript(
        "read", apptest::kLaterLaunch + apptest::askForChapters({"第21话", "第22话"}) + apptest::downloadScreen(2) +
                    "timeout 60\nawait 完成(2)\ntimeout 20\ntap 343 139\nsettle\nawait ~第21话 1/\n" + kTipPutAway +
                    "tap 20 333\nsettle\nawait ~第20话\nawait ~第20话 16/16\nback\nsettle\n");
    EXPECT_TRUE(read.exitedWith(0)) << read.seen;
    EXPECT_EQ(rowsOf(database(), "select part_number, page_number, total_page from read_history"), "20|16|16\n");

    const ProgramRun next = runScript("next", apptest::kLaterLaunch + kComicPage +
                                                  "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第20话 16/16\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    EXPECT_EQ(rowsOf(database(), "select part_number, page_number, total_page from read_history"), "20|16|16\n");
}

// 第2话 read, then its stored position put past the chapter's end (as an earlier version stored it,
// or as a chapter that became shorter leaves it). The next start puts it right and says so; 继续阅读
// opens at the chapter's last page; a start after that repairs nothing.
TEST_F(ReadingPosition, APositionStoredPastItsChapterIsRepairedAtTheNextStartAndOpensWithinIt) {
    const ProgramRun read =
        runScript("read", apptest::kLaterLaunch + kComicPage +
                              "await 逆序\ntap 逆序\nsettle\nawait 第2话\ntap 第2话\nsettle\nawait ~第2话 1/\nback\nsettle\n");
    ASSERT_TRUE(read.exitedWith(0)) << read.seen;
    const std::string pages = rowsOf(database(), "select total_page from read_history where part_number=2");
    ASSERT_FALSE(pages.empty());
    const std::string last = pages.substr(0, pages.find('\n'));
    {
        SQLite::Database db(database().string(), SQLite::OPEN_READWRITE);
        db.exec("update read_history set page_number=total_page+2");
    }

    const ProgramRun next = runScript("next", apptest::kLaterLaunch + kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第2话 " +
                                                  last + "/" + last + "\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    EXPECT_NE(next.seen.find("repaired what an earlier version stored: reading positions past their chapter's page "
                             "count (1 row)"),
              std::string::npos)
        << next.seen;
    EXPECT_EQ(rowsOf(database(), "select page_number, total_page from read_history"), last + "|" + last + "\n");

    const ProgramRun again = runScript("again", apptest::kLaterLaunch);
    EXPECT_TRUE(again.exitedWith(0)) << again.seen;
    EXPECT_EQ(again.seen.find("repaired"), std::string::npos) << again.seen;
}

}  // namespace reading_position

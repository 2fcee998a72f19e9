// The chapter list against the stand-in server: queued chapters advance row by row through the
// download events, and a finished chapter opens in the reader with the server stopped.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/store/DBOperator_read_history.h"
#include "core/util/ProgressHUD.h"
#include "tests/library/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Drives the chapter list with real downloads from the fixture's server, or with rows written
// straight to the tables, and compares what the rows, tabs and reader then show. The download
// tests wait for the stored chapter status before opening the screen, so the list starts from
// known rows. One test holds the pages back and lets them through one at a time. The others change
// the tables, the disk or the server between the download and the opening, so that a difference
// can be laid to the screen's own work.
class ChapterListStandInTest : public ScreensFixture {
protected:
    std::vector<std::string> infos() const {
        std::vector<std::string> out;
        for (int row = 0; row < static_cast<int>(list()->downloadDataArr().size()); ++row)
            out.push_back(cellAt(row)->lblDownloadDetailInfo->text() + " " + buttonImage(row));
        return out;
    }
};

TEST_F(ChapterListStandInTest, QueuedChaptersAdvanceRowByRowThroughTheEvents) {
    nameBook(30, "航海");
    // The gate closes before the download is asked for; otherwise pages could arrive early and the
    // rows would not open at 0/3.
    closeGate();
    listReply = [this](long long book, long long part) { return sealedReply(listOf(book, part, 3, true)); };
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(30, {chapter(30, 1), chapter(30, 2)}));
    // Both page lists are stored before the screen opens, so that the rows know their page counts.
    ASSERT_TRUE(waitForStatus(30, 1, 3));
    ASSERT_TRUE(waitForStatus(30, 2, 3));
    openScreen(30, "航海");
    ASSERT_EQ(infos(), (std::vector<std::string>{"0/3 shelf_pause", "0/3 shelf_pause"}));
    EXPECT_EQ(tabTitles()[2], "下载(2)");

    const std::vector<std::vector<std::string>> steps = {
        {"1/3 shelf_pause", "0/3 shelf_pause"}, {"2/3 shelf_pause", "0/3 shelf_pause"},
        {"3/3 shelf_start", "0/3 shelf_pause"}, {"3/3 shelf_start", "1/3 shelf_pause"},
        {"3/3 shelf_start", "2/3 shelf_pause"}, {"3/3 shelf_start", "3/3 shelf_start"},
    };
    // Steps 0 to 2 release the pages of chapter 1 and steps 3 to 5 those of chapter 2. Step 4, for
    // instance, releases 30_2_1, after which the rows must read 3/3 and 2/3.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int part = i < 3 ? 1 : 2;
        release("30_" + std::to_string(part) + "_" + std::to_string(i % 3));
        // Both rows are compared together, so a page counted on the wrong chapter never matches
        // the step.
        EXPECT_TRUE(runUntil([&] { return infos() == steps[i]; }, 20)) << "step " << i << ": " << infos()[0] << ", " << infos()[1];
    }
    // The steps watched only the rows, so the tab counts get a wait of their own.
    ASSERT_TRUE(runUntil([&] { pump(); return tabTitles()[1] == "完成(2)"; }, 20));
    EXPECT_EQ(tabTitles(), (std::vector<std::string>{"全部(2)", "完成(2)", "下载(0)"}));
}

TEST_F(ChapterListStandInTest, AFinishedChapterOpensOfflineAtTheLastReadPageOfTheLatestReading) {
    nameBook(31, "航海");
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(31, {chapter(31, 1), chapter(31, 2)}));
    ASSERT_TRUE(waitForStatus(31, 1, 6));
    ASSERT_TRUE(waitForStatus(31, 2, 6));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into bigbook_source_info(book_id, bigbook_id, source_name) values(?, ?, ?)", {31, 3100, "站"}));
    // A latest chapter name is stored on purpose: without it the null check on lastUpdatePartName
    // below would prove nothing.
    ASSERT_TRUE(DB::instance().executeUpdate("insert into bigbook_info(bigbook_id, bigbook_name, update_part_name) values(?, ?, ?)",
                                             {3100, "航海", "更新至第2话"}));
    BookPart read;
    read.part_id = "2";
    read.partnumber = 2;
    // The only reading recorded is page 3 of chapter 2; chapter 1 has none.
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(31, read, 3));
    server.stop();
    platform::StatusBar::setNetworkType(0);

    openScreen(31, "航海");
    struct Case {
        int row;
        long long part;
        long long page;
    };
    // Row 1 is chapter 2 and resumes at page 3. Row 0 is chapter 1, which has no reading of its
    // own and so starts at page 1 instead of taking over the other chapter's page.
    for (const Case& c : std::vector<Case>{{1, 2, 3}, {0, 1, 1}}) {
        tapOperationButton(c.row);
        auto reader = topReader();
        ASSERT_TRUE(reader) << c.part;
        const auto& p = reader->params();
        EXPECT_EQ(p["bigBookId"], 3100);
        EXPECT_EQ(p["bookId"], "31");
        EXPECT_EQ(p["bookName"], "航海");
        EXPECT_EQ(p["bookPart"]["part_id"], std::to_string(c.part));
        EXPECT_EQ(p["bookPart"]["partnumber"], c.part);
        EXPECT_EQ(p["bookPart"]["totalpage"], 3);
        EXPECT_EQ(p["pageNum"], c.page) << c.part;
        EXPECT_EQ(p["isLocal"], true);
        EXPECT_EQ(p["saveReadPart"], true);
        EXPECT_EQ(p["partVersion"], "3");
        EXPECT_TRUE(p["sourcePartUrl"].is_null());
        // The stored latest chapter's name is not read to be written back.
        EXPECT_TRUE(p["lastUpdatePartName"].is_null());
        // The list must be on top again before the next row's button can be tapped.
        nav->popViewControllerAnimated(false);
        window->layoutIfNeeded();
    }
    EXPECT_FALSE(ProgressHUD::HUDForView(*cellAt(0))) << "a finished chapter shows no network message";
}

TEST_F(ChapterListStandInTest, AppearingFirstRepairsTheFinishedCountsFromThePageTable) {
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(34, {chapter(34, 1)}));
    ASSERT_TRUE(waitForStatus(34, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    // Counters left behind by an interrupted run: every page stored, none counted.
    ASSERT_TRUE(DB::instance().executeUpdate("update part_download_table set status=3, finish_page=0 where book_id=34", {}));
    openScreen(34);
    // No wait stands between opening and this check, so the repair must be done by the time
    // openScreen returns.
    EXPECT_EQ(rows(), std::vector<std::string>{"1:6:3/3"});
    EXPECT_EQ(buttonImage(0), "shelf_start");
}

TEST_F(ChapterListStandInTest, AppearingChecksTheStoredPagesAndFetchesAMissingOneAgain) {
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(35, {chapter(35, 1)}));
    ASSERT_TRUE(waitForStatus(35, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    // Only the file goes; the tables still count the page as stored, so nothing but a look at the
    // disk can reveal the gap.
    ASSERT_TRUE(std::filesystem::remove(pageFile(35, 1, "1")));
    const auto asked = [this] {
        const auto names = picturesAsked();
        return std::count(names.begin(), names.end(), "35_1_1");
    };
    ASSERT_EQ(asked(), 1);
    openScreen(35);
    // The second request alone is not enough, since it reaches the server before the page is
    // stored; the page's status is awaited too, and only then is the file looked for.
    EXPECT_TRUE(runUntil([&] { pump(); return asked() == 2 && pageStatus(35, 1, "1") == 2; }, 20));
    EXPECT_TRUE(std::filesystem::exists(pageFile(35, 1, "1")));
}

TEST_F(ChapterListStandInTest, AFinishedChapterOfABookWithoutComicIdOpensNothing) {
    // Unlike comic 31 above, comic 32 gets no row in bigbook_source_info.
    storeChapter(32, 1, 1, 6, 3, 3);
    openScreen(32);
    tapOperationButton(0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(ui::AlertView::topAlert());
}

}  // namespace
}  // namespace screenstest

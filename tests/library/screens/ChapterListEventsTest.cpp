// The chapter list follows the download manager's events: which row an event names, what it does
// to that row, and events that name nothing (another book, a malformed or missing id).
#include <gtest/gtest.h>

#include "platform/runtime/SerialQueue.h"
#include "reader/state/ReaderDownloadManager.h"
#include "tests/library/screens/ScreensFixture.h"

namespace screenstest {
namespace {

using nlohmann::json;

class ChapterListEventsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The manager fixture's recorders read every id as text; these tests also post other ids.
        observers.clear();
    }
};

TEST_F(ChapterListEventsTest, EachEventChangesOnlyTheRowItNames) {
    constexpr const char* kPart = DEradazCommon::kUserInfoKeyPartFullID;
    constexpr const char* kPage = DEradazCommon::kUserInfoKeyDownloadID;
    struct Case {
        const char* name;
        int type;
        const char* event;
        const char* key;
        json id;
        std::vector<std::string> rows;  // after the event
        int partSuccesses;
    };
    // Book 12: chapter 3 queued (0 of 10 pages), chapter 5 downloading with all 4 pages counted,
    // chapter 34 downloading with 9 of 10 pages.
    const std::vector<std::string> before = {"3:0:0/10", "5:3:4/4", "34:3:9/10"};
    const std::vector<Case> cases = {
        {"pause all", 0, DEradazCommon::kNotifyAllTaskPause, nullptr, nullptr, {"3:1:0/10", "5:4:4/4", "34:4:9/10"}, 0},
        {"list failed, 12_34", 0, DEradazCommon::kNotifyPartUrlFail, kPart, "12_34", {"3:0:0/10", "5:3:4/4", "34:2:9/10"}, 0},
        {"list failed, 12_3", 0, DEradazCommon::kNotifyPartUrlFail, kPart, "12_3", {"3:2:0/10", "5:3:4/4", "34:3:9/10"}, 0},
        {"list failed, other book", 0, DEradazCommon::kNotifyPartUrlFail, kPart, "13_34", before, 0},
        {"chapter failed", 0, DEradazCommon::kNotifyPartFail, kPart, "12_34", {"3:0:0/10", "5:3:4/4", "34:5:9/10"}, 0},
        {"chapter failed, 12_340", 0, DEradazCommon::kNotifyPartFail, kPart, "12_340", before, 0},
        {"chapter finished", 0, DEradazCommon::kNotifyPartSuccess, kPart, "12_5", {"3:0:0/10", "5:6:4/4", "34:3:9/10"}, 1},
        {"chapter finished, other book", 0, DEradazCommon::kNotifyPartSuccess, kPart, "13_5", before, 0},
        {"unfinished list, chapter finished", 2, DEradazCommon::kNotifyPartSuccess, kPart, "12_34",
         {"3:0:0/10", "5:3:4/4", "34:6:9/10"}, 1},
        {"page of 34", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_34_0", {"3:0:0/10", "5:3:4/4", "34:6:10/10"}, 0},
        {"page of 3", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_3_7", {"3:0:1/10", "5:3:4/4", "34:3:9/10"}, 0},
        {"page beyond the count", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_5_1", {"3:0:0/10", "5:6:4/4", "34:3:9/10"}, 0},
        {"page of another book", 0, DEradazCommon::kNotifyPageSuccess, kPage, "13_34_0", before, 0},
        // Ids that are not decimal ids joined by "_", or missing, change nothing.
        {"no id", 0, DEradazCommon::kNotifyPartFail, nullptr, nullptr, before, 0},
        {"id under the other key", 0, DEradazCommon::kNotifyPartFail, kPage, "12_34", before, 0},
        {"letters after the id", 0, DEradazCommon::kNotifyPartFail, kPart, "12_34x", before, 0},
        {"dash", 0, DEradazCommon::kNotifyPartUrlFail, kPart, "12-34", before, 0},
        {"three fields as a chapter", 0, DEradazCommon::kNotifyPartFail, kPart, "12_34_0", before, 0},
        {"empty book field", 0, DEradazCommon::kNotifyPartSuccess, kPart, "_34", before, 0},
        {"number instead of text", 0, DEradazCommon::kNotifyPartFail, kPart, 1234, before, 0},
        {"empty text", 0, DEradazCommon::kNotifyPartUrlFail, kPart, "", before, 0},
        {"two fields as a page", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_34", before, 0},
        {"page id not a number", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_34_x", before, 0},
        {"negative chapter", 0, DEradazCommon::kNotifyPageSuccess, kPage, "12_-34_0", before, 0},
    };
    storeChapter(12, 34, 34, 3, 9, 10);
    storeChapter(12, 3, 3, 0, 0, 10);
    storeChapter(12, 5, 5, 3, 4, 4);
    openScreen(12);
    auto host = std::make_shared<RecordingHost>();
    list()->setDelegate(host);
    for (const Case& c : cases) {
        showType(c.type);
        host->partSuccesses = 0;
        // The unfinished list holds the same three rows (none is finished yet).
        ASSERT_EQ(rows(), before) << c.name;
        postEvent(c.event, c.key, c.id);
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_EQ(host->partSuccesses, c.partSuccesses) << c.name;
    }
}

TEST_F(ChapterListEventsTest, TheFinishedListCountsAChapterOfItsBookWithoutAddingIt) {
    storeChapter(12, 3, 3, 6, 10, 10);
    storeChapter(12, 34, 34, 3, 9, 10);
    openScreen(12);
    auto host = std::make_shared<RecordingHost>();
    list()->setDelegate(host);
    showType(VDownloadTableViewController::kTypeFinished);
    ASSERT_EQ(rows(), std::vector<std::string>{"3:6:10/10"});

    postEvent(DEradazCommon::kNotifyPartSuccess, DEradazCommon::kUserInfoKeyPartFullID, "12_34");
    EXPECT_EQ(rows(), std::vector<std::string>{"3:6:10/10"});
    EXPECT_EQ(host->partSuccesses, 1);
    postEvent(DEradazCommon::kNotifyPartSuccess, DEradazCommon::kUserInfoKeyPartFullID, "13_34");
    postEvent(DEradazCommon::kNotifyPartSuccess, DEradazCommon::kUserInfoKeyPartFullID, "12x_34");
    EXPECT_EQ(host->partSuccesses, 1) << "another book and a malformed id";
}

TEST_F(ChapterListEventsTest, APageEventRedrawsItsRowsCell) {
    storeChapter(12, 34, 34, 3, 8, 10);
    openScreen(12);
    ASSERT_EQ(cellAt(0)->lblDownloadDetailInfo->text(), "8/10");
    postEvent(DEradazCommon::kNotifyPageSuccess, DEradazCommon::kUserInfoKeyDownloadID, "12_34_8");
    EXPECT_EQ(cellAt(0)->lblDownloadDetailInfo->text(), "9/10");
    EXPECT_DOUBLE_EQ(cellAt(0)->progressShow->progress(), 0.9);
    EXPECT_EQ(buttonImage(0), "shelf_pause");
    postEvent(DEradazCommon::kNotifyPageSuccess, DEradazCommon::kUserInfoKeyDownloadID, "12_34_9");
    EXPECT_EQ(cellAt(0)->lblDownloadDetailInfo->text(), "10/10");
    EXPECT_EQ(buttonImage(0), "shelf_start");
}

// A control run from elsewhere while the screen shows (the reader's resume of everything as it
// closes, on a background queue, after the screen under it has read its rows): once it has
// committed, the rows and the tab counts are read again, and a chapter chosen in edit mode stays
// chosen.
TEST_F(ChapterListEventsTest, TheRowsFollowAControlRunFromElsewhere) {
    closeGate();
    for (long long part : {1, 2}) {
        listed(12, part, 3, true);
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(12, part, PartDownloadStatus::Paused));
    }
    openScreen(12);
    screen->rightButtonTapped();
    tapRow(1);
    ASSERT_EQ(rows(), (std::vector<std::string>{"1:4:0/3", "2:4:0/3"}));
    ASSERT_EQ(buttonImage(0), "shelf_pending");

    ReaderDownloadManager::registerInstance(DEradazManager::sharedPointer());
    platform::GlobalQueue::async([] { (void)ReaderDownloadManager::getInstance()->resumeAllDownloadTask(); });
    platform::GlobalQueue::drain();
    pump();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1:3:0/3", "2:3:0/3"}));
    EXPECT_EQ(buttonImage(0), "shelf_pause");
    ASSERT_EQ(list()->selectArr().size(), 1u);
    EXPECT_EQ(list()->selectArr()[0]->partID, 2);
    EXPECT_TRUE(list()->selectArr()[0]->isSelected());
    openGate();
    ASSERT_TRUE(waitUntilIdle());
}

}  // namespace
}  // namespace screenstest

// The shelf tab: its segments and bar buttons, the download segment, and opening or continuing a
// comic.
#include <gtest/gtest.h>

#include "core/store/DB.h"
#include "core/store/DBOperator_book_info.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/TabScreens.h"
#include "library/screens/VDownloadViewController.h"
#include "library/shelf/ShelfScreens.h"
#include "tests/shelf/ShelfFixture.h"

namespace shelftest {
namespace {

// Tests follow one pattern: database rows and network state are arranged, the shelf is opened, and
// then a bar button, a segment or the list's delegate is driven. The results are read from the
// shelf's own members, from the placeholder screen on top, or back from the database.
class ShelfTabTest : public ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        // The value is a text holding an empty JSON array, not an array itself. It is set here so
        // that it is in place before a test opens the shelf.
        scriptInfo("/comic/getproad", Value{{"adlistjson", "[]"}});
    }

    std::string leftImage() const { return shelf->leftBtn->imageForState(ui::ControlStates::Normal).name(); }

    static void setCircle(long long id, long long circle) {
        // The bound values follow the question marks, so the circle comes first and the id second,
        // the reverse of the parameters. A failed ASSERT here leaves only this helper, and the
        // test goes on.
        ASSERT_TRUE(DB::instance().executeUpdate("update bigbook_info set communitysectionid=? where bigbook_id=?", {circle, id}));
    }
    // The one-station comic collected and read at `page` of its first chapter; its circle is taken
    // away (every sample comic has one), so that reading continues.
    void readable(long long page) {
        shelve(kOneStationComic, true, false);
        markRead(kOneStationComic, kOneStationBook, page);
        // This has to come after shelve: it is an update, which changes nothing while the comic
        // has no row.
        setCircle(kOneStationComic, 0);
    }
    // The station book's chapter 1 downloaded completely.
    static void markDownloaded(long long bookId, long long partId) {
        Book book;
        book.book_id = std::to_string(bookId);
        book.book_name = "下载的书";
        ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(book));
        DPartModel part;
        part.bookID = bookId;
        part.partID = partId;
        // The number stays 1 whatever partId is, so callers pass the id of a first chapter.
        part.partNumber = 1;
        part.partName = "第1话";
        ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(bookId));
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(bookId, part));
        // The finished status is set last, on the part entry recorded by the line before.
        ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(bookId, partId, DBOperator_part_download_table::kPartFinished));
    }
    void continueReading(long long id) {
        // The delegate is called directly instead of through a tap on a row. It is held weakly and
        // not checked here, so the shelf must be open. The form with a title and a chapter name
        // continues reading; the form with the id alone opens the detail page. "第9话" differs from
        // the "第1话" that markDownloaded stores.
        lists()->delegate.lock()->collectionAndHistoryVC(*lists(), std::to_string(id), "漫画", "第9话");
        advance(0.5);
    }
};

// The cases run in order on one shelf, and each starts from what the one before left. The cover
// mode switched on in the second case therefore still shows in the last, while the edit mode
// switched on in the third is gone once the segment has changed.
TEST_F(ShelfTabTest, BarButtonsFollowSegmentEditModeCoverModeAndItems) {
    shelve(kComicA, true, false);
    openShelf();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool leftHidden;
        bool rightHidden;
        std::string left;
        bool rightSelected;
    } cases[] = {
        {"collection, list", [] {}, false, false, "book_shelf_style", false},
        {"collection, cover", [&] { tapLeft(); }, false, false, "book_shelf_style_change", false},
        {"collection, edit", [&] { tapRight(); }, false, false, "book_shelf_all_delete", true},
        {"history, empty", [&] { tapSegment(shelf->histroyBtn); }, true, true, "", false},
        {"download, none", [&] { tapSegment(shelf->downloadBtn); }, true, true, "", false},
        {"back to collection", [&] { tapSegment(shelf->collectBtn); }, false, false, "book_shelf_style_change", false},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(shelf->leftBtn->isHidden(), c.leftHidden) << c.name;
        EXPECT_EQ(shelf->rightBtn->isHidden(), c.rightHidden) << c.name;
        // A hidden button's picture and selection are not compared, so those columns have no
        // meaning in the rows that expect it hidden.
        if (!c.leftHidden) {
            EXPECT_EQ(leftImage(), c.left) << c.name;
        }
        if (!c.rightHidden) {
            EXPECT_EQ(shelf->rightBtn->isSelected(), c.rightSelected) << c.name;
        }
    }
    // The bar items sit on the tab bar controller's navigation item, with the segments.
    EXPECT_EQ(tabs->navigationItem().titleView(), shelf->customNavigationV);
    // This is an ASSERT because the next line dereferences the item.
    ASSERT_TRUE(tabs->navigationItem().rightBarButtonItem());
    EXPECT_EQ(tabs->navigationItem().rightBarButtonItem()->customView(), shelf->rightBtn);
}

TEST_F(ShelfTabTest, TheEditButtonActsOnTouchDownAndASecondTapOnTheSegmentChangesNothing) {
    shelve(kComicA, true, false);
    openShelf();
    // A touch up alone must leave the edit mode off; otherwise one press, which is a touch down
    // and then a touch up, could switch it twice.
    shelf->rightBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(shelf->isEditMode);
    tapRight();
    EXPECT_TRUE(shelf->isEditMode);
    // Tapping the segment already shown must not end the edit mode, while moving to another
    // segment, as below, must.
    tapSegment(shelf->collectBtn);
    EXPECT_TRUE(shelf->isEditMode);
    EXPECT_EQ(shelf->selectedStatus, VBookShelfVC::kStatusCollection);
    tapSegment(shelf->histroyBtn);
    EXPECT_FALSE(shelf->isEditMode);
    EXPECT_TRUE(shelf->histroyBtn->isSelected());
    EXPECT_FALSE(shelf->collectBtn->isSelected());
}

TEST_F(ShelfTabTest, TheCoverModeReloadsAtOnceKeepsTheSegmentAndOutlivesTheScreen) {
    shelve(kComicA, true, false);
    openShelf();
    tapLeft();
    EXPECT_TRUE(Tool::isBookShelfModeCover());
    EXPECT_EQ(shelf->selectedStatus, VBookShelfVC::kStatusCollection);
    // The class of the first cell tells which layout is drawn: BookShelfStyleCell for covers,
    // HistoryCell for the list.
    EXPECT_TRUE(cellAt<BookShelfStyleCell>(0));
    // A new shelf, as after a relaunch, starts in the cover mode.
    nav->popToRootViewControllerAnimated(false);
    advance(0.5);
    openShelf();
    EXPECT_EQ(leftImage(), "book_shelf_style_change");
    EXPECT_TRUE(cellAt<BookShelfStyleCell>(0));
    // One tap on the new shelf leads back to the list, so it had really started in the cover mode
    // and not just with that mode's picture.
    tapLeft();
    EXPECT_FALSE(Tool::isBookShelfModeCover());
    EXPECT_TRUE(cellAt<HistoryCell>(0));
}

TEST_F(ShelfTabTest, TheDownloadSegmentShowsTheDownloadListOnlyWhenSomethingIsDownloaded) {
    int made = 0;
    std::vector<bool> bar;
    VBookShelfVC::OperationFinished finished;
    auto list = std::make_shared<ui::ViewController>();
    VBookShelfVC::setDownloadListFactory([&](VBookShelfVC::OperationFinished done, VBookShelfVC::Jump) {
        ++made;
        // Kept so that the test can play the list's part and report the end of a bulk operation.
        finished = done;
        return VBookShelfVC::DownloadList{list, [&](bool show) { bar.push_back(show); }};
    });
    shelve(kOneStationComic, true, false);
    openShelf();
    tapSegment(shelf->downloadBtn);
    // With nothing downloaded the factory is not even asked, and the shelf's own table stays with
    // its header view.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(table().tableHeaderView(), lists()->headerView);
    EXPECT_TRUE(shelf->rightBtn->isHidden());

    // Chapter ids here are the book's id times 1000 plus the chapter number: book 7, chapter 1
    // would be 7001.
    markDownloaded(kOneStationBook, kOneStationBook * 1000 + 1);
    // The shelf has to leave the segment and return, because a tap on the segment already shown
    // changes nothing and the new download would go unnoticed.
    tapSegment(shelf->collectBtn);
    tapSegment(shelf->downloadBtn);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(list->view()->superview(), shelf->view());
    EXPECT_DOUBLE_EQ(list->view()->y(), 64);
    EXPECT_FALSE(shelf->rightBtn->isHidden());
    EXPECT_TRUE(shelf->leftBtn->isHidden());
    EXPECT_EQ(bar, std::vector<bool>{false});
    tapRight();
    finished();  // the list's bulk operation ended: as a second tap
    // Entering the segment sent the first false, the tap on the edit button sent true, and
    // finished() sent the last false.
    EXPECT_EQ(bar, (std::vector<bool>{false, true, false}));
    // Leaving the segment takes the list away; coming back reuses it.
    tapSegment(shelf->histroyBtn);
    EXPECT_FALSE(list->view()->superview());
    tapSegment(shelf->downloadBtn);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(list->view()->superview(), shelf->view());
}

TEST_F(ShelfTabTest, TheRegisteredShelfHostsTheDownloadListAndDrivesItsEditBar) {
    // Registration comes first, since the shelf is then made through TabScreens and not by the
    // fixture's openShelf; the tab bar controller is therefore built by hand below.
    registerShelfScreens();
    shelve(kOneStationComic, true, false);
    markDownloaded(kOneStationBook, kOneStationBook * 1000 + 1);
    shelf = std::dynamic_pointer_cast<VBookShelfVC>(TabScreens::makeScreen(TabScreens::kShelf));
    ASSERT_TRUE(shelf);
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({shelf});
    nav->pushViewController(tabs, false);
    advance(0.5);
    shelf->refreshNavigationV();
    tapSegment(shelf->downloadBtn);
    auto list = std::dynamic_pointer_cast<VDownloadViewController>(shelf->downloadVC);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->view()->superview(), shelf->view());
    // The list may fill only after it is shown, so the test waits for its single entry instead of
    // reading it at once.
    EXPECT_TRUE(runUntil([&] { return list->downloadDataArr().size() == 1; }, 5));
    EXPECT_FALSE(list->isEditMode());
    tapRight();
    EXPECT_TRUE(list->isEditMode());
    tapRight();
    EXPECT_FALSE(list->isEditMode());
}

TEST_F(ShelfTabTest, OpeningAComicGoesToItsDetailPageAndClearsItsBadge) {
    shelve(kComicA, true, false);
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(4, kComicA));
    openShelf();
    // The count is seen as 4 first, so the 0 at the end comes from opening the comic.
    EXPECT_EQ(lists()->dataInfoArray.at(0)->updateCount, 4);
    lists()->delegate.lock()->collectionAndHistoryVC(*lists(), std::to_string(kComicA));
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["bigBookId"], std::to_string(kComicA));
    EXPECT_EQ(intValue(row(kComicA), "updatecount"), 0);
}

TEST_F(ShelfTabTest, AComicWithACircleOpensTheCircleInsteadOfReading) {
    shelve(kOneStationComic, true, false);
    // The comic has a reading position, so the circle is what keeps the reader from opening.
    markRead(kOneStationComic, kOneStationBook, 3);
    setCircle(kOneStationComic, 5);
    openShelf();
    continueReading(kOneStationComic);
    // What is recorded is the comic's id, not the circle's number 5.
    EXPECT_EQ(circles, std::vector<long long>{kOneStationComic});
    EXPECT_FALSE(topPlaceholder(ScreenKind::BookReader));
    bool logged = false;
    for (const auto& event : platform::AnalyticsSDK::recordedEvents())
        if (event.eventId == "circle_related" && event.label == "书架处进入") logged = true;
    EXPECT_TRUE(logged);
}

// Both cases store page 6 in the history, and the comic was last read in chapter 1. A history
// entry for chapter 1 matches and gives page 6; one for chapter 2 does not, so the reader starts
// at page 1.
TEST_F(ShelfTabTest, ContinueReadingOpensTheReaderAtTheHistoryPageOnlyForTheSameChapter) {
    struct Case {
        long long historyChapter;
        long long expectedPage;
    } cases[] = {{1, 6}, {2, 1}};
    for (const auto& c : cases) {
        // The reading position is set afresh each round, so that the history's chapter is what
        // differs between the cases.
        readable(6);
        BookPart historyPart;
        historyPart.part_id = std::to_string(kOneStationBook * 1000 + c.historyChapter);
        historyPart.partnumber = c.historyChapter;
        ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kOneStationBook, historyPart, 6));
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(2, kOneStationComic));
        openShelf();
        continueReading(kOneStationComic);
        auto reader = topPlaceholder(ScreenKind::BookReader);
        ASSERT_TRUE(reader) << c.historyChapter;
        EXPECT_EQ(reader->params()["pageNum"], c.expectedPage) << c.historyChapter;
        EXPECT_EQ(reader->params()["bookId"], std::to_string(kOneStationBook));
        EXPECT_EQ(reader->params()["isLocal"], false);
        // The latest chapter's name the row showed is not handed on to be written back over the
        // stored one (which the update check may have changed since the list was drawn).
        EXPECT_TRUE(reader->params()["lastUpdatePartName"].is_null());
        EXPECT_EQ(intValue(row(kOneStationComic), "updatecount"), 0);
        // Back to the root, so that the next case opens a new shelf and finds no reader left on
        // top from this one.
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(ShelfTabTest, OnMobileDataWithWifiOnlyTheShelfAsksFirst) {
    readable(2);
    setNetwork(true, 2);
    openShelf();
    continueReading(kOneStationComic);
    EXPECT_EQ(alertMessage(), "当前为非WiFi网络，续读将消耗流量。是否续读？");
    answer(0);
    advance(0.5);
    EXPECT_FALSE(topPlaceholder(ScreenKind::BookReader));
    // Declining is not remembered as a choice: the second try asks again, and button 1 goes on to
    // the reader.
    continueReading(kOneStationComic);
    answer(1);
    advance(0.5);
    EXPECT_TRUE(topPlaceholder(ScreenKind::BookReader));
}

TEST_F(ShelfTabTest, OfflineOnlyADownloadedChapterOpens) {
    readable(2);
    setNetwork(false, 0);
    openShelf();
    continueReading(kOneStationComic);
    EXPECT_FALSE(topPlaceholder(ScreenKind::BookReader));
    EXPECT_TRUE(showsText(shelf->view(), "网络错误,请稍后再试"));

    // Marked while the shelf stays open: the download state is looked up when reading continues,
    // not when the shelf was drawn.
    markDownloaded(kOneStationBook, kOneStationBook * 1000 + 1);
    continueReading(kOneStationComic);
    auto reader = topPlaceholder(ScreenKind::BookReader);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->params()["isLocal"], true);
}

TEST_F(ShelfTabTest, AComicNeverReadContinuesNowhere) {
    shelve(kOneStationComic, true, false);
    // Without this the circle would open instead, and the test would not reach the case of a comic
    // with no reading position.
    setCircle(kOneStationComic, 0);
    openShelf();
    continueReading(kOneStationComic);
    EXPECT_FALSE(topPlaceholder(ScreenKind::BookReader));
    EXPECT_FALSE(ui::AlertView::topAlert());
}

}  // namespace
}  // namespace shelftest

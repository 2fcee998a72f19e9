// The shelf's history and collection lists: order, layouts, the empty shelf, and removal with what
// the server and the push service are told.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/store/DB.h"
#include "core/store/ReadHistoryWriter.h"

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "library/shelf/SpecialDetailCell.h"
#include "library/shelf/SpecialDetailCellItem.h"
#include "tests/shelf/ShelfFixture.h"
#include "tests/support/RefusingPort.h"

namespace shelftest {
namespace {

// Signed in and with an empty advertisement list, so that the lists hold just the comics a test
// shelves, and shownIds can be compared with an exact list of ids.
class ShelfListsTest : public ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        signIn(7001);
        // No advertisements here: the shelf's group answers an empty list.
        scriptInfo("/comic/getproad", Value{{"adlistjson", "[]"}});
    }

    // Filters the push SDK's recorded calls down to the topics dropped, in call order and with
    // duplicates kept, so comparing the whole list also catches a topic dropped twice.
    static std::vector<std::string> unsubscribed() {
        std::vector<std::string> topics;
        for (const auto& call : platform::PushSDK::recordedCalls())
            if (call.selector == "unsubscribe") topics.push_back(call.argument);
        return topics;
    }
    // The book of the comic's first station, index 0. Removal records and push topics carry a
    // station book's id, not the comic's.
    static long long stationOf(long long id) { return stationBook(id, 0); }
};

// Each shelve call moves the clock on by 2, so A is oldest and C newest. The collection then reads
// B, A and the history C, A, with A in both.
TEST_F(ShelfListsTest, TheShelfOpensOnTheCollectionNewestFirstAndAComicInBothListsShowsInBoth) {
    shelve(kComicA, true, true);
    shelve(kComicB, true, false);
    shelve(kComicC, false, true);
    openShelf();
    EXPECT_EQ(shelf->selectedStatus, VBookShelfVC::kStatusCollection);
    EXPECT_TRUE(shelf->collectBtn->isSelected());
    EXPECT_EQ(shownIds(), (std::vector<long long>{kComicB, kComicA}));
    tapSegment(shelf->histroyBtn);
    EXPECT_EQ(shownIds(), (std::vector<long long>{kComicC, kComicA}));
}

// A comic's row as an earlier build left it, "(null)" where it had no text: the history line names
// the chapter read by its own name and says the latest chapter was not had, never "(null)".
TEST_F(ShelfListsTest, TheNullAnEarlierBuildStoredShowsNowhereInTheHistory) {
    // In the history alone, so that the row looked at below is this comic's.
    shelve(kComicA, false, true);
    // Stores the name 第1话 with the read-part record, in the read history and in the comic's row.
    // The update below spoils the comic's row alone, which leaves the chapter's own name to be
    // found elsewhere.
    markRead(kComicA, stationOf(kComicA), 3);
    // The five letters and brackets are stored as text, not as an SQL NULL, so a check for NULL
    // would let them through to the label.
    ASSERT_TRUE(DB::instance().executeUpdate(
        "update bigbook_info set readpart_name='(null)', update_part_name='(null)' where bigbook_id=?", {kComicA}));
    openShelf();
    tapSegment(shelf->histroyBtn);
    auto cell = cellAt<HistoryCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->readTitleLabel->text(), "看到：第1话");
    EXPECT_EQ(cell->updataLabel->text(), HistoryCell::kNoLatestChapter);
}

// Calls viewWillAppear directly to stand for a return to the shelf, after the database has changed
// behind a list that is already loaded.
TEST_F(ShelfListsTest, EveryAppearanceReloadsBothListsAndEndsEditMode) {
    shelve(kComicA, true, false);
    openShelf();
    tapRight();
    ASSERT_TRUE(shelf->isEditMode);
    // Collected and read elsewhere while the shelf was hidden.
    shelve(kComicB, true, true);
    // The list still holds the items loaded at opening; a write to the database doesn't reach it
    // until the reload.
    EXPECT_EQ(shownIds(), std::vector<long long>{kComicA});
    shelf->viewWillAppear(false);
    settle();
    EXPECT_FALSE(shelf->isEditMode);
    EXPECT_FALSE(shelf->rightBtn->isSelected());
    EXPECT_EQ(shownIds(), (std::vector<long long>{kComicB, kComicA}));
    // Read from the array, since the collection is the segment on show. B is the one comic with a
    // history.
    EXPECT_EQ(lists()->historyArray.size(), 1u);
}

// Four comics take four rows in the list layout. The cover grid holds three to a row, so they take
// two there, the second with one cover.
TEST_F(ShelfListsTest, RowsAndHeightsFollowTheLayoutAndTheScreen) {
    for (long long id : {kComicA, kComicB, kComicC}) shelve(id, true, false);
    shelve(10006, true, false);
    struct Case {
        bool cover;
        double screenHeight;
        int rows;
        // Expected height of row 0. For covers on the 667 screen it follows the width: (375 - 50)
        // / 3 * 1.3 + 25, about 165.8; on the 568 screen it is a flat 140.
        double height;
    } cases[] = {
        {false, 667, 4, 125},
        {false, 568, 4, 115},
        {true, 667, 2, (375.0 - 50) / 3 * 1.3 + 25},
        {true, 568, 2, 140},
    };
    openShelf();
    for (const auto& c : cases) {
        // The screen and the layout setting both change before the reload, so that the rows and
        // heights read after it belong to this case and not to the one before.
        platform::Screen::setBounds(375, c.screenHeight);
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, c.cover));
        lists()->tableViewReload();
        EXPECT_EQ(rows(), c.rows) << c.cover << " " << c.screenHeight;
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).size.height, c.height)
            << c.cover << " " << c.screenHeight;
        if (c.cover) EXPECT_TRUE(cellAt<BookShelfStyleCell>(0));
        else EXPECT_TRUE(cellAt<HistoryCell>(0));
    }
}

// The collection scrolled to its end, then the shorter cover grid or the history: the list moves
// back within its content and shows rows, instead of an empty screen below them.
TEST_F(ShelfListsTest, AfterScrollingTheCollectionTheCoverGridAndTheHistoryShowTheirRows) {
    // Eleven comics in the collection, of which the first three are in the history too. The
    // history is thus much shorter than the collection the list was scrolled through.
    for (long long id = 10001; id <= 10011; ++id) shelve(id, true, id <= 10003);
    openShelf();
    // Scrolls to the end and checks that this is more than 500 down. With a smaller offset the
    // shorter lists might still have rows there, and the checks below would prove little.
    auto scrollToEnd = [this] {
        table().setContentOffset(table().maximumContentOffset());
        window->layoutIfNeeded();
        ASSERT_GT(table().contentOffset().y, 500);
    };
    // The rows on show lie within the list's bounds, and the offset within the content.
    // The rows on show, each within the list's bounds, with the offset within the content.
    auto rowsOnShow = [this](const char* what) {
        // Layout has to run before the cells are looked at, as the visible rows depend on the
        // offset and content size it leaves.
        window->layoutIfNeeded();
        EXPECT_LE(table().contentOffset().y, table().maximumContentOffset().y) << what;
        for (const auto& cell : table().visibleCells())
            EXPECT_TRUE(cell->frame().intersects(table().bounds())) << what;
        std::vector<int> shown;
        for (const auto& path : table().indexPathsForVisibleRows()) shown.push_back(path.row);
        return shown;
    };
    scrollToEnd();
    // Outside edit mode the left button switches between the list and the cover grid. In edit mode
    // the same button asks to remove everything.
    tapLeft();
    ASSERT_TRUE(Tool::isBookShelfModeCover());
    // Eleven covers at three to a row: 3 + 3 + 3 + 2.
    ASSERT_EQ(rows(), 4);
    const auto grid = rowsOnShow("the cover grid");
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.back(), 3);  // at the grid's end, where the list was
    EXPECT_TRUE(cellAt<BookShelfStyleCell>(3));

    tapLeft();
    ASSERT_FALSE(Tool::isBookShelfModeCover());
    // Scrolled down again, because the change of segment has to start from an offset that the
    // three history rows can't fill.
    scrollToEnd();
    tapSegment(shelf->histroyBtn);
    ASSERT_EQ(rows(), 3);
    // The history starts from its top, unlike the grid above, which stays at its end.
    EXPECT_DOUBLE_EQ(table().contentOffset().y, table().minimumContentOffset().y);
    EXPECT_EQ(rowsOnShow("the history"), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(cellAt<HistoryCell>(0));
}

TEST_F(ShelfListsTest, AnEmptySegmentShowsTheHeaderAndOneBlankRowUntilTheRecommendationsArrive) {
    // Seven recommendations fill three rows of tiles as 3 + 3 + 1, which leaves the last row with
    // one tile shown and the next hidden.
    Value top = Value::array();
    for (int i = 0; i < 7; ++i)
        top.push_back(Value{{"bigbook_id", 10001 + i}, {"bigbook_name", "推荐" + std::to_string(i)}, {"coverurl", ""}});
    // The answers are late, so the blank row can be seen, even on a loaded machine.
    server.script().setFaults("/comic/gltj_v2", {.delaySeconds = 5});
    scriptInfo("/comic/gltj_v2", Value{{"topBigBooks", top}});
    openShelf();
    // Before the answer arrives there is a header and a single row, and both bar buttons are
    // hidden, as the shelf has no comics to edit or lay out.
    EXPECT_EQ(table().tableHeaderView(), lists()->headerView);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(shelf->rightBtn->isHidden());
    EXPECT_TRUE(shelf->leftBtn->isHidden());
    // The wait is far longer than the 5 second delay, so a slow machine doesn't fail the test.
    ASSERT_TRUE(runUntil([&] { return lists()->recommendArr.size() == 7; }, 60));
    EXPECT_EQ(rows(), 3);
    auto last = cellAt<SpecialDetailCell>(2);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->tile(0)->isHidden());
    EXPECT_TRUE(last->tile(1)->isHidden());
    // Once they are in, they are not asked for again.
    settle(2.0);
    // Counted after the pause, so that a request still on its way isn't taken for a new one. The
    // later comparison is with this count, not with a fixed number.
    const int asked = requests("/comic/gltj_v2");
    tapSegment(shelf->histroyBtn);
    shelf->viewWillAppear(false);
    settle();
    EXPECT_EQ(requests("/comic/gltj_v2"), asked);
}

TEST_F(ShelfListsTest, AFailedRecommendationRequestShowsTheNetworkMessage) {
    scriptFailure("/comic/gltj_v2");
    openShelf();
    ASSERT_TRUE(waitForRequests("/comic/gltj_v2", 1));
    EXPECT_TRUE(runUntil([&] { return showsText(shelf->view(), "网络错误,请稍后再试"); }, 5));
}

// The comic was never read and is in no other list, so this is the plainest removal: default
// values in the record, and no row left afterwards.
TEST_F(ShelfListsTest, RemovingFromTheCollectionSendsOneRemovalRecordAndDropsThePushTopic) {
    shelve(kComicA, true, false);
    const long long book = stationOf(kComicA);
    openShelf();
    // Asks first and removes nothing yet. Button 1 of the alert confirms and button 0 cancels.
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
    // The name is read from the item while it is still listed; after the confirmation the array is
    // empty.
    EXPECT_EQ(alertMessage(), "您确定要把《" + lists()->dataInfoArray.at(0)->bigbookName + "》从收藏中移除吗？");
    answer(1);
    ASSERT_TRUE(waitForRequests("/comic/bigbookcollectadd", 1));
    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].is_array());
    // The records are sent as an array even when there is one. Ids, type and page in it are
    // strings, not numbers.
    ASSERT_EQ(sent[0].size(), 1u);
    const auto& entry = sent[0][0];
    EXPECT_EQ(entry["bigbookid"], std::to_string(kComicA));
    EXPECT_EQ(entry["type"], "1");
    // With no chapter read, the chapter and the page are both sent as "0" rather than left out.
    EXPECT_EQ(entry["partid"], "0");
    EXPECT_EQ(entry["pageindex"], "0");
    EXPECT_EQ(entry["bookid"], std::to_string(book));
    EXPECT_EQ(unsubscribed(), std::vector<std::string>{std::to_string(book)});
    // Neither flag is left: the comic's rows are gone.
    EXPECT_TRUE(row(kComicA).is_null());
    EXPECT_TRUE(lists()->dataInfoArray.empty());
}

TEST_F(ShelfListsTest, ARemovalRecordCarriesTheChapterAndPageReadLast) {
    shelve(kComicA, true, false);
    const long long book = stationOf(kComicA);
    // Page 7 of chapter 3, so the chapter id is book * 1000 + 3. Both differ from the "0" sent for
    // an unread comic.
    markRead(kComicA, book, 7, 3);
    openShelf();
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
    answer(1);
    ASSERT_TRUE(waitForRequests("/comic/bigbookcollectadd", 1));
    const auto entry = syncRequests().at(0).at(0);
    EXPECT_EQ(entry["partid"], std::to_string(book * 1000 + 3));
    EXPECT_EQ(entry["pageindex"], "7");
    EXPECT_EQ(entry["partname"], "第3话");
}

TEST_F(ShelfListsTest, CancellingASingleRemovalKeepsEverything) {
    shelve(kComicA, true, false);
    openShelf();
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
    answer(0);
    // Gives a request sent by mistake time to arrive; a count taken at once would be 0 either way.
    settle();
    EXPECT_EQ(requests("/comic/bigbookcollectadd"), 0);
    EXPECT_EQ(shownIds(), std::vector<long long>{kComicA});
    // An index beyond the items asks nothing.
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 5);
    EXPECT_FALSE(ui::AlertView::topAlert());
}

// Two removals in a row: the first takes away one of the comic's two lists and must leave its
// reading record, the second takes the last list and the record with it.
TEST_F(ShelfListsTest, HistoryRemovalOfACollectedComicKeepsItsRowsAndCollectionRemovalThenDeletesTheReadBooksHistory) {
    shelve(kThreeStationComic, true, true);
    // Read at the second station: its book's history is the one to go, not the first station's.
    const long long readBook = stationBook(kThreeStationComic, 1);
    const long long firstBook = stationBook(kThreeStationComic, 0);
    markRead(kThreeStationComic, readBook, 4);
    // A second history entry, under the first station's book, which has to survive both removals.
    // It shows that the deletion goes by the book last read and not by the comic as a whole.
    BookPart other;
    other.part_id = "1";
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(firstBook, other, 2));
    openShelf();
    tapSegment(shelf->histroyBtn);
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
    EXPECT_NE(alertMessage().find("从历史中移除"), std::string::npos);
    answer(1);
    settle();
    // Leaving the history is not reported to the server; the removal records are for the
    // collection.
    EXPECT_EQ(requests("/comic/bigbookcollectadd"), 0);
    // The flag is cleared but the row remains, because the comic is still collected.
    EXPECT_EQ(intValue(row(kThreeStationComic), "ishistory"), 0);
    EXPECT_TRUE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kThreeStationComic));

    tapSegment(shelf->collectBtn);
    lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
    answer(1);
    settle();
    EXPECT_TRUE(row(kThreeStationComic).is_null());
    EXPECT_FALSE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kThreeStationComic));
    EXPECT_FALSE(DBOperator_read_history::isReadHistoryExistWithBookId(readBook));
    EXPECT_TRUE(DBOperator_read_history::isReadHistoryExistWithBookId(firstBook));
    // The topic dropped is that of the book last read, at the second station, while an unread
    // comic falls back to its first station's book.
    EXPECT_EQ(unsubscribed(), std::vector<std::string>{std::to_string(readBook)});
}

// A comic removed from its only list takes its reading record with it, which 继续阅读 and the chapter
// grid's read marks read: a record that can't be deleted (as on a disk with no room) keeps the comic
// listed and read, and tells the server nothing.
TEST_F(ShelfListsTest, ARemovalWhoseReadingRecordCantGoChangesNothing) {
    // The comic is put in one list alone, the history or the collection, so that removing it there
    // would have to delete its reading record.
    struct Case {
        const char* list;
        bool collected;
    };
    for (const Case& c : {Case{"history", false}, Case{"collection", true}}) {
        SCOPED_TRACE(c.list);
        shelve(kComicA, c.collected, !c.collected);
        const long long readBook = stationBook(kComicA, 0);
        markRead(kComicA, readBook, 4);
        {
            // A second connection to the same file adds a trigger that makes deletes from
            // read_history fail. The block closes this connection before the shelf opens.
            SQLite::Database other(DB::databasePath(), SQLite::OPEN_READWRITE);
            other.exec("create trigger keep_history before delete on read_history begin select raise(abort, 'kept'); end");
        }
        openShelf();
        if (!c.collected) tapSegment(shelf->histroyBtn);
        lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
        answer(1);
        settle();
        // The flag, both reading records, the listed row, the server and the push topics are all
        // checked, since a removal that stopped halfway could leave just some of them untouched.
        EXPECT_EQ(intValue(row(kComicA), c.collected ? "iscollected" : "ishistory"), 1);
        EXPECT_TRUE(DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComicA));
        EXPECT_TRUE(DBOperator_read_history::isReadHistoryExistWithBookId(readBook));
        EXPECT_EQ(shownIds(), std::vector<long long>{kComicA});
        EXPECT_EQ(requests("/comic/bigbookcollectadd"), 0);
        EXPECT_TRUE(unsubscribed().empty());
        {
            // The trigger has to go before the next case, which sets it up again under the same
            // name.
            SQLite::Database other(DB::databasePath(), SQLite::OPEN_READWRITE);
            other.exec("drop trigger keep_history");
        }
        ASSERT_TRUE(DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(kComicA));
    }
}

// A reading position still waiting in the chapter read's writer when its comic is removed from the
// shelf: a removal that deletes the comic's reading record also drops the position, which would
// otherwise bring the record back once the writer gets to it; a comic that stays in the other list
// keeps it. The removal is confirmed while the database is held, so that the writer can write
// nothing before it.
TEST_F(ShelfListsTest, APositionWaitingInTheWriterNeitherOutlivesNorLosesToARemoval) {
    // The first three fields say where the comic is and the fourth which list it is removed from;
    // recordsStay is the outcome expected, true when another list still holds it.
    struct Case {
        const char* list;
        bool collected;
        bool history;
        bool fromHistory;
        bool recordsStay;
    };
    for (const Case& c : {Case{"history", false, true, true, false}, Case{"collection", true, false, false, false},
                          Case{"history of a collected comic", true, true, true, true}}) {
        SCOPED_TRACE(c.list);
        shelve(kComicA, c.collected, c.history);
        const long long readBook = stationBook(kComicA, 0);
        // Chapter 1, page 4 is already stored, while chapter 2, page 7 will wait in the writer.
        // The differing values show which of the two the database ends up with.
        markRead(kComicA, readBook, 4);
        BookPart later;
        later.part_id = std::to_string(readBook * 1000 + 2);
        later.partName = "第2话";
        later.partnumber = 2;
        // Nine pages are cached for the later chapter, so that page 7 lies within it.
        Value pages = Value::array();
        for (int p = 1; p <= 9; ++p) pages.push_back(Value{{"imgurl", testsupport::unreachableAddress(std::to_string(p) + ".jpg")}});
        ComicCacheManager::cacheBookPartImageUrls(pages, std::to_string(readBook), *later.part_id);
        openShelf();
        if (c.fromHistory) tapSegment(shelf->histroyBtn);
        // The question is raised before the transaction, so that queuing the position and
        // confirming the removal are all that happens inside it.
        lists()->deleteBookWithItem(lists()->dataInfoArray.at(0), 0);
        ASSERT_TRUE(DB::instance().inTransaction([&] {
            ReadHistoryWriter::shared().write(ReadPosition{readBook, kComicA, later, 7});
            answer(1);
            return true;
        }));
        // The writer must be through with its queue before the records are read; otherwise a
        // position that comes back late would go unnoticed.
        ReadHistoryWriter::shared().drain();
        settle();
        const auto record = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(kComicA);
        const auto history = DBOperator_read_history::getRecentReadHistoryWithBookID(readBook);
        if (c.recordsStay) {
            ASSERT_TRUE(record);
            // The waiting position was written after the removal: chapter 2 and page 7 have
            // replaced chapter 1 and page 4, and the comic's row names the new chapter too.
            EXPECT_EQ((*record)["part_id"], readBook * 1000 + 2);
            ASSERT_TRUE(history);
            EXPECT_EQ((*history)["page_number"], "7");
            EXPECT_EQ(strValue(row(kComicA), "readpart_name"), "第2话");
        } else {
            EXPECT_FALSE(record);
            EXPECT_FALSE(history);
            EXPECT_TRUE(row(kComicA).is_null());
        }
        // Clears the comic for the next case. In the cases where the removal already deleted these
        // rows, the calls still have to report success.
        ASSERT_TRUE(DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(kComicA));
        ASSERT_TRUE(DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(kComicA));
        ASSERT_TRUE(DBOperator_read_history::deleteReadHistoryByBookID(readBook));
    }
}

// A is in the collection alone and B is in both lists, so the test shows what becomes of a row
// with no flag left and of one that keeps its history flag.
TEST_F(ShelfListsTest, RemovingEverythingFromTheCollectionSendsOneRequestAndKeepsTheRowsUncollected) {
    shelve(kComicA, true, false);
    shelve(kComicB, true, true);
    openShelf();
    tapRight();  // edit mode
    EXPECT_TRUE(shelf->isEditMode);
    EXPECT_EQ(shelf->leftBtn->imageForState(ui::ControlStates::Normal).name(), "book_shelf_all_delete");
    tapLeft();
    EXPECT_EQ(alertMessage(), "您确定要移除所有漫画吗？");
    // The items are marked as soon as the question is asked, before any answer.
    for (const auto& item : lists()->dataInfoArray) EXPECT_TRUE(item->checked);
    answer(1);
    ASSERT_TRUE(waitForRequests("/comic/bigbookcollectadd", 1));
    // Waiting for one request would also succeed if two were sent, so time is left for a second
    // before they are counted.
    settle();
    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 2u);
    for (const auto& entry : sent[0]) {
        EXPECT_EQ(entry["type"], "1");
        EXPECT_EQ(entry["partid"], "0");
        EXPECT_EQ(entry["pageindex"], "0");
    }
    EXPECT_EQ(unsubscribed().size(), 2u);
    // A is in no list now, yet its row is kept with the flag at 0. Removing a single comic deletes
    // such a row instead.
    EXPECT_EQ(intValue(row(kComicA), "iscollected"), 0);
    EXPECT_EQ(intValue(row(kComicB), "iscollected"), 0);
    EXPECT_EQ(intValue(row(kComicB), "ishistory"), 1);
    EXPECT_FALSE(shelf->isEditMode);
    EXPECT_TRUE(lists()->dataInfoArray.empty());
}

TEST_F(ShelfListsTest, SelectingEveryItemAndConfirmingRemovesEverything) {
    shelve(kComicA, true, false);
    shelve(kComicB, true, false);
    openShelf();
    tapRight();
    // Marks and selects the items by hand, as taps on them would. The loop runs over a copy of the
    // array, but the items are shared pointers, so the marks reach the items shown.
    for (const auto& item : std::vector(lists()->dataInfoArray)) {
        item->checked = true;
        lists()->selectDeleteArray.push_back(item);
    }
    // With something selected, the right button asks about the removal instead of leaving edit
    // mode.
    tapRight();
    EXPECT_EQ(alertMessage(), "您确定要移除这2部书吗？");
    answer(1);
    ASSERT_TRUE(waitForRequests("/comic/bigbookcollectadd", 1));
    settle();
    const auto sent = syncRequests();
    // A selection that covers the whole list goes out as one request with two records, not as one
    // request for each comic.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 2u);
    // Rows stay, uncollected, as after removing everything.
    EXPECT_FALSE(row(kComicA).is_null());
    EXPECT_TRUE(lists()->selectDeleteArray.empty());
}

TEST_F(ShelfListsTest, RemovingSomeSelectedComicsRemovesEachAndLeavesTheRest) {
    shelve(kComicA, true, false);
    shelve(kComicB, true, false);
    shelve(kComicC, true, false);
    openShelf();
    tapRight();
    // The list is newest first, C, B, A, so positions 0 and 2 pick C and A, and B is the one to
    // stay.
    for (std::size_t i : {0u, 2u}) lists()->selectDeleteArray.push_back(lists()->dataInfoArray.at(i));
    tapRight();
    EXPECT_EQ(alertMessage(), "您确定要移除这2部书吗？");
    answer(1);
    // Part of the list is removed comic by comic, so two selected comics make two requests, unlike
    // a selection of everything.
    ASSERT_TRUE(waitForRequests("/comic/bigbookcollectadd", 2));
    settle();
    EXPECT_EQ(shownIds(), std::vector<long long>{kComicB});
    EXPECT_EQ(syncRequests().size(), 2u);
    EXPECT_TRUE(lists()->selectDeleteArray.empty());
}

// The cancelled question must leave neither the selection nor a mark behind, or the next tap on
// the right button would ask again instead of ending edit mode.
TEST_F(ShelfListsTest, CancellingAMultipleRemovalClearsTheSelectionAndTheMarks) {
    shelve(kComicA, true, false);
    shelve(kComicB, true, false);
    openShelf();
    tapRight();
    auto item = lists()->dataInfoArray.at(0);
    item->checked = true;
    lists()->selectDeleteArray.push_back(item);
    tapRight();
    answer(0);
    EXPECT_TRUE(lists()->selectDeleteArray.empty());
    for (const auto& shown : lists()->dataInfoArray) EXPECT_FALSE(shown->checked);
    EXPECT_EQ(shownIds().size(), 2u);
    // With nothing selected the right button leaves edit mode.
    tapRight();
    EXPECT_FALSE(shelf->isEditMode);
    EXPECT_FALSE(ui::AlertView::topAlert());
}

TEST_F(ShelfListsTest, RowTapsOpenComicsOnlyInTheListLayoutOutsideEditMode) {
    shelve(kComicA, true, false);
    openShelf();
    const auto path = ui::IndexPath::forRow(0, 0);
    tapRight();
    lists()->tableViewDidSelectRowAtIndexPath(table(), path);
    EXPECT_EQ(stackSize(), 2u);  // the tab bar screen only
    // Nothing is selected, so this tap just ends edit mode and the cover layout can be tested by
    // itself.
    tapRight();
    // The setting changes without a reload, so the tap has to go by the layout setting as it
    // stands at that moment.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, true));
    lists()->tableViewDidSelectRowAtIndexPath(table(), path);
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, false));
    lists()->tableViewDidSelectRowAtIndexPath(table(), path);
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["bigBookId"], std::to_string(kComicA));
}

TEST_F(ShelfListsTest, SwipeToDeleteIsOfferedOnlyInTheListLayoutOutsideEditMode) {
    shelve(kComicA, true, false);
    openShelf();
    const auto path = ui::IndexPath::forRow(0, 0);
    // The swipe gives the title of the delete button, or an empty optional where no deletion is
    // offered.
    EXPECT_EQ(table().swipeToDeleteRowAtIndexPath(path), std::optional<std::string>("删除"));
    // The delete button leads to the same question as the other removals; it doesn't remove the
    // row by itself.
    table().tapDeleteConfirmationButton();
    EXPECT_NE(alertMessage().find("从收藏中移除"), std::string::npos);
    // Cancelled, so that the row is still there for the swipes in edit mode and in the cover
    // layout.
    answer(0);
    tapRight();
    EXPECT_FALSE(table().swipeToDeleteRowAtIndexPath(path));
    tapRight();
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, true));
    lists()->tableViewReload();
    EXPECT_FALSE(table().swipeToDeleteRowAtIndexPath(path));
}

}  // namespace
}  // namespace shelftest

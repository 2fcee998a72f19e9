// The chapter list of the comic detail page: when chapters load, which station shows and where
// the choice is stored, the order switch, the tiles' marks, and what the reader is opened with.
#include <algorithm>
#include <array>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/ComicPartsView.h"
#include "catalogue/SourceStationView.h"
#include "catalogue/VDetailSourcesCell.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/ReadHistoryWriter.h"
#include "core/util/ValuePath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "tests/catalogue/DetailPageFixture.h"
#include "tests/support/ScreenRequests.h"
#include "tests/support/RefusingPort.h"

namespace cataloguetest {
namespace {

using platform::ui::AlertView;

// Drives the chapter list view through its setters and simulated taps, then checks the grid, the
// database rows, the cached lists and the screens pushed on the navigation stack. A test seeds a
// comic, builds a bare view with makeParts or a filled one with loadedParts, acts on it, and
// compares the result with storedList or the station records. The database and the cache are
// shared between the view and the test, so rows the view must see are written before it is built.
// Work that finishes later is waited for with settle, advance or runUntil before it is checked.
class ComicPartsViewTest : public DetailPageFixture {
protected:
    // The stored chapter list of a station book, in the server's order.
    static std::vector<BookPart> storedList(long long bookId) {
        // A book with no cached list gives an empty vector, not a failure. Tests that compare
        // sizes therefore need their own check that the list isn't empty, or two empty lists would
        // count as a match.
        auto info = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(bookId));
        return info ? BookPart::bookPartArrayWithArray((*info)["bookPartList"]) : std::vector<BookPart>{};
    }
    // Returns void because the ASSERT macros need it. A failed insert ends only this helper, and
    // the calling test runs on. The chapter id must be numeric, since std::stoll throws on
    // anything else.
    static void addDownloadRow(long long bookId, const std::string& partId, long long status) {
        ASSERT_TRUE(DB::instance().executeUpdate(
            "INSERT INTO part_download_table (book_id, part_id, status) VALUES (?, ?, ?)",
            {SqlValue(bookId), SqlValue(std::stoll(partId)), SqlValue(status)}));
    }
    // Gives JSON null when the top screen isn't the reader, which callers test with is_null. The
    // fallback is static because a reference is returned. Read the values before popping the
    // reader, because they are the parameters of the screen then on top.
    const Value& readerParams() {
        static const Value none;
        auto reader = topPlaceholder(ScreenKind::BookReader);
        return reader ? reader->params() : none;
    }
};

// Each of the three facts may come last, and only the last one may fill the grid. After any two of
// them the grid must be empty and the order switch hidden.
TEST_F(ComicPartsViewTest, ChaptersLoadOnlyOnceAppearedStationsAndComicAreAllKnownInAnyOrder) {
    seed(kThreeStationComic);
    const std::size_t expected = storedList(stationBook(kThreeStationComic, 0)).size();
    ASSERT_GT(expected, 0u);
    std::array<int, 3> order{0, 1, 2};
    // next_permutation visits all six orders only because the array starts sorted; it returns
    // false after 2, 1, 0 and ends the loop. Each round needs a new view, since a filled one would
    // fail the emptiness check.
    do {
        auto parts = makeParts();
        const std::array<std::function<void()>, 3> steps{
            [&] { parts->setIsSuperVCDidAppear(true); },
            [&] { parts->setBigBookId(std::to_string(kThreeStationComic)); },
            [&] { parts->setBigBookInfo(storedComic(kThreeStationComic)); },
        };
        steps[order[0]]();
        steps[order[1]]();
        // The printed digits name the failing order: "20" means the comic was given first and the
        // appearance second.
        EXPECT_TRUE(parts->finalArray().empty()) << order[0] << order[1];
        EXPECT_TRUE(parts->sortButton()->isHidden());
        steps[order[2]]();
        EXPECT_EQ(parts->finalArray().size(), expected) << order[0] << order[1] << order[2];
        EXPECT_FALSE(parts->sortButton()->isHidden());
        EXPECT_EQ(parts->collectionView()->numberOfItemsInSection(0), static_cast<int>(expected));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ComicPartsViewTest, AGridAlreadyShownIsNotLoadedAgain) {
    seed(kThreeStationComic);
    auto parts = loadedParts(kThreeStationComic);
    ASSERT_FALSE(parts->finalArray().empty());
    settle();
    // Counting starts after settle, so requests left over from the first load can't be taken for a
    // reload.
    testsupport::ScreenRequests sent(server.script(), {"/comic_v2/partlistbybook_v3"});
    parts->setIsSuperVCDidAppear(true);
    parts->setBigBookInfo(storedComic(kThreeStationComic));  // another object of the same comic
    EXPECT_EQ(sent.settledCount(), 0);
}

TEST_F(ComicPartsViewTest, ChaptersFromTheServerArriveAfterTheListAppears) {
    seed(kOneStationComic);
    // Without the cached list the chapters can come only from the server, which makes the moment
    // of the request visible.
    EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartsListKey(std::to_string(kOneStationBook))));
    settle();
    testsupport::ScreenRequests sent(server.script(), {"/comic_v2/partlistbybook_v3"});
    auto parts = makeParts();
    parts->setBigBookId(std::to_string(kOneStationComic));
    parts->setBigBookInfo(storedComic(kOneStationComic));
    // The comic and its stations are known here but the page hasn't appeared, so no request may go
    // out yet. Appearing is the one step left, and it has to start the load.
    EXPECT_EQ(sent.settledCount(), 0);
    EXPECT_TRUE(parts->finalArray().empty());
    parts->setIsSuperVCDidAppear(true);
    EXPECT_TRUE(runUntil([&] { return !parts->finalArray().empty(); }, 10));
    // The cache entry was deleted at the start, so finding one here also shows that the server's
    // answer was stored. The view must carry the same version as that entry.
    EXPECT_EQ(parts->partVersion(), strValue(*ComicCacheManager::cachedBookPartsListInfoWithBookId(
                                                 std::to_string(kOneStationBook)),
                                             "partVersion", ""));
}

// A stored choice that names one of the comic's stations is kept; anything else falls back to the
// first station and is corrected in storage. So station2 gives index 2 and stays as it is, while 0
// and 424242 both give index 0 and are replaced by station0.
TEST_F(ComicPartsViewTest, TheChosenStationFollowsReadBookIdAndIsWrittenBackWhenItNamesNone) {
    seed(kThreeStationComic);
    const long long station0 = stationBook(kThreeStationComic, 0);
    const long long station2 = stationBook(kThreeStationComic, 2);
    struct Case {
        long long readBookId;
        long long expectedIndex;
        long long expectedStored;
    };
    for (const Case& c : {Case{0, 0, station0}, Case{station2, 2, station2}, Case{424242, 0, station0}}) {
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(c.readBookId, kThreeStationComic));
        // The test keeps this object because the view corrects read_bookid in the very object it
        // was given, as well as in the database row.
        auto comic = storedComic(kThreeStationComic);
        auto parts = makeParts();
        parts->setBigBookInfo(comic);
        parts->setBigBookId(std::to_string(kThreeStationComic));
        EXPECT_EQ(parts->currentSourceStationIndex(), c.expectedIndex) << c.readBookId;
        EXPECT_EQ(comic->read_bookid, c.expectedStored) << c.readBookId;
        EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(kThreeStationComic), c.expectedStored);
        // Without the comic, the stored choice decides.
        auto withoutComic = makeParts();
        // The first view has already corrected the row, so for 424242 this one reads station0 and
        // again arrives at index 0.
        withoutComic->setBigBookId(std::to_string(kThreeStationComic));
        EXPECT_EQ(withoutComic->currentSourceStationIndex(), c.expectedIndex) << c.readBookId;
    }
}

TEST_F(ComicPartsViewTest, ChangingTheStationShowsItsChaptersAndStoresTheChoice) {
    seed(kThreeStationComic);
    auto parts = loadedParts(kThreeStationComic);
    EXPECT_FALSE(parts->sourceStationButton()->isHidden());
    const long long station1 = stationBook(kThreeStationComic, 1);
    SourceStationView picker;
    // The picker is passed only as the sender; the test calls the view's callback itself, without
    // showing a picker.
    parts->SourceStationView_changeToIndex(picker, 1);
    EXPECT_EQ(parts->currentSourceStationIndex(), 1);
    EXPECT_EQ(parts->lastSourceStationIndex(), 0);
    EXPECT_EQ(parts->bigBookInfo()->read_bookid, station1);
    EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(kThreeStationComic), station1);
    const auto expected = storedList(station1);
    ASSERT_EQ(parts->finalArray().size(), expected.size());
    EXPECT_EQ(parts->finalArray().front().part_id, expected.front().part_id);

    // The same station again changes nothing but the remembered previous index.
    settle();
    testsupport::ScreenRequests sent(server.script(), {"/comic_v2/partlistbybook_v3"});
    parts->SourceStationView_changeToIndex(picker, 1);
    EXPECT_EQ(sent.settledCount(), 0);
    EXPECT_EQ(parts->finalArray().size(), expected.size());
    // The previous index takes the value that was current when the call came in, so choosing 1
    // while on 1 moves it from 0 to 1.
    EXPECT_EQ(parts->lastSourceStationIndex(), 1);
}

// A station chosen when its row can't be written (the database takes no writes, as on a full
// disk): the page stays on the station stored, which the next opening shows too.
TEST_F(ComicPartsViewTest, AStationChoiceThatCannotBeStoredLeavesThePageOnTheStoredStation) {
    seed(kThreeStationComic);
    auto parts = loadedParts(kThreeStationComic);
    const long long station0 = stationBook(kThreeStationComic, 0);
    ASSERT_EQ(parts->currentSourceStationIndex(), 0);
    const auto shown = parts->finalArray().size();
    SourceStationView picker;
    // With query_only on, SQLite refuses writes on this connection while reads still work, so the
    // choice can be looked up but not saved. It has to be switched off again straight after the
    // call, or later writes on the connection would fail too.
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=1"));
    parts->SourceStationView_changeToIndex(picker, 1);
    ASSERT_TRUE(DB::instance().executeUpdate("pragma query_only=0"));
    EXPECT_EQ(parts->currentSourceStationIndex(), 0);
    // The comic in memory must agree with the row. If it named station 1 while the row kept
    // station 0, the page and its next opening would differ.
    EXPECT_EQ(parts->bigBookInfo()->read_bookid, station0);
    EXPECT_EQ(parts->finalArray().size(), shown);
    EXPECT_EQ(DBOperator_bigbook_info::queryReadBookIdWithBigBookId(kThreeStationComic), station0);
}

TEST_F(ComicPartsViewTest, AnAnswerForAStationNoLongerShownIsDropped) {
    // Station 0's list is not stored, so its answer comes late; station 1's is stored.
    seed(kThreeStationComic);
    const long long station0 = stationBook(kThreeStationComic, 0);
    EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartsListKey(std::to_string(station0))));
    // The hold must be in place before the view is built, because loading sends station 0's
    // request at once.
    detail->holdAction("partlistbybook_v3");
    auto parts = loadedParts(kThreeStationComic);
    EXPECT_TRUE(parts->finalArray().empty());
    SourceStationView picker;
    parts->SourceStationView_changeToIndex(picker, 1);
    const auto expected = storedList(stationBook(kThreeStationComic, 1));
    ASSERT_EQ(parts->finalArray().size(), expected.size());
    // Station 0's answer is let through only now, with station 1 on screen. If the view didn't
    // match an answer to the station shown, this would replace the grid's chapters.
    detail->releaseAll();
    settle(1.0);
    ASSERT_EQ(parts->finalArray().size(), expected.size());
    // Two stations may have lists of equal length, so the size alone wouldn't show a swap; the
    // first chapter's id does.
    EXPECT_EQ(parts->finalArray().front().part_id, expected.front().part_id);
}

TEST_F(ComicPartsViewTest, OneStationKeepsTheStationButtonHidden) {
    seed(kOneStationComic);
    auto parts = loadedParts(kOneStationComic);
    EXPECT_TRUE(parts->sourceStationButton()->isHidden());
    // A filled grid shows that loading is over, so the button is hidden because of the single
    // station and not because the page is still waiting.
    EXPECT_FALSE(parts->finalArray().empty());
}

TEST_F(ComicPartsViewTest, ThePickerListsTheStationsAndReportsTheChosenRow) {
    seed(kThreeStationComic);
    auto parts = loadedParts(kThreeStationComic);
    parts->sourceStationButtonTapped();
    std::shared_ptr<SourceStationView> picker;
    // The picker is added to the window and not to the chapter view, so it has to be looked for
    // among the window's subviews.
    for (const auto& v : window->subviews()) {
        if (auto p = std::dynamic_pointer_cast<SourceStationView>(v)) picker = p;
    }
    ASSERT_TRUE(picker);
    // Three rows of 65 and a further 35 make 230.
    EXPECT_DOUBLE_EQ(picker->contentView.lock()->height(), 65 * 3 + 35);
    EXPECT_TRUE(showsText(picker, "最近更新：" + stations(kThreeStationComic)[2]["updatemessage"].get<std::string>()));
    picker->rowTapped(2);
    // A tap on a row both closes the picker and passes the index on to the chapter view, which
    // changes station without any further call.
    EXPECT_FALSE(picker->superview());
    EXPECT_EQ(parts->currentSourceStationIndex(), 2);
}

// Each occurrence is replaced whatever its case, so "LUMBREL-lumbrel" changes in both halves. The
// text around it stays, and a name without the word comes back unchanged.
TEST(SourceStationViewNames, LumbrelBecomesPellivarInAnyCase) {
    EXPECT_EQ(SourceStationView::displayName("Lumbrel漫画"), "Pellivar漫画");
    EXPECT_EQ(SourceStationView::displayName("LUMBREL-lumbrel"), "Pellivar-Pellivar");
    EXPECT_EQ(SourceStationView::displayName("其他站"), "其他站");
    EXPECT_EQ(SourceStationView::displayName(""), "");
}

TEST_F(ComicPartsViewTest, ReversingTwiceRestoresTheServersOrderAndTitle) {
    seed(kOneStationComic);
    auto parts = loadedParts(kOneStationComic);
    const auto server = storedList(kOneStationBook);
    // With a single chapter the first and last would be the same, and the reversal checks below
    // would prove nothing.
    ASSERT_GT(server.size(), 1u);
    // The title names the order the next tap will give, not the one on screen: it offers the
    // reverse while the server's order shows, and the normal order once the list is reversed.
    EXPECT_EQ(parts->sortButton()->titleForState(platform::ui::ControlStates::Normal), "逆序");
    parts->sortButtonTapped();
    EXPECT_TRUE(parts->isSeriationOrder());
    EXPECT_EQ(parts->sortButton()->titleForState(platform::ui::ControlStates::Normal), "顺序");
    EXPECT_EQ(parts->finalArray().front().part_id, server.back().part_id);
    parts->sortButtonTapped();
    EXPECT_FALSE(parts->isSeriationOrder());
    EXPECT_EQ(parts->sortButton()->titleForState(platform::ui::ControlStates::Normal), "逆序");
    EXPECT_EQ(parts->finalArray().front().part_id, server.front().part_id);
}

TEST_F(ComicPartsViewTest, TilesShowDownloadRowsAndTheLastReadChapter) {
    seed(kOneStationComic);
    const auto server = storedList(kOneStationBook);
    addDownloadRow(kOneStationBook, *server[0].part_id, 1);
    // The two marks are put on different chapters, so each can be checked without the other:
    // chapter 0 has only a download row, chapter 1 only the reading history.
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kOneStationBook, server[1], 4));
    auto parts = loadedParts(kOneStationComic);
    // The grid needs a place in the window and a layout pass before it has cells to hand out.
    window->addSubview(parts);
    parts->collectionView()->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<VDetailSourcesCell>(parts->collectionView()->cellForItemAtIndexPath({0, 0}));
    auto second = std::dynamic_pointer_cast<VDetailSourcesCell>(parts->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status(), VDetailSourcesCell::kStatusDownloadRow);
    EXPECT_EQ(second->status(), VDetailSourcesCell::kStatusNoDownloadRow);
    EXPECT_EQ(first->caption.lock()->text(), server[0].partName.value_or(""));
    EXPECT_TRUE(first->readFlag.lock()->isHidden());
    EXPECT_FALSE(second->readFlag.lock()->isHidden());
    EXPECT_EQ(first->caption.lock()->textColor(), platform::Color::white());
    EXPECT_EQ(second->caption.lock()->textColor(), platform::Color::black());
}

TEST(VDetailSourcesCellStatus, OrangeForZeroThreeAndSix) {
    // The range goes past the orange values on both sides, so a test such as "status at most 6"
    // would fail at -1, 1 or 2.
    for (int status = -1; status <= 8; ++status) {
        EXPECT_EQ(VDetailSourcesCell::isOrangeStatus(status), status == 0 || status == 3 || status == 6) << status;
    }
}

TEST_F(ComicPartsViewTest, ATileTapOpensTheReaderWithTheStationsChapter) {
    seed(kThreeStationComic);
    auto parts = loadedParts(kThreeStationComic);
    const long long book = stationBook(kThreeStationComic, 0);
    // Copied before the tap, so the later checks don't depend on what the tap does to the view's
    // own list.
    const BookPart chapter = parts->finalArray()[1];
    parts->tapItemAtIndex(1);
    const Value& p = readerParams();
    ASSERT_FALSE(p.is_null());
    // JSON comparison minds the type: the reader gets bigBookId as a number but bookId as a
    // string. The download chooser gets both as numbers.
    EXPECT_EQ(p["bigBookId"], kThreeStationComic);
    EXPECT_EQ(p["bookId"], std::to_string(book));
    EXPECT_EQ(p["bookName"], storedComic(kThreeStationComic)->bigbook_name.value());
    EXPECT_EQ(p["bookPart"]["part_id"], chapter.part_id.value());
    EXPECT_EQ(p["pageNum"], 1);
    EXPECT_EQ(p["isLocal"], false);
    EXPECT_EQ(p["saveReadPart"], true);
    EXPECT_EQ(p["partVersion"], parts->partVersion());
    EXPECT_EQ(p["sourcePartUrl"], chapter.partUrl ? Value(*chapter.partUrl) : Value());
    // A tile tap passes the station's update message as it stands, whereas continuing to read puts
    // a status prefix before it.
    EXPECT_EQ(p["lastUpdatePartName"], stations(kThreeStationComic)[0]["updatemessage"]);
    // The comic joins the reading history and its push topic is the station book's.
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIdInHistoryIsExistWithBigBookID(kThreeStationComic));
    EXPECT_EQ(parts->lastReadBookId(), book);

    // The guard: a second tap waits until the page is about to appear again.
    const std::size_t depth = stackSize();
    // The first tap used up the guard, so this one must push nothing even after time has passed.
    // Setting the flag by hand then stands for the page coming back, and the same tap adds exactly
    // one screen.
    parts->tapItemAtIndex(0);
    advance(1.0);
    EXPECT_EQ(stackSize(), depth);
    parts->setFirstInReadVC(true);
    parts->tapItemAtIndex(0);
    advance(1.0);
    EXPECT_EQ(stackSize(), depth + 1);
}

TEST_F(ComicPartsViewTest, ATileTapOpensAtTheRememberedPageOnlyForTheHistorysChapter) {
    seed(kOneStationComic);
    const auto server = storedList(kOneStationBook);
    // History holds chapter 2 at page 7. Tapping tile 2 must therefore open page 7, while tile 0
    // must open page 1 and not borrow the 7.
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kOneStationBook, server[2], 7));
    auto parts = loadedParts(kOneStationComic);
    parts->tapItemAtIndex(2);
    EXPECT_EQ(readerParams()["pageNum"], 7);
    parts->setFirstInReadVC(true);
    parts->tapItemAtIndex(0);
    advance(1.0);
    EXPECT_EQ(readerParams()["pageNum"], 1);
    EXPECT_EQ(readerParams()["bookPart"]["part_id"], *server[0].part_id);
}

// The position a tile tap stores is the page the reader opens at: the remembered page for the
// history's chapter, page 1 for any other (never the remembered page of another chapter).
TEST_F(ComicPartsViewTest, ATileTapStoresThePageTheReaderOpensAt) {
    seed(kOneStationComic);
    const auto server = storedList(kOneStationBook);
    for (const auto index : {0, 2}) {
        const Value pages = Value::array({Value{{"imgurl", testsupport::unreachableAddress("1.jpg")}, {"pageid", "1"}}});
        ComicCacheManager::cacheBookPartImageUrls(pages, std::to_string(kOneStationBook), *server[index].part_id);
    }
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kOneStationBook, server[2], 7));
    auto parts = loadedParts(kOneStationComic);
    parts->tapItemAtIndex(0);
    // The position is written off the main thread, by the chapter read's writer.
    ReadHistoryWriter::shared().drain();
    auto stored = DBOperator_read_history::getRecentReadHistoryWithBookID(kOneStationBook);
    // The row started as chapter 2 at page 7, so both fields have to change for the checks below
    // to hold.
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["part_id"], *server[0].part_id);
    // The column is read back as text and the reader's parameter is a number, hence the
    // conversion. Comparing with the parameter ties the stored page to the opened one; the next
    // line pins both to 1.
    EXPECT_EQ((*stored)["page_number"], std::to_string(readerParams()["pageNum"].get<long long>()));
    EXPECT_EQ((*stored)["page_number"], "1");
}

TEST_F(ComicPartsViewTest, OpeningAChapterKeepsACollectMadeElsewhere) {
    seed(kOneStationComic);
    auto parts = loadedParts(kOneStationComic);
    // Collected on another screen after this page loaded its copy.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(kOneStationComic));
    // The page's copy is now out of date. Opening a chapter records the comic in the history, and
    // if that wrote the whole copy back it would wipe the collect flag just set in the database.
    ASSERT_FALSE(parts->bigBookInfo()->iscollected);
    parts->tapItemAtIndex(0);
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIdInHistoryIsExistWithBigBookID(kOneStationComic));
}

TEST_F(ComicPartsViewTest, StartReadingOpensTheOldestChapterAtPageOneInEitherOrder) {
    seed(kOneStationComic);
    // The server lists the newest chapter first.
    const auto server = storedList(kOneStationBook);
    ASSERT_GT(server.size(), 1u);
    // Makes sure the oldest chapter is last in the server's order. Otherwise taking the first
    // element of the list could pass as the right answer.
    ASSERT_GT(server.front().partnumber, server.back().partnumber);
    for (bool reversed : {false, true}) {
        auto parts = loadedParts(kOneStationComic);
        if (reversed) parts->sortButtonTapped();
        int completions = 0;
        parts->readComicHaveReadHistory(false, [&](bool ok) {
            EXPECT_TRUE(ok);
            ++completions;
        });
        // The callback has run by the time the call returns, and exactly once, so nothing has to
        // be waited for.
        EXPECT_EQ(completions, 1);
        const Value& p = readerParams();
        ASSERT_FALSE(p.is_null()) << reversed;
        // The comic's first chapter, whichever way the grid shows the list.
        EXPECT_EQ(p["bookPart"]["partnumber"], 1) << reversed;
        EXPECT_EQ(p["bookPart"]["name"], "第1话") << reversed;
        EXPECT_EQ(p["pageNum"], 1);
        EXPECT_EQ(p["saveReadPart"], true);
        EXPECT_EQ(p["bookId"], std::to_string(kOneStationBook));
        // Takes the reader away, so the next round can't read the parameters of this one.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(ComicPartsViewTest, StartReadingWithoutStationsShowsTheNoStationAlert) {
    auto parts = makeParts();
    parts->setBigBookId(std::to_string(kUnknownComic));
    settle();
    bool answered = false;
    parts->readComicHaveReadHistory(false, [&](bool ok) { answered = ok; });
    // The callback gets true although no reader opened: having no station counts as handled, with
    // the alert as its visible result. Since the flag starts false, this also shows that the
    // callback ran.
    EXPECT_TRUE(answered);
    auto alert = AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pellivar");
    EXPECT_EQ(alert->message(), ComicPartsView::kNoStationMessage);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "返回");
    EXPECT_EQ(stackSize(), 1u);
}

TEST_F(ComicPartsViewTest, StartReadingBeforeAnyChapterListOpensNothing) {
    seed(kOneStationComic);
    auto parts = makeParts();
    parts->setBigBookId(std::to_string(kOneStationComic));
    parts->setBigBookInfo(storedComic(kOneStationComic));  // not appeared: no chapters yet
    bool answered = false;
    parts->readComicHaveReadHistory(false, [&](bool ok) { answered = ok; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(stackSize(), 1u);
    // The station is known here and only its chapters are absent, so the no-station alert would be
    // wrong. The call ends quietly and still reports true.
    EXPECT_FALSE(AlertView::topAlert());
}

TEST_F(ComicPartsViewTest, ContinueReadingOpensTheLastReadChapterWithoutSavingIt) {
    seed(kThreeStationComic);
    const long long station2 = stationBook(kThreeStationComic, 2);
    const auto list = storedList(station2);
    // This record, and not the reading history, decides which station and chapter are continued:
    // chapter 3 of station 2 in each round below.
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(list[3], kThreeStationComic, station2));
    struct Case {
        const BookPart* historyChapter;
        long long expectedPage;
    };
    // The history supplies only the page, and only if it is for the same chapter. History on
    // chapter 3 gives page 9, history on chapter 0 gives page 1, and no history gives page 1.
    for (const Case& c : {Case{&list[3], 9}, Case{&list[0], 1}, Case{nullptr, 1}}) {
        // Clears the row of the round before, or the last case would still find a history.
        EXPECT_TRUE(DBOperator_read_history::deleteReadHistoryByBookID(station2));
        if (c.historyChapter) {
            ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(station2, *c.historyChapter, 9));
        }
        auto parts = loadedParts(kThreeStationComic);
        parts->readComicHaveReadHistory(true, {});
        const Value& p = readerParams();
        ASSERT_FALSE(p.is_null());
        EXPECT_EQ(p["bookId"], std::to_string(station2));
        EXPECT_EQ(p["bookPart"]["part_id"], *list[3].part_id);
        EXPECT_EQ(p["pageNum"], c.expectedPage);
        EXPECT_EQ(p["saveReadPart"], false);
        EXPECT_TRUE(p["sourcePartUrl"].is_null());
        const Value station = stations(kThreeStationComic)[2];
        // A progresstype other than zero gives the "recently updated" prefix and zero the
        // "finished" one, followed by a full-width colon and the update message.
        const std::string prefix = station["progresstype"].get<long long>() != 0 ? "最近更新" : "已完结";
        EXPECT_EQ(p["lastUpdatePartName"], prefix + "：" + station["updatemessage"].get<std::string>());
        // The version comes from the station's book record, with "1" when the record has none, and
        // not from the list on screen as with a tile tap.
        EXPECT_EQ(p["partVersion"], DBOperator_book_info::getPartVersionFromBookID(station2).value_or("1"));
        nav->popToRootViewControllerAnimated(false);
    }
}

// Which of the three ways into the reader asks before using mobile data.
TEST_F(ComicPartsViewTest, TheWifiOnlyAlertMatrix) {
    seed(kOneStationComic);
    const auto server = storedList(kOneStationBook);
    addDownloadRow(kOneStationBook, *server[0].part_id, 1);  // queued, not finished
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(server[1], kOneStationComic, kOneStationBook));
    enum class Way { TileWithDownloadRow, TileWithout, Start, Continue };
    struct Case {
        bool wifiOnly;
        int network;
        Way way;
        bool asks;
    };
    // The question appears only with the wifi-only setting on, network 2 or 3, and a tile without
    // a download row or a continued chapter. Start doesn't ask even on network 2, and networks 0
    // and 5 don't ask in the ways tried.
    const std::vector<Case> cases = {
        {true, 2, Way::TileWithout, true},          {true, 2, Way::TileWithDownloadRow, false},
        {true, 2, Way::Start, false},               {true, 2, Way::Continue, true},
        {true, 5, Way::TileWithout, false},         {true, 5, Way::Continue, false},
        {false, 2, Way::TileWithout, false},        {false, 2, Way::Continue, false},
        {true, 0, Way::TileWithout, false},         {true, 3, Way::Continue, true},
    };
    for (const Case& c : cases) {
        // An alert or reader left from the row before would be taken for this row's result, so
        // both are cleared before the view is built.
        AlertView::resetForTesting();
        nav->popToRootViewControllerAnimated(false);
        setNetwork(c.wifiOnly, c.network);
        auto parts = loadedParts(kOneStationComic);
        switch (c.way) {
            case Way::TileWithDownloadRow: parts->tapItemAtIndex(0); break;
            case Way::TileWithout: parts->tapItemAtIndex(1); break;
            case Way::Start: parts->readComicHaveReadHistory(false, {}); break;
            case Way::Continue: parts->readComicHaveReadHistory(true, {}); break;
        }
        const auto alert = AlertView::topAlert();
        const std::string label = std::to_string(c.wifiOnly) + "/" + std::to_string(c.network) + "/" +
                                  std::to_string(static_cast<int>(c.way));
        EXPECT_EQ(static_cast<bool>(alert), c.asks) << label;
        // One screen is the root alone and two is the root with the reader, so asking and opening
        // must exclude each other. A label of 1/2/1 means wifi-only on, network 2, tile without a
        // download row.
        EXPECT_EQ(stackSize(), c.asks ? 1u : 2u) << label;
        if (alert) {
            EXPECT_EQ(alert->title(), "Pellivar");
            EXPECT_EQ(alert->message(), ComicPartsView::kWifiAlertMessage);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
        }
    }
}

TEST_F(ComicPartsViewTest, TheTileAlertsCancelRearmsTheGuardAndItsConfirmOpens) {
    seed(kOneStationComic);
    setNetwork(true, 2);
    auto parts = loadedParts(kOneStationComic);
    parts->tapItemAtIndex(1);
    ASSERT_TRUE(AlertView::topAlert());
    // The tap uses up the guard even though only the alert has come up. Cancel must therefore give
    // it back, or no tile could be tapped again until the page reappears.
    EXPECT_FALSE(parts->isFirstInReadVC());
    AlertView::topAlert()->tapButtonAtIndex(0);
    advance(0.5);
    EXPECT_TRUE(parts->isFirstInReadVC());
    EXPECT_EQ(stackSize(), 1u);
    parts->tapItemAtIndex(1);
    AlertView::topAlert()->tapButtonAtIndex(1);
    advance(0.5);
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_EQ(readerParams()["bookPart"]["part_id"], *storedList(kOneStationBook)[1].part_id);
}

TEST_F(ComicPartsViewTest, DownloadOpensTheChooserOrReportsWhatIsMissing) {
    // Without stations: nothing to do, and no error.
    {
        auto parts = makeParts();
        parts->setBigBookId(std::to_string(kUnknownComic));
        settle();
        // An optional tells "not answered yet" from "answered false", which a plain bool could
        // not.
        std::optional<bool> result;
        parts->downloadComicBook([&](bool ok) { result = ok; });
        EXPECT_EQ(result, true);
        EXPECT_EQ(stackSize(), 1u);
    }
    seed(kOneStationComic);
    // Without the station's stored chapter list: the station's book record is asked for, and the
    // chooser opens with an empty list.
    {
        EXPECT_TRUE(CacheManager::deleteObjectForKey(ComicCacheManager::bookPartsListKey(std::to_string(kOneStationBook))));
        auto parts = makeParts();
        parts->setBigBookId(std::to_string(kOneStationComic));
        parts->setBigBookInfo(storedComic(kOneStationComic));
        // Taken before the call, so that only the one request made by the download step is
        // counted.
        const int asked = requests("/comic/comicsdetail");
        std::optional<bool> result;
        parts->downloadComicBook([&](bool ok) { result = ok; });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 10));
        EXPECT_TRUE(*result);
        EXPECT_EQ(requests("/comic/comicsdetail"), asked + 1);
        auto chooser = topPlaceholder(ScreenKind::DetailDownload);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->params()["bookPartList"], Value::array());
        EXPECT_EQ(chooser->params()["bookId"], kOneStationBook);
        nav->popToRootViewControllerAnimated(false);
        advance(1.0);
    }
    // The station's book record is neither stored nor served: failure, nothing opens.
    {
        // With the row gone and the server scripted to fail, the station's record can't be had
        // from either place, which is the one case here that reports false.
        ASSERT_TRUE(DB::instance().executeUpdate("delete from book_info where book_id=?", {SqlValue(kOneStationBook)}));
        scriptFailure("/comic/comicsdetail");
        auto parts = makeParts();
        parts->setBigBookId(std::to_string(kOneStationComic));
        parts->setBigBookInfo(storedComic(kOneStationComic));
        std::optional<bool> result;
        parts->downloadComicBook([&](bool ok) { result = ok; });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 10));
        EXPECT_FALSE(*result);
        EXPECT_EQ(stackSize(), 1u);
        // The scripted failure would otherwise still answer the requests of the successful case
        // below. Seeding again also brings back the deleted book row and chapter list.
        server.script().clearReply("/comic/comicsdetail");
    }
    seed(kOneStationComic);
    auto parts = loadedParts(kOneStationComic);
    std::optional<bool> result;
    parts->downloadComicBook([&](bool ok) { result = ok; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 10));
    EXPECT_TRUE(*result);
    auto chooser = topPlaceholder(ScreenKind::DetailDownload);
    ASSERT_TRUE(chooser);
    const Value& p = chooser->params();
    EXPECT_EQ(p["bigBookId"], kOneStationComic);
    EXPECT_EQ(p["bookId"], kOneStationBook);
    EXPECT_EQ(p["bookPartList"].size(), storedList(kOneStationBook).size());
    EXPECT_EQ(p["sourceName"], SourceStationView::displayName(stations(kOneStationComic)[0]["source_name"].get<std::string>()));
}

TEST_F(ComicPartsViewTest, ScrollingMovesTheStripAndAResetInsetKeepsTheContentInPlace) {
    seed(kOneStationComic);
    auto parts = loadedParts(kOneStationComic);
    parts->resetScrollViewTopInsetHeight(200);
    // The offset is the negative of the inset, which puts the content's top edge right below the
    // inset; moving the inset from 200 to 250 moves the offset from -200 to -250.
    EXPECT_DOUBLE_EQ(parts->collectionView()->contentInset().top, 200);
    EXPECT_DOUBLE_EQ(parts->collectionView()->contentOffset().y, -200);
    EXPECT_DOUBLE_EQ(parts->topButtonEmbededViewTopConstraint(), 200);
    parts->resetScrollViewTopInsetHeight(250);
    EXPECT_DOUBLE_EQ(parts->collectionView()->contentOffset().y, -250);
    parts->resetScrollViewOffsetY(-100);
    // The strip follows the content: its constraint is the negated offset, so scrolling to -100
    // brings it from 250 to 100 while the inset isn't touched by the test.
    EXPECT_DOUBLE_EQ(parts->topButtonEmbededViewTopConstraint(), 100);
}

}  // namespace
}  // namespace cataloguetest

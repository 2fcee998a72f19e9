// Station book ids above 2^31 − 1, served by the stand-in server: the detail page shows the station
// the comic names, stores the ids as they are and loads the station's chapters; continue reading
// opens the read station; the update check asks about it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/ComicDetailManager.h"
#include "catalogue/VUpdateComicInfoHelper.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "tests/catalogue/DetailPageFixture.h"

namespace cataloguetest {
namespace {

// The three stations of kThreeStationComic are 3000000011, 3000000012 and 3000000013.
constexpr long long kFirstLargeBookId = 3000000001LL;
// All three are above 2147483647, so a 32-bit signed integer anywhere on the way would spoil them:
// 3000000011 would wrap to -1294967285. They lie 10 to 12 above the first book id given to the
// catalogue.
constexpr long long kStation0 = 3000000011LL, kStation1 = 3000000012LL, kStation2 = 3000000013LL;

// Runs the detail page tests on a catalogue whose station ids start at kFirstLargeBookId. Both
// SetUp and open replace the fixture's versions.
class LargeStationIdTest : public DetailPageFixture {
protected:
    // The base set-up comes first because it prepares the server that the actions are installed
    // on. Both state and detail are then replaced, and detail is built from the new state, so what
    // the tests look up is what the server serves.
    void SetUp() override {
        DetailPageFixture::SetUp();
        apiserver::CatalogueShape shape;
        shape.firstBookId = kFirstLargeBookId;
        state = apiserver::installCatalogueActions(server, shape);
        detail = apiserver::installComicDetailActions(server, state);
    }

    // Hides the fixture's version and differs from it in leaving out the window layout; the tests
    // here read the page's data, not its frames.
    std::shared_ptr<ComicDetailHomeVC> open(long long id) {
        auto page = std::make_shared<ComicDetailHomeVC>();
        page->setBigBookId(std::to_string(id));
        nav->pushViewController(page, false);
        advance(0.5);
        return page;
    }
    // Reads the chapter list from the cache without sending a request. An uncached book gives an
    // empty list, so callers check that it is not empty before comparing; otherwise two empty
    // lists would match.
    static std::vector<BookPart> storedList(long long bookId) {
        auto info = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(bookId));
        return info ? BookPart::bookPartArrayWithArray((*info)["bookPartList"]) : std::vector<BookPart>{};
    }
    // Gives a null value when no reader is on top, so a test can check fields without a crash. Use
    // the result before popping the reader, since nothing here keeps that screen alive after the
    // call.
    const Value& readerParams() {
        static const Value none;
        auto reader = topPlaceholder(ScreenKind::BookReader);
        return reader ? reader->params() : none;
    }
};

TEST_F(LargeStationIdTest, TheServerServesTheLargeIds) {
    seed(kThreeStationComic);
    ASSERT_EQ(stations(kThreeStationComic).size(), 3u);
    EXPECT_EQ(stationBook(kThreeStationComic, 0), kStation0);
    EXPECT_EQ(stationBook(kThreeStationComic, 2), kStation2);
    EXPECT_FALSE(storedList(kStation1).empty());
}

TEST_F(LargeStationIdTest, TheDetailPageShowsTheStationTheComicNamesAndItsChapters) {
    seed(kThreeStationComic);
    struct Case {
        long long storedReadBookId;
        long long shownIndex;
        long long readBookIdAfter;
    };
    // A stored id that matches a station selects it. With 0, or with 3000000113, which belongs to
    // no station, the page falls back to station 0 and writes 3000000011 to the comic's row.
    const std::vector<Case> cases = {
        {kStation1, 1, kStation1},
        {kStation2, 2, kStation2},
        {0, 0, kStation0},               // none chosen yet: station 0, written back whole
        {kStation2 + 100, 0, kStation0},  // names no station
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedReadBookId);
        // The choice is stored before the page opens, because the page picks its station from the
        // stored record.
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(c.storedReadBookId, kThreeStationComic));
        auto page = open(kThreeStationComic);
        auto parts = page->partsView;
        EXPECT_EQ(parts->currentSourceStationIndex(), c.shownIndex);
        EXPECT_EQ(row(kThreeStationComic)["read_bookid"], c.readBookIdAfter);
        EXPECT_EQ(page->bigBookInfo()->read_bookid, c.readBookIdAfter);
        const auto expected = storedList(c.readBookIdAfter);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(parts->finalArray().size(), expected.size());
        EXPECT_EQ(parts->finalArray().front().part_id, expected.front().part_id);

        // A tile opens the reader on that station.
        parts->tapItemAtIndex(0);
        advance(0.5);
        EXPECT_EQ(readerParams()["bookId"], std::to_string(c.readBookIdAfter));
        // Going back to the root removes this round's reader and detail page, so the next case
        // can't read the parameters of an old reader.
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(LargeStationIdTest, ContinueReadingOpensTheReadStationAtTheRememberedPage) {
    seed(kThreeStationComic);
    const auto list = storedList(kStation2);
    ASSERT_GT(list.size(), 2u);
    // Two records are needed: this one ties the comic to station 2 and its third chapter, and the
    // history entry below holds page 5 for that chapter.
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(list[2], kThreeStationComic, kStation2));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kStation2, list[2], 5));
    auto parts = loadedParts(kThreeStationComic);
    bool done = false;
    parts->readComicHaveReadHistory(true, [&](bool ok) { done = ok; });
    // No main loop time passes between the call and this check, so the completion has to run
    // before readComicHaveReadHistory returns.
    EXPECT_TRUE(done);
    const Value& p = readerParams();
    ASSERT_FALSE(p.is_null());
    EXPECT_EQ(p["bookId"], std::to_string(kStation2));
    EXPECT_EQ(p["bookPart"]["part_id"], *list[2].part_id);
    EXPECT_EQ(p["pageNum"], 5);
    EXPECT_EQ(p["saveReadPart"], false);
    const Value station = stations(kThreeStationComic)[2];
    // A progresstype other than 0 gives the "最近更新" prefix and 0 gives "已完结", joined to the
    // station's message by a full-width colon.
    const std::string state = station["progresstype"].get<long long>() != 0 ? "最近更新" : "已完结";
    EXPECT_EQ(p["lastUpdatePartName"], state + "：" + station["updatemessage"].get<std::string>());
}

TEST_F(LargeStationIdTest, TheUpdateCheckAsksAboutTheReadStation) {
    auto book = loadComic(kThreeStationComic);
    // The update check asks only about collected comics, so loading the comic is not enough.
    ASSERT_TRUE(book && ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    settle();
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookReadBookId(kStation1, kThreeStationComic));
    // Taken before publishing, because the check has to send the time the device still has stored
    // and not the server's new one.
    const std::string storedTime = detail->stationNow(kStation1)->updateTime;
    ASSERT_TRUE(detail->publishChapters(kStation1, 2, "2026-03-15 08:00:00"));

    // The id must go out as the whole number 3000000012, with the old update time beside it.
    EXPECT_EQ(VUpdateComicInfoHelper::queryNeedUpdateBooks(),
              (Value::array({Value{{"bookid", kStation1}, {"updatetime", storedTime}}})));
    ASSERT_TRUE(VUpdateComicInfoHelper::startUpdateComicsInfo());
    // The alert is the sign that the reply has been handled, so the rows are read after it. The
    // two published chapters give an updatecount of 2.
    ASSERT_TRUE(runUntil([] { return platform::ui::AlertView::topAlert() != nullptr; }, 10));
    EXPECT_EQ(row(kThreeStationComic)["updatecount"], 2);
    const auto stored = stations(kThreeStationComic);
    EXPECT_EQ(stored[1]["updatedate"], "2026-03-15 08:00:00");
}

}  // namespace
}  // namespace cataloguetest

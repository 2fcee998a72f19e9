// The comic detail page: the header's layout rules, its following of the chapter list, the star
// level, collecting, the read and download buttons, and what the page does before the comic is
// known.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/BookDetailHeaderView.h"
#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/DetailDeliveryVC.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/RoundCornerImageView.h"
#include "platform/sdk/SearchableIndex.h"
#include "platform/ui/ApplicationShortcutItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "tests/catalogue/DetailPageFixture.h"

namespace cataloguetest {
namespace {

namespace ui = platform::ui;

// Each test opens a page, feeds it a record, a scripted reply or a stored row, and then reads its
// views directly. Frames are compared with exact numbers, so a change to a margin or height in the
// page has to be made here too.
class ComicDetailHomeVCTest : public DetailPageFixture {
protected:
    // Builds a record in memory and stores nothing, so the page can show it while the database has
    // no row for its id. Empty strings and unset statistics stand for the parts a comic may lack.
    // With `stats` false the three statistics fields keep their defaults, which is how the tests
    // get a header without its bottom strip.
    static std::shared_ptr<BigBook> comic(const std::string& bestdiscuss, const std::string& brief, bool stats) {
        auto book = std::make_shared<BigBook>();
        book->bigbook_id = kUnknownComic;
        book->bigbook_name = "测试漫画";
        book->bigbook_author = "作者甲";
        book->bestdiscuss = bestdiscuss;
        book->bigbook_brief = brief;
        if (stats) {
            book->ranking = "12";
            book->readernum = "3万";
            book->updatedetail = "每周更新";
        }
        return book;
    }
    // Read from the screen at each call, so the expected frames follow whatever screen size the
    // test environment sets.
    static double W() { return platform::Screen::bounds().width; }
    static double H() { return platform::Screen::bounds().height; }
    // Sets the chapter list's offset and reports it, as the list does while scrolling.
    static void scrollListTo(const std::shared_ptr<ComicDetailHomeVC>& page, double y) {
        page->partsView->resetScrollViewOffsetY(y);
    }
};

// Needs no fixture, since the star names are worked out from the score by a static function
// without a page.
TEST(ComicDetailStars, TheEdgeCasesOfTheScore) {
    const std::string full = "circle_select_grade", half = "circle_half_grade", empty = "circle_unselect_grade";
    struct Case {
        double score;
        std::array<std::string, 5> stars;
    };
    // The whole part gives the full stars, and the remainder adds a half star when it lies within
    // [0.3, 0.7]. Any other remainder is dropped, not rounded up: 3.8 shows three full stars, not
    // four. Scores above 5 stop at five full stars. 1.7 keeps its half star because 1.7 − 1 gives
    // the same double as 0.7.
    const std::vector<Case> cases = {
        {3.5, {full, full, full, half, empty}},  {3.4, {full, full, full, half, empty}},
        {3.6, {full, full, full, half, empty}},  {3.2, {full, full, full, empty, empty}},
        {3.8, {full, full, full, empty, empty}}, {5.0, {full, full, full, full, full}},
        {7.0, {full, full, full, full, full}},   {0.0, {empty, empty, empty, empty, empty}},
        // 3.3 − 3 and 3.7 − 3 fall just outside [0.3, 0.7] in double precision.
        {3.3, {full, full, full, empty, empty}}, {3.7, {full, full, full, empty, empty}},
        {0.3, {half, empty, empty, empty, empty}}, {0.7, {half, empty, empty, empty, empty}},
        {1.7, {full, half, empty, empty, empty}}, {4.5, {full, full, full, full, half}},
    };
    for (const Case& c : cases) EXPECT_EQ(ComicDetailHomeVC::starImageNames(c.score), c.stars) << c.score;
}

// Checks that the score keeps its exact double value through the JSON reply and through the stored
// row. The row for 1.7 is the sensitive one: in single precision it becomes about 1.70000005, its
// remainder passes 0.7 and the half star is lost.
TEST_F(ComicDetailHomeVCTest, AServedScoreShowsItsStarsFromTheServerAndFromStorage) {
    const std::string full = "circle_select_grade", half = "circle_half_grade", empty = "circle_unselect_grade";
    struct Case {
        double served;
        std::array<std::string, 5> stars;
    };
    const std::vector<Case> cases = {
        {1.7, {full, half, empty, empty, empty}}, {0.7, {half, empty, empty, empty, empty}},
        {0.3, {half, empty, empty, empty, empty}}, {3.7, {full, full, full, empty, empty}},
        {3.3, {full, full, full, empty, empty}},  {8.6, {full, full, full, full, full}},
        {2.5, {full, full, half, empty, empty}},
    };
    // Each score gets an id of its own. With a shared id, the first opening of the next score
    // would find the row stored for the previous one and no longer test the server's answer.
    long long id = 90001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        scriptInfo("/comic_v2/comicsdetail_v2",
                   Value{{"comicsdetail", Value::array({Value{{"bigbook_id", id}, {"bigbook_name", "评分"},
                                                              {"gradescore", c.served}}})}});
        // The first opening is answered by the server, the second from the stored row.
        for (const char* source : {"server", "storage"}) {
            auto page = open(id);
            // The first pass has to wait for the reply, while the second can be satisfied by the
            // stored row. The same bounded wait serves both.
            ASSERT_TRUE(runUntil([&] { return page->bigBookInfo() != nullptr; }, 10)) << source;
            EXPECT_EQ(page->shownStarImageNames(), c.stars) << source;
            settle();  // the server's answer is stored
            // Leaves the page so that the second pass builds a new one, which has to take its
            // stars from storage and not from views already filled.
            nav->popToRootViewControllerAnimated(false);
            advance(0.5);
        }
        ++id;
    }
}

// The list's top inset is the header's height plus 73, so at rest the list sits at offset -T and
// the header at y 64. From there the header's place and transparency are derived from the reported
// offset alone.
TEST_F(ComicDetailHomeVCTest, TheHeaderFollowsTheListAndFadesWithTheNavigationBar) {
    auto page = open(kUnknownComic);
    const double T = page->subScrollViewTopInset();
    EXPECT_DOUBLE_EQ(T, page->headerViewHeight() + 73);
    EXPECT_DOUBLE_EQ(page->partsView->collectionView()->contentOffset().y, -T);
    EXPECT_DOUBLE_EQ(page->headerView->y(), 64);
    struct Row {
        double offset;
        std::optional<double> headerY;  // none: unchanged from the row before
        double alpha;
    };
    // Below offset -20 the header is at 64 − offset − T, so scrolling 30 points on from -T puts it
    // at 34. From -64 on the alpha is (−20 − offset) / 64: 44 / 64 = 0.6875 at -64 and 22 / 64 =
    // 0.34375 at -42. At -64.5 it is still 1, so the fade starts with a step. From -20 on the
    // alpha is 0 and the header stays put. The last row goes back to the top to show that both
    // values recover.
    const std::vector<Row> rows = {
        {-T, 64, 1},
        {-T + 30, 34, 1},
        {-64.5, 64 + 64.5 - T, 1},
        {-64, 64 + 64 - T, 0.6875},
        {-42, 64 + 42 - T, 0.34375},
        {-20, std::nullopt, 0},
        {150, std::nullopt, 0},
        {-T, 64, 1},
    };
    // Carries the header's place from row to row, because a row without a `headerY` expects the
    // place the row before it left.
    double lastY = page->headerView->y();
    for (const Row& r : rows) {
        scrollListTo(page, r.offset);
        EXPECT_DOUBLE_EQ(page->currentSubScrollViewOffsetY(), r.offset);
        EXPECT_DOUBLE_EQ(page->headerView->y(), r.headerY.value_or(lastY)) << r.offset;
        EXPECT_DOUBLE_EQ(page->headerView->alpha(), r.alpha) << r.offset;
        EXPECT_DOUBLE_EQ(nav->navigationBar().alpha(), r.alpha) << r.offset;
        lastY = page->headerView->y();
    }
    // The next screen never inherits a faded bar.
    scrollListTo(page, 0);
    // At offset 0 the bar is fully transparent. It belongs to the navigation controller and is
    // shared by the screens on its stack, so without a reset the pushed screen would have an
    // invisible bar.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_DOUBLE_EQ(nav->navigationBar().alpha(), 1);
}

TEST_F(ComicDetailHomeVCTest, ANewHeaderHeightMovesTheListsInsetAndKeepsItsContentInPlace) {
    auto page = open(kUnknownComic);
    struct Row {
        double listOffsetBefore;  // relative to the top
        double newHeight;
    };
    // The rows run on one page, each starting from the height the last one set. In the second, the
    // inset is 300 + 73 = 373 and the list stands 40 past the top, at -333. Height 220 makes the
    // inset 293 and the offset -333 + 80 = -253, again 40 past the top. The third row starts with
    // the list pulled 10 points beyond its top.
    for (const Row& r : {Row{0, 300}, Row{40, 220}, Row{-10, 260}}) {
        const double oldHeight = page->headerViewHeight();
        scrollListTo(page, -page->subScrollViewTopInset() + r.listOffsetBefore);
        // Offset and inset must be read before the height is set, since setting it changes both.
        const double current = page->currentSubScrollViewOffsetY();
        const double insetBefore = page->partsView->collectionView()->contentInset().top;
        page->setHeaderViewHeight(r.newHeight);
        EXPECT_DOUBLE_EQ(page->headerViewHeight(), r.newHeight);
        EXPECT_DOUBLE_EQ(page->headerView->height(), r.newHeight);
        EXPECT_DOUBLE_EQ(page->partsView->collectionView()->contentInset().top, r.newHeight + 73);
        // The list's content stays where it was: the offset moves by the change of inset.
        EXPECT_DOUBLE_EQ(page->partsView->collectionView()->contentOffset().y,
                         current - (r.newHeight + 73 - insetBefore));
        // The header frame is first put at the old inset's place, then follows the list's report.
        (void)oldHeight;
        // The formula applies while the offset is below -20, as in these rows, whose offsets end
        // at -373, -253 and -343. For the second it gives 64 + 253 − 293 = 24, which is 40 above
        // the resting place.
        EXPECT_DOUBLE_EQ(page->headerView->y(),
                         page->currentSubScrollViewOffsetY() < -20 ? 64 - page->currentSubScrollViewOffsetY() - page->subScrollViewTopInset()
                                                                   : page->headerView->y());
    }
    // The same height again does nothing.
    const double y = page->headerView->y();
    page->setHeaderViewHeight(page->headerViewHeight());
    EXPECT_DOUBLE_EQ(page->headerView->y(), y);
}

TEST_F(ComicDetailHomeVCTest, TheHeadersOptionalPartsAndItsHeight) {
    struct Case {
        std::string bestdiscuss, brief;
        bool stats;
        bool showsLine, showsBrief, showsStrip;
    };
    // The quoted line, the brief and the statistics strip appear independently of one another. The
    // cases cover none of them, each one alone, and the combinations in which one part's place
    // depends on another being shown.
    const std::vector<Case> cases = {
        {"", "", false, false, false, false},
        {"神作", "", false, true, false, false},
        {"", "一段简介", false, false, true, false},
        {"神作", "一段简介", false, true, true, false},
        {"神作", "一段简介", true, true, true, true},
        {"", "", true, false, false, true},
    };
    for (const Case& c : cases) {
        // Gives each case a new page, so that no frame or height set by an earlier record can pass
        // for the result of this one.
        nav->popToRootViewControllerAnimated(false);
        auto page = open(kUnknownComic);
        // Taken before the record is set, because a comic with none of the optional parts must
        // leave the height as it was.
        const double initialHeight = page->headerViewHeight();
        page->setBigBookInfo(comic(c.bestdiscuss, c.brief, c.stats));
        // The page hands out its header controls as weak pointers. The locked copies below are
        // used without a null check, which relies on the page still holding its views.
        auto cover = page->coverImageView.lock();
        auto line = page->selectionTitleLabel.lock();
        auto brief = page->comicBriefLabel.lock();
        auto arrow = page->briefButton.lock();
        auto strip = page->BottomOfHeaderView.lock();
        const std::string label = c.bestdiscuss + "/" + c.brief + "/" + std::to_string(c.stats);
        EXPECT_EQ(!line->isHidden(), c.showsLine) << label;
        EXPECT_EQ(!brief->isHidden(), c.showsBrief) << label;
        EXPECT_EQ(!arrow->isHidden(), c.showsBrief) << label;
        EXPECT_EQ(!strip->isHidden(), c.showsStrip) << label;
        if (c.showsLine) {
            EXPECT_EQ(line->frame(), (ui::Rect{12, cover->bottom() + 12, W() - 24, 20}));
            EXPECT_EQ(line->text(), "\"" + c.bestdiscuss + "\"");
        }
        if (c.showsBrief) {
            // The brief hangs from the quoted line when that shows and from the cover otherwise.
            // With the line it starts 12 + 20 + 10 = 42 points below the cover, without it 10.
            const double anchor = c.showsLine ? line->bottom() : cover->bottom();
            EXPECT_EQ(brief->frame(), (ui::Rect{12, anchor + 10, W() - 24, 45})) << label;
            // The arrow overlaps the brief's lower right corner: it starts 5 points above the
            // brief's bottom and, being 8 high, ends 3 below it.
            EXPECT_EQ(arrow->frame(), (ui::Rect{brief->right() - 11, brief->bottom() - 5, 11, 8})) << label;
        }
        // The strip is placed from the arrow even when the brief and arrow are hidden, as in the
        // last case, so the arrow's frame has to be right while it can't be seen. The strip ends
        // the header without a margin; when the brief or the line comes last, 12 points are added
        // below it.
        if (c.showsStrip) {
            EXPECT_EQ(strip->frame(), (ui::Rect{0, arrow->bottom() + 12, W(), 47})) << label;
            EXPECT_DOUBLE_EQ(page->headerViewHeight(), strip->bottom()) << label;
        } else if (c.showsBrief) {
            EXPECT_DOUBLE_EQ(page->headerViewHeight(), brief->bottom() + 12) << label;
        } else if (c.showsLine) {
            EXPECT_DOUBLE_EQ(page->headerViewHeight(), line->bottom() + 12) << label;
        } else {
            EXPECT_DOUBLE_EQ(page->headerViewHeight(), initialHeight) << label;
        }
        EXPECT_EQ(page->navTitle(), "测试漫画");
    }
}

TEST_F(ComicDetailHomeVCTest, ExpandingTheBriefGrowsItOnlyWhenItNeedsMoreThanTheCollapsedHeight) {
    auto page = open(kUnknownComic);
    // A brief that fits keeps its frame when expanded, so the header does not jump for a text that
    // has nothing more to show.
    page->setBigBookInfo(comic("", "短简介", true));
    auto brief = page->comicBriefLabel.lock();
    const ui::Rect collapsed = brief->frame();
    page->setShowWholeBrief(true);
    EXPECT_EQ(brief->frame(), collapsed);

    nav->popToRootViewControllerAnimated(false);
    page = open(kUnknownComic);
    // The text must need more than the collapsed 45 points at the screen's width. The statistics
    // are included so that there is a strip below the brief to be pushed down.
    page->setBigBookInfo(comic("", std::string(60, 'x') + std::string(400, ' ') + "很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介很长的简介", true));
    brief = page->comicBriefLabel.lock();
    auto strip = page->BottomOfHeaderView.lock();
    // The growth has to pass down the whole chain: brief, arrow, strip, then header height. If one
    // link is skipped, the strip overlaps the text or the list starts at the wrong inset.
    page->setShowWholeBrief(true);
    EXPECT_GT(brief->height(), 45);
    EXPECT_DOUBLE_EQ(strip->y(), page->briefButton.lock()->bottom() + 12);
    EXPECT_DOUBLE_EQ(page->headerViewHeight(), strip->bottom());
    // Collapsing must undo the whole chain, so the header height is compared with the strip's new
    // bottom and not with a remembered number.
    page->setShowWholeBrief(false);
    EXPECT_DOUBLE_EQ(brief->height(), 45);
    EXPECT_DOUBLE_EQ(page->headerViewHeight(), strip->bottom());
}

TEST_F(ComicDetailHomeVCTest, ATapOnTheListLevelWithTheBriefTogglesIt) {
    auto page = open(kUnknownComic);
    // Before the brief shows, a tap does nothing.
    page->pagerTapped({20, 300});
    EXPECT_FALSE(page->isShowWholeBrief());
    page->setBigBookInfo(comic("", "一段简介", false));
    auto brief = page->comicBriefLabel.lock();
    // `pagerTapped` takes points in the page view's coordinates, so both are converted from the
    // brief's own. The brief is W − 24 wide, which puts x = W − 30 just 6 points inside its right
    // edge. The second point is 5 points under its bottom edge and must not toggle it.
    const platform::Point inside = brief->convertPointToView({W() - 30, 5}, page->view().get());
    const platform::Point below = brief->convertPointToView({10, brief->height() + 5}, page->view().get());
    page->pagerTapped(below);
    EXPECT_FALSE(page->isShowWholeBrief());
    page->pagerTapped(inside);
    EXPECT_TRUE(page->isShowWholeBrief());
    page->pagerTapped(inside);
    EXPECT_FALSE(page->isShowWholeBrief());
}

TEST_F(ComicDetailHomeVCTest, TheBottomBarSlidesAwayWhileReadingOnAndBackWhenScrollingBack) {
    auto page = open(kUnknownComic);
    EXPECT_EQ(page->footerView->frame(), (ui::Rect{0, H() - 40, W(), 40}));
    // Calls the page's scroll callback directly, with true for reading on and false for scrolling
    // back. Each call is followed by 0.6 seconds so that the slide has ended before the frame is
    // compared. The bar keeps its size and only its y moves, from H − 40 to H.
    page->scrollView(*page->partsView, true);
    advance(0.6);
    EXPECT_EQ(page->footerView->frame(), (ui::Rect{0, H(), W(), 40}));
    page->scrollView(*page->partsView, false);
    advance(0.6);
    EXPECT_EQ(page->footerView->frame(), (ui::Rect{0, H() - 40, W(), 40}));
}

TEST_F(ComicDetailHomeVCTest, TheHeaderTakesOnlyTouchesForItsControls) {
    auto page = open(kUnknownComic);
    auto read = page->readComicButton.lock();
    // A touch on a control finds that control, but one on the cover finds nothing in the header
    // and so can go to the views behind it. Without this the header would block scrolling and taps
    // wherever it covers the list.
    const auto onButton = page->headerView->hitTest({read->x() + 5, read->y() + 5}, nullptr);
    EXPECT_EQ(onButton, read);
    EXPECT_FALSE(page->headerView->hitTest({page->coverImageView.lock()->x() + 5, 20}, nullptr));
    // A header faded out by scrolling must take no touches even where its buttons are, or an
    // invisible button would react.
    page->headerView->setAlpha(0);
    EXPECT_FALSE(page->headerView->hitTest({read->x() + 5, read->y() + 5}, nullptr));
}

TEST_F(ComicDetailHomeVCTest, AnUnknownComicWithoutAnswerLeavesTheButtonsThatNeedItInert) {
    // Both the comic and its stations are refused, and the wait below lets the refusals arrive.
    // The taps therefore meet a page whose loading has ended without a record, not one still
    // loading.
    scriptFailure("/comic_v2/comicsdetail_v2");
    scriptFailure("/comic_v2/bigbooksource_v3");
    auto page = open(kUnknownComic);
    settle();
    ASSERT_FALSE(page->bigBookInfo());
    // The stack depth is compared after the four taps to show that none of them opened a screen.
    // The read button must also still be enabled, not left in its busy state.
    const std::size_t depth = stackSize();
    page->shareButtonTapped();
    page->downloadButtonTapped();
    page->readButtonTapped();
    page->collectButtonTapped();
    advance(0.5);
    EXPECT_EQ(stackSize(), depth);
    EXPECT_TRUE(page->readComicButton.lock()->isEnabled());
    EXPECT_FALSE(page->haveCollected());
    EXPECT_TRUE(page->partsView->finalArray().empty());
    EXPECT_FALSE(ui::AlertView::topAlert());
    // These work without the comic.
    page->postButtonTapped();
    advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<DetailDeliveryVC>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    page->tucaoButtonTapped();
    advance(0.5);
    auto review = topPlaceholder(ScreenKind::PostBookComment);
    ASSERT_TRUE(review);
    // There is no record to take the id from, so it has to come from the one the page was opened
    // with. It is passed on as a string.
    EXPECT_EQ(review->params()["bookItem"]["bookId"], std::to_string(kUnknownComic));
    EXPECT_EQ(review->params()["request"]["communityId"], "2");
    nav->popViewControllerAnimated(false);
    page->authorTapped();
    advance(0.5);
    ASSERT_TRUE(topPlaceholder(ScreenKind::BooksList));
    EXPECT_EQ(topPlaceholder(ScreenKind::BooksList)->params()["prePage"], 1);
}

TEST_F(ComicDetailHomeVCTest, AStoredComicFillsThePageAndItsChaptersAtOnce) {
    seed(kThreeStationComic);
    auto page = open(kThreeStationComic);
    // No wait stands between opening and this check: the record must come from the stored row, not
    // from the server's answer.
    ASSERT_TRUE(page->bigBookInfo());
    // The list must hold the page's own record object, not an equal copy, so that both see the
    // same changes.
    EXPECT_EQ(page->partsView->bigBookInfo(), page->bigBookInfo());
    EXPECT_FALSE(page->partsView->finalArray().empty());
    EXPECT_EQ(page->navTitle(), page->bigBookInfo()->bigbook_name.value_or(""));
    EXPECT_EQ(page->shownStarImageNames(), ComicDetailHomeVC::starImageNames(page->bigBookInfo()->gradescore));
    EXPECT_EQ(page->readComicButton.lock()->titleForState(ui::ControlStates::Normal), ComicDetailHomeVC::kStartReading);
}

TEST_F(ComicDetailHomeVCTest, CollectingTwiceUncollectsAndTheStateIsReadOnEveryAppearance) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    EXPECT_FALSE(page->haveCollected());
    page->collectButtonTapped();
    EXPECT_TRUE(page->haveCollected());
    EXPECT_TRUE(page->collectButton->isSelected());
    // Collecting has to reach several places that could drift apart: the button, the record in
    // memory, the stored row and the system search index. Each is checked separately.
    EXPECT_TRUE(page->bigBookInfo()->iscollected);
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic));
    EXPECT_TRUE(showsText(page->view(), ComicDetailHomeVC::kCollected));
    bool indexed = false;
    for (const auto& item : platform::SearchableIndex::defaultSearchableIndex().indexedItems()) {
        indexed = indexed || item.uniqueIdentifier == std::to_string(kOneStationComic);
    }
    EXPECT_TRUE(indexed);
    page->collectButtonTapped();
    EXPECT_FALSE(page->haveCollected());
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic));
    EXPECT_TRUE(showsText(page->view(), ComicDetailHomeVC::kUncollected));

    // Collected and read on another screen: the page shows it on return.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    // Written straight to the database while another screen covers the page, so the page is not
    // told of the change. It can learn of it only by reading the state again when it reappears.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(kOneStationComic));
    const auto list = page->partsView->finalArray();
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(list[0], kOneStationComic, kOneStationBook));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(kOneStationBook, list[0], 3));
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(page->haveCollected());
    EXPECT_TRUE(page->haveRead());
    EXPECT_EQ(page->readComicButton.lock()->titleForState(ui::ControlStates::Normal), ComicDetailHomeVC::kContinueReading);
}

// The page has a record, but the database has no row to mark as collected. The failure must leave
// the button's state, the search index and the home-screen actions untouched.
TEST_F(ComicDetailHomeVCTest, CollectingAComicWithoutAStoredRowFails) {
    auto page = open(kUnknownComic);
    page->setBigBookInfo(comic("", "", false));
    page->collectButtonTapped();
    EXPECT_FALSE(page->haveCollected());
    EXPECT_TRUE(showsText(page->view(), ComicDetailHomeVC::kCollectFailed));
    // A comic that is not on the shelf is offered neither in search nor as a home-screen action of
    // a collected comic.
    for (const auto& item : platform::SearchableIndex::defaultSearchableIndex().indexedItems())
        EXPECT_NE(item.uniqueIdentifier, std::to_string(kUnknownComic)) << "indexed as collected";
    for (const auto& item : platform::ui::ApplicationShortcutItems::shortcutItems())
        EXPECT_NE(item.userInfo.value("bigBookId", platform::Value("")), platform::Value(std::to_string(kUnknownComic)))
            << "offered as a collected comic";
}

TEST_F(ComicDetailHomeVCTest, TheReadButtonIsBusyThenRestoredAndOpensTheReader) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    page->readButtonTapped();
    auto read = page->readComicButton.lock();
    // Checked before the main loop runs again: by the time the tap returns, the button must
    // already be usable and have its normal colour back, although the reader is looked for only
    // after the loop has run.
    EXPECT_TRUE(read->isEnabled());
    EXPECT_EQ(read->backgroundColor(), platform::Color::rgb(161, 199, 30));
    advance(0.5);
    auto reader = topPlaceholder(ScreenKind::BookReader);
    ASSERT_TRUE(reader);
    // A comic that has never been read opens at page 1.
    EXPECT_EQ(reader->params()["pageNum"], 1);
}

TEST_F(ComicDetailHomeVCTest, TheDownloadButtonReportsAStationBookItCannotHave) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    // The station's book record is not stored, and the server fails to send it.
    scriptFailure("/comic/comicsdetail");
    page->downloadButtonTapped();
    // The failure text depends on the server's answer, so the test waits for it to show, for at
    // most 10 seconds. The button must be enabled again afterwards so that the user can retry.
    ASSERT_TRUE(runUntil([&] { return showsText(page->view(), ComicDetailHomeVC::kDownloadFailed); }, 10));
    EXPECT_TRUE(page->downloadComicButton.lock()->isEnabled());
}

TEST_F(ComicDetailHomeVCTest, ATileTapIsTakenOncePerAppearance) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    page->partsView->tapItemAtIndex(0);
    advance(0.5);
    ASSERT_TRUE(topPlaceholder(ScreenKind::BookReader));
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // The flag that lets a tile tap through must be set again once the page has returned from the
    // reader. Otherwise the second tap, on another tile, would be ignored.
    EXPECT_TRUE(page->partsView->isFirstInReadVC());
    page->partsView->tapItemAtIndex(1);
    advance(0.5);
    EXPECT_TRUE(topPlaceholder(ScreenKind::BookReader));
}

TEST_F(ComicDetailHomeVCTest, ATouchOnATileBelowTheHeaderOpensItsChapter) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    auto grid = page->partsView->collectionView();
    // Cells exist only after a layout pass, so without this the lookup on the next line could find
    // none.
    grid->layoutIfNeeded();
    auto cell = grid->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // The tap goes in through the window and takes the full hit-testing path past the header,
    // unlike `tapItemAtIndex`, which calls the list directly. It therefore needs window
    // coordinates.
    const platform::Point centre = cell->convertPointToView({cell->width() / 2, cell->height() / 2}, window.get());
    // Makes sure the touch lands clear of the header, so that a failure below points to the list's
    // touch handling and not to an overlap.
    EXPECT_GT(centre.y, page->headerView->bottom());
    window->tap(centre);
    advance(1.0);
    auto reader = topPlaceholder(ScreenKind::BookReader);
    ASSERT_TRUE(reader);
    // Tile 0 must open entry 0 of the displayed list, so the chapter is compared by its id with
    // that array.
    EXPECT_EQ(reader->params()["bookPart"]["part_id"], *page->partsView->finalArray()[0].part_id);
}

}  // namespace
}  // namespace cataloguetest

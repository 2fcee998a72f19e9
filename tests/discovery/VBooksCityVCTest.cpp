// The book-city tab: the pager and title strip, which pages get built when, the banner timers of the
// pages' carousels on the manual clock, the routing of ranking taps, and the tab's registration.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "discovery/bookcity/BookCityNavgationV.h"
#include "discovery/bookcity/BookCityRecommendV.h"
#include "discovery/bookcity/BookListVC.h"
#include "discovery/bookcity/RankingListTableVC.h"
#include "core/util/LargeTouchView.h"
#include "discovery/bookcity/VBooksCityVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "tests/discovery/BookCityFixture.h"

namespace bookcitytest {
namespace {

namespace ui = platform::ui;

// Drives the book-city tab inside a tab bar, with scripted banners and specials and a clock that
// moves only when told. The helpers tap titles or bring the pager to rest, and pages() sums up in
// one comparable value which pages are built and which carousels are running. Pages other than the
// first are built on their first visit, and just the shown page's carousel may run. Timer tests
// count from openTab or from the carousel's start, so any added clock advance shifts what they
// measure.
class VBooksCityVCTest : public BookCityFixture {
protected:
    void SetUp() override {
        BookCityFixture::SetUp();
        // Two banners on each carousel page, so that their timers run.
        scriptGroup("80", Value::array({ad("1", "推荐一"), ad("2", "推荐二")}));
        scriptGroup("23", Value::array({ad("3", "榜单一"), ad("4", "榜单二")}));
        // The second special has no id, which the ranking test needs for its empty-id case.
        scriptInfo(kSpecialsPath, Value{{"specials", Value::array({Value{{"specialid", 12}, {"name", "热血榜"}},
                                                                   Value{{"name", "无编号"}}})}});
    }
    // The tab in a tab bar on the navigation stack, its first page loaded.
    std::shared_ptr<VBooksCityVC> openTab() {
        // Made through the tab registry, not constructed directly, so the registration is tested
        // as well. The result is null if the registry gives another type, and callers must assert
        // on it before use.
        auto city = std::dynamic_pointer_cast<VBooksCityVC>(TabScreens::makeScreen(TabScreens::kBooksCity));
        EXPECT_TRUE(city);
        if (!city) return nullptr;
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({city});
        nav->pushViewController(tabs, false);
        EXPECT_TRUE(waitForRequests(kAdPath, 2));
        // A request that was sent proves nothing about its reply, so this waits for the parsed
        // banners. Tests may then read the carousel and expect its timer to be running.
        EXPECT_TRUE(runUntil([&] { return !city->recommendV->slidesArray.empty(); }, 10));
        settle();
        window->layoutIfNeeded();
        return city;
    }
    // A missing carousel counts as not running, so pages that are not built yet can be asked too.
    static bool running(const std::shared_ptr<TarnAdvertiseCollectionView>& carousel) {
        return carousel && carousel->isTimerRunning();
    }
    // The state the tab's pages are in: built pages and running timers.
    struct Pages {
        // The order matters, since the tests fill this by position: {false, true, false, false}
        // means that the book list is built, the ranking is not, and neither carousel runs.
        bool ranking, bookList, recommendTimer, rankingTimer;
        bool operator==(const Pages&) const = default;
    };
    // Reads the state without building anything: a page that does not exist yet gives false for
    // both its page flag and its timer.
    static Pages pages(const VBooksCityVC& city) {
        return {city.rankingTableVC != nullptr, city.bookListCollectionVC != nullptr,
                running(city.recommendV ? city.recommendV->customHeaderView : nullptr),
                running(city.rankingTableVC ? city.rankingTableVC->customHeaderView : nullptr)};
    }
    static void tapTitle(VBooksCityVC& city, int index) {
        city.navigationV->lbls.at(static_cast<std::size_t>(index))->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // A swipe that comes to rest at the page.
    static void restOn(VBooksCityVC& city, int index) {
        // Setting the offset alone is no finished swipe, so the delegate call that ends one is
        // made by hand. Page 1 on a 375-point screen rests at offset 375.
        city.myScrollView->setContentOffset({index * city.myScrollView->width(), 0});
        city.scrollViewDidEndDecelerating(*city.myScrollView);
    }
    // Gives the tag of the first selected title, which the tests compare with the page index, or
    // -1 when none is selected.
    static long selectedTitle(const VBooksCityVC& city) {
        for (const auto& button : city.navigationV->lbls)
            if (button->isSelected()) return button->tag();
        return -1;
    }

    // Kept as a member because the bar's items and title view are read from the tab bar's
    // navigation item, not from the tab's own. Each openTab replaces it.
    std::shared_ptr<ui::TabBarController> tabs;
};

TEST_F(VBooksCityVCTest, FirstShowBuildsOnlyTheRecommendationsUnderTheStrip) {
    auto city = openTab();
    ASSERT_TRUE(city);
    EXPECT_EQ(pages(*city), (Pages{false, false, true, false}));
    EXPECT_EQ(selectedTitle(*city), 0);
    EXPECT_DOUBLE_EQ(city->navigationV->bottomIndicateView->frame().origin.x, 0);
    std::vector<std::string> names;
    for (const auto& button : city->navigationV->lbls) names.push_back(button->titleForState(ui::ControlStates::Normal).value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"推荐", "榜单", "专题"}));
    // The strip hangs in the navigation bar's title view; no bar buttons.
    EXPECT_EQ(tabs->navigationItem().titleView(), std::static_pointer_cast<ui::View>(city->navEmbeddedView));
    // A button is planted first, so that the refresh has to clear it; without it the check would
    // pass even if the refresh did nothing.
    tabs->navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>());
    city->refreshNavigationV();
    EXPECT_FALSE(tabs->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(tabs->navigationItem().leftBarButtonItem());
    // Three pages side by side, 1125 points wide and 607 high.
    EXPECT_EQ(city->myScrollView->contentSize(), (platform::Size{3 * 375, 667 - 60}));
    EXPECT_EQ(titles(city->recommendV->slidesArray), (std::vector<std::string>{"推荐一", "推荐二"}));
}

TEST_F(VBooksCityVCTest, PagesAndTimersFollowTheTitlesAndSwipes) {
    struct Step {
        const char* what;
        std::function<void(VBooksCityVC&)> act;
        Pages after;
        long page;  // the title selected and the underline's page
    };
    // Each inner list is one story on a fresh tab: its steps build on one another, so their order
    // matters.
    const std::vector<std::vector<Step>> cases = {
        // "专题" from page 0: straight to page 2, only it is built, no timer.
        {{"tap 专题", [](VBooksCityVC& c) { tapTitle(c, 2); advance(0.5); }, {false, true, false, false}, 2}},
        // The first rest on page 1: nothing started by the tab until the page's banners load.
        {{"rest on 1", [](VBooksCityVC& c) { restOn(c, 1); }, {true, false, false, false}, 1},
         {"banners",
          [](VBooksCityVC& c) { runUntil([&c] { return running(c.rankingTableVC->customHeaderView); }, 10); },
          {true, false, false, true}, 1},
         // A swipe back onto the same page: stopped and started again, nothing rebuilt.
         {"rest on 1 again", [](VBooksCityVC& c) { restOn(c, 1); }, {true, false, false, true}, 1},
         {"tap 推荐", [](VBooksCityVC& c) { tapTitle(c, 0); advance(0.5); }, {true, false, true, false}, 0}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Empties the cached ranking banners that an earlier case may have left. Otherwise the
        // carousel could start from the cache, before the step that waits for the reply.
        ComicCacheManager::cachedRankingADDateInfo(Value());
        auto city = openTab();
        ASSERT_TRUE(city);
        for (const auto& step : cases[i]) {
            // Taken before the step, so that a page built anew shows up as a different pointer. It
            // is null until the first visit, and the comparison is then skipped.
            auto ranking = city->rankingTableVC;
            step.act(*city);
            EXPECT_EQ(pages(*city), step.after) << i << " " << step.what;
            EXPECT_EQ(selectedTitle(*city), step.page) << i << " " << step.what;
            // The underline is a third of the screen wide and moves by its own width: page 2 puts
            // it at 2 * 375 / 3 = 250.
            EXPECT_DOUBLE_EQ(city->navigationV->bottomIndicateView->frame().origin.x, step.page * 375.0 / 3) << i << " " << step.what;
            if (ranking) {
                EXPECT_EQ(city->rankingTableVC, ranking) << "rebuilt at " << step.what;
            }
        }
        nav->popToRootViewControllerAnimated(false);
        advance(1.0);
    }
}

// The tap selects the title at once, but the underline and the building of the page wait for the
// scroll, which needs the clock. The checks before the advance therefore expect the underline at 0
// and no ranking page.
TEST_F(VBooksCityVCTest, ATitleTapTurnsAtOnceAndTheUnderlineFollowsTheScroll) {
    auto city = openTab();
    ASSERT_TRUE(city);
    tapTitle(*city, 1);
    EXPECT_EQ(selectedTitle(*city), 1);
    EXPECT_DOUBLE_EQ(city->navigationV->bottomIndicateView->frame().origin.x, 0);
    EXPECT_FALSE(city->rankingTableVC);
    advance(0.5);
    EXPECT_DOUBLE_EQ(city->navigationV->bottomIndicateView->frame().origin.x, 125);
    EXPECT_TRUE(city->rankingTableVC);
    // The page's view sits one screen width to the right, at its place in the pager.
    EXPECT_DOUBLE_EQ(city->rankingTableVC->view()->frame().origin.x, 375);
}

TEST_F(VBooksCityVCTest, TappingTheShownTitleRestartsItsOwnTimer) {
    auto city = openTab();
    ASSERT_TRUE(city);
    auto carousel = city->recommendV->customHeaderView;
    const int first = carousel->currentIndexPath().row;
    advance(4.0);
    tapTitle(*city, 0);  // no scroll follows: the timer step alone
    advance(2.0);        // 6 s after the load, 2 s after the restart
    EXPECT_EQ(carousel->currentIndexPath().row, first);
    // Now 5.5 s after the restart and 9.5 s after the load. The pair of checks holds for an
    // interval above 2 s and up to 5.5 s; with such an interval, a timer that had not been
    // restarted would have turned by the first check.
    advance(3.5);
    EXPECT_NE(carousel->currentIndexPath().row, first);
    EXPECT_EQ(pages(*city), (Pages{false, false, true, false}));
}

TEST_F(VBooksCityVCTest, ATapOrARestOnTheShownPageRestartsThatPagesTimerAndBuildsNothing) {
    struct Case {
        const char* what;
        int page;
        bool tap;  // a title tap, else a swipe that comes to rest on the same page
        Pages after;
    };
    const std::vector<Case> cases = {
        {"tap 推荐 on 0", 0, true, {false, false, true, false}},
        {"rest on 0", 0, false, {false, false, true, false}},
        {"tap 榜单 on 1", 1, true, {true, false, false, true}},
        {"rest on 1", 1, false, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        ComicCacheManager::cachedRankingADDateInfo(Value());
        auto city = openTab();
        ASSERT_TRUE(city);
        // Page 0 is ready after openTab, but page 1 must be visited once and its banners awaited,
        // or there would be no running timer to restart.
        if (c.page == 1) {
            restOn(*city, 1);
            ASSERT_TRUE(runUntil([&] { return running(city->rankingTableVC->customHeaderView); }, 10)) << c.what;
        }
        auto ranking = city->rankingTableVC;
        // For page 0 the ranking page is still null, so it is dereferenced only in the page 1
        // cases.
        auto carousel = c.page == 0 ? city->recommendV->customHeaderView : ranking->customHeaderView;
        const int first = carousel->currentIndexPath().row;
        advance(4.0);
        if (c.tap) {
            tapTitle(*city, c.page);
        } else {
            restOn(*city, c.page);
        }
        // Stopped and started again: the next turn comes a whole interval after the step.
        advance(2.0);
        EXPECT_EQ(carousel->currentIndexPath().row, first) << c.what;
        advance(3.5);
        EXPECT_NE(carousel->currentIndexPath().row, first) << c.what;
        EXPECT_EQ(pages(*city), c.after) << c.what;
        // Covers both kinds of case: on page 0 the pointer must still be null, on page 1 it must
        // be the same page as before.
        EXPECT_EQ(city->rankingTableVC, ranking) << c.what;
        EXPECT_EQ(selectedTitle(*city), c.page) << c.what;
        // Takes this case's tab off the stack before the next one opens its own.
        nav->popToRootViewControllerAnimated(false);
        advance(1.0);
    }
}

// The reply carries the id as the number 12, while the list screen must get the text "12", and an
// empty text when the special has no id.
TEST_F(VBooksCityVCTest, ARankingOpensItsComicListWithTheIdAsText) {
    auto city = openTab();
    ASSERT_TRUE(city);
    restOn(*city, 1);
    auto ranking = city->rankingTableVC;
    ASSERT_TRUE(ranking);
    ASSERT_TRUE(runUntil([&] { return ranking->dataArray.size() == 2; }, 10));
    struct Case {
        int row;
        std::string title, id;
    };
    for (const auto& c : std::vector<Case>{{0, "热血榜", "12"}, {1, "无编号", ""}}) {
        ranking->tableViewDidSelectRowAtIndexPath(*ranking->tableView(), {0, c.row});
        advance(0.5);
        // The screen opened is a placeholder that keeps its parameters, so they can be read back
        // here.
        auto list = topPlaceholder(ScreenKind::BooksList);
        ASSERT_TRUE(list) << c.row;
        EXPECT_EQ(list->params()["titleStr"], c.title);
        EXPECT_EQ(list->params()["specialId"], c.id);
        EXPECT_EQ(list->params()["prePage"], 2);
        // Back to the tab, so that the next row is opened from the same place.
        nav->popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(VBooksCityVCTest, ABannerOfTheRecommendationsFollowsItsJumpAndIsCounted) {
    // Replaces the banners scripted in the set-up, so it must come before openTab. The argument
    // "7|2" with method 9 leads to special 7, whose id arrives as a number, unlike the ranking's.
    scriptGroup("80", Value::array({ad("1", "专题横幅", 750, 300, "7|2", 9), ad("2", "另一个")}));
    auto city = openTab();
    ASSERT_TRUE(city);
    auto banner = city->recommendV->slidesArray.at(0);
    // Calls the carousel's delegate method directly with the banner, so the result does not depend
    // on which banner is showing.
    city->recommendV->advertiseCollectionView(*city->recommendV->customHeaderView, banner);
    advance(0.5);
    auto special = topPlaceholder(ScreenKind::SpecialDetail);
    ASSERT_TRUE(special);
    EXPECT_EQ(special->params()["specialid"], 7);
    const auto events = platform::AnalyticsSDK::recordedEvents();
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().eventId, "adversiment_bookCity");
    EXPECT_EQ(events.back().label, "自家");
}

}  // namespace
}  // namespace bookcitytest

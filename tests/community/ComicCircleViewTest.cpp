// A comic's review tab in a test host: its request, the reviews it shows and the raw page it
// caches, empty and failed pages, praise with its roll-back, the praise notification, the inset
// and offset calls and the drag direction it reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/BookDetailSubviewScrollDelegate.h"
#include "community/circle/CircleCommunityManager.h"
#include "community/circle/CircleTopicRequests.h"
#include "community/circle/ComicCircleView.h"
#include "core/net/CommunityNotifications.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ProgressHUD.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace comiccircleviewtest {
namespace {

namespace ui = platform::ui;
using platform::Value;
using Topics = ComicCircleView::Topics;

// Runs a comic's review tab in a host screen with its list and praise requests caught by hooks, so
// a test decides when, in what order and with what each request is answered. Setting up already
// sends the request for page 1, and most tests begin by answering it. Answers then pass through
// the tab into its list, its table and the page cache, and the tests read the result there. Posts
// of discusstype 0 are left out of the shown list, which is why the helper takes that type as a
// parameter.
std::shared_ptr<CommunityItem> post(long long id, long long discusstype = 1, long long praisenum = 3) {
    return CommunityItem::initWithJsonExcludeKeyWord(
        Value{{"id", id}, {"title", "书评"}, {"discusstype", discusstype}, {"praisenum", praisenum}, {"bigbookid", 5}});
}

std::vector<long long> idsOf(const Topics& list) {
    std::vector<long long> ids;
    for (const auto& t : list) ids.push_back(t->identifer);
    return ids;
}

// Records what the tab reports to its scroll delegate: one bool per finished drag, true when the
// offset grew, and a count of plain scroll callbacks.
class Direction : public BookDetailSubviewScrollDelegate {
public:
    void scrollView(ui::View&, bool down) override { directions.push_back(down); }
    void subScrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
    std::vector<bool> directions;
    int scrolls = 0;
};

// Fixture that owns the host screen, the tab and the caught requests. Nothing is answered by
// itself: a request stays pending until a test calls its stored answer.
class ComicCircleViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        GlobalUserInfo::resetForTesting();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        // With the registry reset, the login and detail screens the tab opens arrive as
        // PlaceholderScreen, whose kind and params the tests can read.
        ScreenRegistry::resetForTesting();
        // The hooks must be in place before the refresh at the end of this method, or the first
        // request would not be caught. They capture the fixture, so TearDown has to take them out
        // again.
        CircleTopicRequests::setHooksForTesting(
            {[this](const Value& params, CircleTopicRequests::ListAnswer answer) { lists.push_back({params, std::move(answer)}); },
             [this](bool praise, const std::string& id, CircleTopicRequests::PraiseAnswer answer) {
                 praises.push_back({praise, id, std::move(answer)});
             }});
        host = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::withRoot(host);
        window->setRootViewController(nav);
        advance(0.3);
        tab = ComicCircleView::createWithXib();
        tab->setHomeVC(host);
        tab->setFrame({0, 0, 320, 568});
        host->view()->addSubview(tab);
        RecommentCircleModel circle;
        circle.communityid = 2;
        circle.identifer = 345;
        circle.sectiontitle = "龙珠";
        // The circle comes before the refresh because the request is built from it: communityid 2
        // and identifer 345 become communityid and communitysectionid.
        tab->setCircleItem(circle);
        tab->setDirectionDelegate(direction);
        tab->refreshComicCircleView();
    }
    void TearDown() override {
        // Pending answers go before the tab and the screens, so no stored callback outlives what
        // it would act on.
        lists.clear();
        praises.clear();
        tab.reset();
        nav.reset();
        host.reset();
        CircleTopicRequests::setHooksForTesting({});
        ScreenRegistry::resetForTesting();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        GlobalUserInfo::sharedInstance().setUid(std::nullopt);
        GlobalUserInfo::sharedInstance().setIsLogin(false);
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // Answers the newest request. A page means success, a null page with an error text means
    // failure, and a null page without one is an answer that is no list. The entry stays in the
    // list after being answered, so request counts keep growing through a test.
    void answerLast(const std::optional<Topics>& page, const std::optional<std::string>& error = std::nullopt) {
        ASSERT_FALSE(lists.empty());
        lists.back().answer(page, error);
    }
    std::string param(const char* key) const { return lists.empty() ? "" : lists.back().params.value(key, ""); }
    // The tab's messages are looked up on the host's view, not on the tab. No message reads as an
    // empty string.
    std::string hudText() const {
        auto hud = ProgressHUD::HUDForView(*host->view());
        return hud ? hud->detailsLabelText() : std::string();
    }

    struct SentList {
        Value params;
        CircleTopicRequests::ListAnswer answer;
    };
    struct SentPraise {
        bool praise;
        std::string id;
        CircleTopicRequests::PraiseAnswer answer;
    };
    std::vector<SentList> lists;
    std::vector<SentPraise> praises;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ComicCircleView> tab;
    std::shared_ptr<Direction> direction = std::make_shared<Direction>();
};

TEST_F(ComicCircleViewTest, ShowsTheReviewsOfAPageAndCachesThePageWhole) {
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(param("communityid"), "2");
    EXPECT_EQ(param("communitysectionid"), "345");
    EXPECT_EQ(param("isgood"), "0");
    EXPECT_EQ(param("sort"), "1");
    EXPECT_EQ(param("type"), "0");
    EXPECT_EQ(param("pageno"), "1");
    // Post 2 has discusstype 0: it is missing from the shown list but present in the cached page,
    // because the filter does not touch what is stored.
    answerLast(Topics{post(1), post(2, 0), post(3)});
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 3}));
    EXPECT_TRUE(tab->dataInfoArray()[0]->hideBook);
    // Each review is a table section of its own, so two reviews give two sections.
    EXPECT_EQ(tab->myTableView()->numberOfSections(), 2);
    // Category 5 is the one whose key contains the circle id, so this comic's page has its own
    // entry.
    auto cached = CircleCommunityManager::cachedResultFromDBWithCiclrType(5, "345");
    ASSERT_TRUE(cached);
    EXPECT_EQ(idsOf(*cached), (std::vector<long long>{1, 2, 3}));

    // A pull-up whose page is empty keeps the list; the next asks the page after it.
    tab->pullUpRefreshDataInfo();
    // This answers page 2. An empty page still counts as received, so the following pull-up asks
    // for page 3.
    answerLast(Topics{});
    EXPECT_EQ(hudText(), ComicCircleView::kNoMore);
    EXPECT_EQ(tab->dataInfoArray().size(), 2u);
    tab->pullUpRefreshDataInfo();
    EXPECT_EQ(param("pageno"), "3");
    // A failed page ends the footer and is asked again.
    auto footer = tab->myTableView()->loadMoreFooter();
    // A failure does not move the page number on, unlike the empty page before it: page 3 is asked
    // for a second time and its post is then appended.
    answerLast(std::nullopt, std::string("x"));
    EXPECT_EQ(hudText(), ComicCircleView::kNetworkError);
    EXPECT_FALSE(footer->isRefreshing());
    tab->pullUpRefreshDataInfo();
    EXPECT_EQ(param("pageno"), "3");
    answerLast(Topics{post(9)});
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 3, 9}));
}

TEST_F(ComicCircleViewTest, AFirstPageWithoutReviewsEmptiesTheList) {
    answerLast(Topics{post(1)});
    tab->refreshComicCircleView();
    // The answer holds a post, but none that passes the filter. A refresh replaces the list, so
    // post 1 goes, whereas an empty pull-up page leaves the list as it was.
    answerLast(Topics{post(2, 0)});
    EXPECT_TRUE(tab->dataInfoArray().empty());
    EXPECT_EQ(tab->myTableView()->numberOfSections(), 0);
}

TEST_F(ComicCircleViewTest, PraiseRollsBackWhenRefusedAndTheNotificationChangesTheFirstMatch) {
    // Two posts share id 7, to show which one a notification changes. The test keeps pointers to
    // the same posts the tab shows, so it can read their praise fields directly.
    Topics page{post(7), post(8), post(7)};
    answerLast(page);
    ui::Button button;
    // The tag is the index of the post in the list, and the button is already selected when the
    // handler gets it.
    button.setTag(0);
    button.setSelected(true);
    tab->clickSupport(button);
    // Signed out, the tab takes the selection back, sends no praise and opens the login screen.
    EXPECT_FALSE(button.isSelected());
    EXPECT_TRUE(praises.empty());
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    nav->popViewControllerAnimated(false);

    GlobalUserInfo::sharedInstance().setUid(std::string("9"));
    GlobalUserInfo::sharedInstance().setIsLogin(true);
    // The signed-out attempt cleared the selection, so it is set again before the second tap.
    button.setSelected(true);
    tab->clickSupport(button);
    ASSERT_EQ(praises.size(), 1u);
    EXPECT_EQ(praises[0].id, "7");
    // Nothing is said before the server answers; a refusal says its error text alone.
    EXPECT_EQ(hudText(), "");
    // The post is marked as praised before the server has answered. The refusal below has to undo
    // the mark and leave the count at 3.
    EXPECT_TRUE(page[0]->ispraised);
    praises[0].answer(Value(), std::string("已经赞过"));
    EXPECT_FALSE(page[0]->ispraised);
    EXPECT_EQ(page[0]->praisenum, 3);
    EXPECT_EQ(hudText(), "已经赞过");

    // The id arrives as text and is matched against the list from the front: the first post 7 goes
    // from 3 to 4, and the second one with the same id keeps 3.
    const Value liked{{"isLiked", true}, {"itemId", "7"}};
    platform::NotificationCenter::defaultCenter().post(community::kNotificationCircleDiscussPrise, {}, &liked);
    EXPECT_EQ(page[0]->praisenum, 4);
    EXPECT_EQ(page[2]->praisenum, 3);
    // "70" begins with "7" but belongs to no post in the list.
    const Value other{{"isLiked", true}, {"itemId", "70"}};
    platform::NotificationCenter::defaultCenter().post(community::kNotificationCircleDiscussPrise, {}, &other);
    EXPECT_EQ(page[1]->praisenum, 3);
}

TEST_F(ComicCircleViewTest, APageIsAppliedOnlyRightAfterThePageTheListEndsAt) {
    answerLast(Topics{post(1), post(2)});
    tab->pullUpRefreshDataInfo();
    // A second pull-up before the first is answered asks for page 3, so pages 2 and 3 are pending
    // together and can be answered in either order.
    tab->pullUpRefreshDataInfo();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(param("pageno"), "3");
    lists[2].answer(Topics{post(5)}, std::nullopt);  // page 3 before page 2: dropped
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 2}));
    // Page 2 directly follows page 1, where the list ends, so it is applied. The dropped page 3 is
    // not brought back by this; it has to be asked for again.
    lists[1].answer(Topics{post(3), post(4)}, std::nullopt);
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 2, 3, 4}));
    lists[1].answer(Topics{post(3), post(4)}, std::nullopt);  // the same page again: once
    EXPECT_EQ(tab->dataInfoArray().size(), 4u);
    // The next number follows the last applied page, 2, and not the last one asked for: the
    // request is for page 3 again, not 4.
    tab->pullUpRefreshDataInfo();
    EXPECT_EQ(param("pageno"), "3");
}

// An answer that is neither a list nor an error changes nothing: the footer ends and the next
// pull-up asks the same page again.
TEST_F(ComicCircleViewTest, AnAnswerThatIsNoListEndsTheFooterAndThePageIsAskedAgain) {
    answerLast(Topics{post(1), post(2)});
    auto footer = tab->myTableView()->loadMoreFooter();
    // Starts the pull-up through the footer, which makes the request itself and is left turning
    // until an answer ends it.
    footer->beginRefreshing();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(param("pageno"), "2");
    answerLast(std::nullopt);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 2}));
    footer->beginRefreshing();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(param("pageno"), "2");
    answerLast(Topics{post(3)});
    EXPECT_EQ(idsOf(tab->dataInfoArray()), (std::vector<long long>{1, 2, 3}));
    EXPECT_FALSE(footer->isRefreshing());
}

TEST_F(ComicCircleViewTest, OpeningAPostStopsLaterReloads) {
    answerLast(Topics{post(7)});
    tab->tableViewDidSelectRowAtIndexPath(*tab->myTableView(), ui::IndexPath::forRow(0, 0));
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->kind(), ScreenKind::DiscussDetail);
    EXPECT_EQ(detail->params().value("adIdValue", ""), "7");
    EXPECT_FALSE(tab->isRefreshData());
    // Selecting a row cleared the refresh flag, so this call sends nothing and the request count
    // stays at the one from SetUp.
    tab->refreshComicCircleView();
    EXPECT_EQ(lists.size(), 1u);
    // A row past the list opens nothing.
    nav->popViewControllerAnimated(false);
    // The arguments are row and section. Section 4 lies past the single review, so no screen is
    // pushed and the host stays on top.
    tab->tableViewDidSelectRowAtIndexPath(*tab->myTableView(), ui::IndexPath::forRow(0, 4));
    EXPECT_EQ(nav->topViewController(), host);
}

TEST_F(ComicCircleViewTest, InsetKeepsTheContentInPlaceAndDragsReportTheirDirection) {
    Topics page;
    // Ten posts give the table content to scroll over.
    for (int i = 0; i < 10; ++i) page.push_back(post(100 + i));
    answerLast(page);
    // The offset changes by the inset's growth with its sign turned: -100 - 100 = -200, then -200
    // - 50 = -250. Offset plus inset stays at -100 throughout.
    tab->resetScrollViewOffsetY(-100);
    tab->resetScrollViewTopInsetHeight(100);
    EXPECT_EQ(tab->myTableView()->contentInset().top, 100);
    EXPECT_EQ(tab->myTableView()->contentOffset().y, -200);
    tab->resetScrollViewTopInsetHeight(150);
    EXPECT_EQ(tab->myTableView()->contentOffset().y, -250);
    EXPECT_GT(direction->scrolls, 0);

    auto& table = *tab->myTableView();
    // The direction comes from comparing the offsets at the start and end of a drag: -250 to 40
    // reports true, 40 to 10 reports false. The final false argument means no deceleration
    // follows, so the report is due as soon as the drag ends.
    tab->scrollViewWillBeginDragging(table);
    table.setContentOffset({0, 40}, false);
    tab->scrollViewDidEndDragging(table, false);
    tab->scrollViewWillBeginDragging(table);
    table.setContentOffset({0, 10}, false);
    tab->scrollViewDidEndDragging(table, false);
    EXPECT_EQ(direction->directions, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace comiccircleviewtest

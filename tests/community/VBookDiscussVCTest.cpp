// The circle topic list: the parameters of each list kind, the cached page then page 1, the saved
// tab restored without a request, paging with sorts, empty and failed pages, answers for another
// tab dropped, the praise and reply notifications, praise with its roll-back, the post button, and
// the comic circle and circle screens of the registry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "community/circle/CircleCommunityManager.h"
#include "community/circle/CircleScreens.h"
#include "community/circle/CircleTopicRequests.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VBookDiscussVC.h"
#include "core/net/CommunityNotifications.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ProgressHUD.h"
#include "frame/PicturePostRouter.h"
#include "frame/PlaceholderScreen.h"
#include "frame/PostTopicRouter.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "core/util/RoundCornerImageView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace vbookdiscussvctest {
namespace {

namespace ui = platform::ui;
using platform::Value;
using Topics = VBookDiscussVC::Topics;

// Built through the same JSON reading as a server record. The default count of 5 makes a praise
// visible as 6 and its withdrawal as 5 again.
std::shared_ptr<CommunityItem> topic(long long id, long long praisenum = 5) {
    return CommunityItem::initWithJsonExcludeKeyWord(
        Value{{"id", id}, {"title", "话题" + std::to_string(id)}, {"content", "内容"}, {"praisenum", praisenum}, {"userid", 9}});
}

// Numbers run on from firstId: topics(300, 3) gives 300, 301 and 302. Tests give pages separate
// ranges, so the ids tell which answer a row came from.
Topics topics(long long firstId, int count) {
    Topics list;
    for (int i = 0; i < count; ++i) list.push_back(topic(firstId + i));
    return list;
}

std::vector<long long> idsOf(const Topics& list) {
    std::vector<long long> ids;
    for (const auto& t : list) ids.push_back(t->identifer);
    return ids;
}

// A list request caught on its way out. Nothing answers it until a test calls answer, so answers
// can come late, out of order, twice or not at all.
struct SentList {
    Value params;
    CircleTopicRequests::ListAnswer answer;
};

// The same for a praise or its withdrawal. An error text in the second argument makes the answer a
// failure; nullopt makes it a success.
struct SentPraise {
    bool praise;
    std::string discussId;
    std::function<void(const Value&, const std::optional<std::string>&)> answer;
};

// Runs the list screen without a server: the hooks put its requests into lists and praises in the
// order they were sent, and the tests answer them by hand. Much of what the screen uses is shared
// by the whole process, so it is reset on both sides of a test.
class VBookDiscussVCTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        GlobalUserInfo::resetForTesting();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        ScreenRegistry::resetForTesting();
        // After the reset, which would otherwise take these registrations away again.
        registerCircleScreens();
        // In place before a screen is built, since a screen asks for its list as soon as it is
        // pushed.
        CircleTopicRequests::setHooksForTesting(
            {[this](const Value& params, CircleTopicRequests::ListAnswer answer) { lists.push_back({params, std::move(answer)}); },
             [this](bool praise, const std::string& id, auto answer) { praises.push_back({praise, id, std::move(answer)}); }});
        nav = ui::NavigationController::withRoot(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
    }
    void TearDown() override {
        // The answers kept here may hold on to the screens that asked, so they are dropped before
        // the navigation controller.
        lists.clear();
        praises.clear();
        nav.reset();
        // The hooks capture this fixture and must not outlive it: a later request would write into
        // a destroyed object.
        CircleTopicRequests::setHooksForTesting({});
        PostTopicRouter::setShowPostTopicView({});
        ScreenRegistry::resetForTesting();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        GlobalUserInfo::sharedInstance().setUid(std::nullopt);
        GlobalUserInfo::sharedInstance().setIsLogin(false);
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }

    // Fills the circle before the push, because the push is what starts the first request.
    std::shared_ptr<VBookDiscussVC> open(long long communityid, long long identifer, const std::string& title = "") {
        auto screen = std::make_shared<VBookDiscussVC>();
        screen->circleItem.communityid = communityid;
        screen->circleItem.identifer = identifer;
        screen->circleItem.sectiontitle = title;
        push(screen);
        return screen;
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        // Moves the clock on and lays out, so the screen has appeared and its rows exist when the
        // caller goes on.
        nav->pushViewController(screen, false);
        advance(0.5);
        window->layoutIfNeeded();
    }
    // Answers the request sent `index` (from the start) with a page or a failure.
    void answer(std::size_t index, const std::optional<Topics>& page, const std::optional<std::string>& error = std::nullopt) {
        // A failed ASSERT leaves this helper but not the test that called it, so the test runs on
        // with the request unanswered.
        ASSERT_LT(index, lists.size());
        lists[index].answer(page, error);
    }
    // Answers the newest request. Where an older one is still open, tests note its index and use
    // answer instead.
    void answerLast(const std::optional<Topics>& page, const std::optional<std::string>& error = std::nullopt) {
        ASSERT_FALSE(lists.empty());
        answer(lists.size() - 1, page, error);
    }
    // Looks at the newest request. A missing key and no request at all both read as an empty
    // string, so tests that could confuse them check the number of requests as well.
    std::string param(const char* key) const { return lists.empty() ? "" : lists.back().params.value(key, ""); }
    // Reads the details line; no HUD gives an empty string, the same as a HUD without details.
    static std::string hudText(const std::shared_ptr<VBookDiscussVC>& screen) {
        auto hud = ProgressHUD::HUDForView(*screen->view());
        return hud ? hud->detailsLabelText() : std::string();
    }
    void signIn() {
        // The number topic() gives its authors, and the userid the parameter test expects.
        GlobalUserInfo::sharedInstance().setUid(std::string("9"));
        GlobalUserInfo::sharedInstance().setIsLogin(true);
    }

    // Oldest first, so an index noted as size() - 1 right after a request keeps pointing at it
    // while later ones are added.
    std::vector<SentList> lists;
    std::vector<SentPraise> praises;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(VBookDiscussVCTest, EachListKindSendsItsParameters) {
    // The two numbers and the tab go in; the strings are the parameters expected, and category is
    // what circleNameType() has to return for that list.
    struct Case {
        const char* what;
        long long communityid, identifer;
        bool latestTab;
        const char *community, *section, *type, *isgood, *sort;
        long long category;
    };
    // isgood tells the lists apart: "1" for a boutique tab, "0" for a latest tab, "2" where there
    // are no tabs. In the first row 77 goes in but "0" comes out, as the general circle ignores
    // its number.
    const std::vector<Case> cases = {
        {"general discussion, whatever its number", 1, 77, false, "1", "0", "0", "2", "1", 0},
        {"a comic's circle", 2, 345, false, "2", "345", "0", "2", "1", 5},
        {"a circle without a number", 2, 0, false, "2", "0", "0", "2", "1", 0},
        {"book reviews, boutique", 2, 2, false, "2", "2", "3", "1", "1", 1},
        {"book reviews, latest", 2, 2, true, "2", "2", "3", "0", "1", 2},
        {"themes, boutique", 6, 6, false, "6", "6", "0", "1", "1", 3},
        {"themes, latest", 6, 6, true, "6", "6", "0", "0", "1", 4},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list saved by an earlier case could be restored without a request, and there would be
        // no parameters to look at.
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        lists.clear();
        auto screen = open(c.communityid, c.identifer);
        // A screen with tabs opens on the boutique and asks for it first. The tap sends a second
        // request, which is the one param reads.
        if (c.latestTab) screen->tapBoutiqueAndDynamicBtn(*screen->dynamicBtn());
        ASSERT_FALSE(lists.empty());
        EXPECT_EQ(param("communityid"), c.community);
        EXPECT_EQ(param("communitysectionid"), c.section);
        EXPECT_EQ(param("type"), c.type);
        EXPECT_EQ(param("isgood"), c.isgood);
        EXPECT_EQ(param("sort"), c.sort);
        EXPECT_EQ(param("pageno"), "1");
        EXPECT_EQ(param("pagesize"), "20");
        EXPECT_EQ(param("userid"), "9");
        EXPECT_EQ(screen->circleNameType(), c.category);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(VBookDiscussVCTest, ACachedPageShowsAtOnceAndPageOneReplacesIt) {
    // Stored under the category and number that open(2, 12) looks up; the ids from 300 keep the
    // cached rows apart from the server's.
    CircleCommunityManager::cacheToDBWithResult(topics(300, 3), CircleCommunityManager::kCategoryCircle, "12");
    auto screen = open(2, 12, "海贼王");
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{300, 301, 302}));
    // The cached rows do not spare the request: exactly one goes out, for page 1.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(param("pageno"), "1");
    answerLast(topics(1, 2));
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{1, 2}));
    // One height per topic. The two arrays are read by the same index, so they have to be replaced
    // together.
    EXPECT_EQ(screen->cellHeightArray().size(), 2u);
    EXPECT_EQ(screen->myTableView()->numberOfSections(), 2);
    // Page 1 also replaces the stored copy, so the next opening shows 1 and 2 and no longer 300 to
    // 302.
    const auto stored = CircleCommunityManager::cachedResultFromDBWithCiclrType(CircleCommunityManager::kCategoryCircle, "12");
    ASSERT_TRUE(stored);
    EXPECT_EQ(idsOf(*stored), (std::vector<long long>{1, 2}));
}

TEST_F(VBookDiscussVCTest, ASavedBoutiqueListIsRestoredWithoutARequest) {
    auto first = open(2, 2, "书评");
    ASSERT_EQ(lists.size(), 1u);
    // A page of 20 and one of 4 make the 24 rows on page 2 that have to come back below.
    answerLast(topics(10, 20));
    first->pullUpRefreshDataInfo();
    answerLast(topics(30, 4));
    // Leaving from the latest tab shows that the boutique's list is kept apart from it, and that a
    // new screen starts on the boutique.
    first->tapBoutiqueAndDynamicBtn(*first->dynamicBtn());
    answerLast(topics(50, 3));
    nav->popToRootViewControllerAnimated(false);
    advance(0.5);

    const std::size_t sent = lists.size();
    // A new screen object: what it shows at once can't come from the members of the first one.
    auto again = open(2, 2, "书评");
    EXPECT_EQ(lists.size(), sent) << "no request";
    EXPECT_TRUE(again->boutiqueBtn()->isSelected());
    EXPECT_EQ(again->pageNum(), 2);
    EXPECT_EQ(again->dataInfoArray().size(), 24u);
    // The heights are restored along with the topics, or the rows would have none to be laid out
    // with.
    EXPECT_EQ(again->cellHeightArray().size(), 24u);
    EXPECT_EQ(again->dataInfoArray().front()->identifer, 10);
    // A pull-down asks the server again.
    again->pullDownRefreshData();
    EXPECT_EQ(lists.size(), sent + 1);
    EXPECT_EQ(param("pageno"), "1");
    // The restored tab still counts when asking: the refresh goes to the boutique, not to the
    // latest list looked at last.
    EXPECT_EQ(param("isgood"), "1");
}

// The page number has to go from 3 back to 1 along with the rows. Otherwise the new order would
// start in the middle, or follow on from the 60 rows of the old one.
TEST_F(VBookDiscussVCTest, SortFourAfterTwoPullUpsAsksPageOneAndShowsOnlyIt) {
    auto screen = open(1, 0);
    answerLast(topics(100, 20));
    screen->pullUpRefreshDataInfo();
    answerLast(topics(200, 20));
    screen->pullUpRefreshDataInfo();
    answerLast(topics(300, 20));
    EXPECT_EQ(param("pageno"), "3");
    EXPECT_EQ(screen->dataInfoArray().size(), 60u);

    screen->tapSortButton(*screen->discussBtn());
    EXPECT_TRUE(screen->dataInfoArray().empty()) << "emptied before the request";
    // Both have to happen together: a table still counting 60 sections over an empty list would
    // ask for topics that are gone.
    EXPECT_EQ(screen->myTableView()->numberOfSections(), 0) << "and the table reloaded at once";
    EXPECT_TRUE(screen->discussBtn()->isSelected());
    EXPECT_FALSE(screen->sortBtn()->isSelected());
    EXPECT_EQ(param("pageno"), "1");
    EXPECT_EQ(param("sort"), "4");
    answerLast(topics(900, 5));
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{900, 901, 902, 903, 904}));
}

// An empty page is an answer, so page 2 counts as read and the next pull-up asks page 3. After a
// failure the page is stepped back and asked again.
TEST_F(VBookDiscussVCTest, AnEmptyPageKeepsTheListAndTheNextPullAsksTheFollowingPage) {
    auto screen = open(2, 12);
    answerLast(topics(1, 20));
    screen->pullUpRefreshDataInfo();
    answerLast(Topics{});
    EXPECT_EQ(hudText(screen), VBookDiscussVC::kNoMore);
    EXPECT_EQ(screen->dataInfoArray().size(), 20u);
    screen->pullUpRefreshDataInfo();
    EXPECT_EQ(param("pageno"), "3");
}

TEST_F(VBookDiscussVCTest, AnAnswerIsAppliedOnlyToTheRequestItAnswers) {
    // A cached page shows first; the reader pulls up before page 1 has come.
    CircleCommunityManager::cacheToDBWithResult(topics(1, 3), CircleCommunityManager::kCategoryDiscuss, "0");
    auto screen = open(1, 0);
    ASSERT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{1, 2, 3}));
    // Page 1 stays unanswered for now; its index is kept so that it can be answered after the
    // pull-up's request.
    const std::size_t pageOne = lists.size() - 1;
    // The list holds no page of the server's yet: the pull-up asks page 1 as well.
    screen->pullUpRefreshDataInfo();
    // Cached rows don't count as a page. Asking page 2 here would leave out the server's page 1.
    ASSERT_EQ(param("pageno"), "1");
    const std::size_t pulled = lists.size() - 1;
    // Either page 1 replaces what the cache showed; the next pull-up asks page 2 and appends it.
    answer(pulled, topics(1, 3));
    // Three rows, not six: the page takes the place of the cached rows although it brings the same
    // topics.
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{1, 2, 3}));
    // The first request's answer comes last and is a page 1 as well, so replacing again leaves the
    // same three rows.
    answer(pageOne, topics(1, 3));
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{1, 2, 3}));
    screen->pullUpRefreshDataInfo();
    ASSERT_EQ(param("pageno"), "2");
    answerLast(topics(21, 3));
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{1, 2, 3, 21, 22, 23}));
    // The same page answered twice is appended once.
    answerLast(topics(21, 3));
    // Still 3 + 3 rows. A second append would show topics 21 to 23 twice.
    EXPECT_EQ(screen->dataInfoArray().size(), 6u);

    // A pull-down during a pull-up: the page-3 answer belongs to the list the pull-down replaced.
    screen->pullUpRefreshDataInfo();
    const std::size_t pageThree = lists.size() - 1;
    screen->pullDownRefreshData();
    // The older request answers first, while the pull-down is still out, and none of its topics 31
    // to 33 may appear.
    answer(pageThree, topics(31, 3));
    answerLast(topics(101, 2));
    EXPECT_EQ(idsOf(screen->dataInfoArray()), (std::vector<long long>{101, 102}));
    screen->pullUpRefreshDataInfo();
    // The count starts again from the pull-down's page 1; the page 3 asked earlier leaves no trace
    // in it.
    EXPECT_EQ(param("pageno"), "2");
}

TEST_F(VBookDiscussVCTest, AFailedPageEndsTheFooterAndStepsThePageBack) {
    auto screen = open(2, 12);
    answerLast(topics(1, 20));
    auto footer = screen->myTableView()->loadMoreFooter();
    // Started through the footer and not by calling the screen, so that the footer is really
    // turning and its end can be checked.
    footer->beginRefreshing();  // the pull-up
    ASSERT_EQ(param("pageno"), "2");
    answerLast(std::nullopt, std::string("timeout"));
    EXPECT_EQ(hudText(screen), VBookDiscussVC::kNetworkError);
    EXPECT_FALSE(footer->isRefreshing());
    // Asking had moved the page from 1 to 2. Without the step back the next pull-up would ask page
    // 3, and page 2 would be missing from the list.
    EXPECT_EQ(screen->pageNum(), 1);
    EXPECT_EQ(screen->dataInfoArray().size(), 20u);
    footer->beginRefreshing();
    EXPECT_EQ(param("pageno"), "2");
    // A plain answer that is neither a list nor an error changes nothing: the footer ends and the
    // next pull-up asks the same page.
    answerLast(std::nullopt);
    EXPECT_EQ(screen->dataInfoArray().size(), 20u);
    EXPECT_FALSE(footer->isRefreshing());
    const std::size_t sent = lists.size();
    footer->beginRefreshing();
    // Exactly one more request shows that the footer was free to start again after the odd answer.
    ASSERT_EQ(lists.size(), sent + 1);
    EXPECT_EQ(param("pageno"), "2");
    answerLast(topics(21, 20));
    EXPECT_EQ(screen->dataInfoArray().size(), 40u);
}

// A pull-up on one tab, then the other tab, restored without a request: its footer is not left
// turning and its next pull-up asks its own next page.
TEST_F(VBookDiscussVCTest, ATabRestoredDuringAPullUpPagesOn) {
    // The boutique gets its page 1 first; a tab without an answered page has nothing to restore.
    auto screen = open(2, 2, "书评");
    answerLast(topics(10, 20));
    screen->tapBoutiqueAndDynamicBtn(*screen->dynamicBtn());
    answerLast(topics(50, 20));
    auto footer = screen->myTableView()->loadMoreFooter();
    footer->beginRefreshing();
    ASSERT_EQ(param("isgood"), "0");
    // This pull-up belongs to the latest tab and is still out when the reader changes over.
    const std::size_t latestPageTwo = lists.size() - 1;
    screen->tapBoutiqueAndDynamicBtn(*screen->boutiqueBtn());
    ASSERT_EQ(lists.size(), latestPageTwo + 1) << "restored without a request";
    EXPECT_EQ(screen->dataInfoArray().size(), 20u);
    // The turning belonged to the other tab's request. Nothing is on its way for this one, so no
    // answer would come to end it.
    EXPECT_FALSE(footer->isRefreshing());
    answer(latestPageTwo, topics(70, 20));  // the other tab's late answer
    // The first id and the size together show that topics 70 to 89 were neither put in place of
    // the list nor added to it.
    EXPECT_EQ(idsOf(screen->dataInfoArray()).front(), 10);
    EXPECT_EQ(screen->dataInfoArray().size(), 20u);

    footer->beginRefreshing();
    ASSERT_EQ(lists.size(), latestPageTwo + 2);
    EXPECT_EQ(param("isgood"), "1");
    // The boutique has read its page 1 alone, so page 2 is next, whatever the latest tab had asked
    // for.
    EXPECT_EQ(param("pageno"), "2");
    answerLast(topics(30, 20));
    EXPECT_EQ(screen->dataInfoArray().size(), 40u);
    EXPECT_FALSE(footer->isRefreshing());
}

TEST_F(VBookDiscussVCTest, AnAnswerForAnotherTabOrSortIsDropped) {
    auto reviews = open(2, 2);
    ASSERT_EQ(lists.size(), 1u);  // the boutique tab's page 1, still on its way
    // Two requests are now open, one per tab. Index 0 is the boutique's, although the latest tab
    // is on show.
    reviews->tapBoutiqueAndDynamicBtn(*reviews->dynamicBtn());
    ASSERT_EQ(lists.size(), 2u);
    answer(0, topics(1, 5));
    EXPECT_TRUE(reviews->dataInfoArray().empty()) << "the boutique answer is not shown on the latest tab";
    EXPECT_FALSE(CircleCommunityManager::sharedCircleCommunityManager().needReloadDataForCategory(1));
    answer(1, topics(50, 2));
    EXPECT_EQ(idsOf(reviews->dataInfoArray()), (std::vector<long long>{50, 51}));
    // Latest pages are not cached.
    EXPECT_FALSE(CircleCommunityManager::cachedResultFromDBWithCiclrType(2, "2").has_value());

    // Empties the record so that the general circle's requests count from index 0 again.
    lists.clear();
    auto plain = open(1, 0);
    plain->tapSortButton(*plain->issueBtn());
    ASSERT_EQ(lists.size(), 2u);
    // The rows went when the sort was tapped, so an old answer would be easy to take for the new
    // list; it is the sort it was asked with that rules it out.
    answer(0, topics(1, 5));
    EXPECT_TRUE(plain->dataInfoArray().empty()) << "a sort-1 answer after sort 3 was chosen";
    answer(1, topics(7, 1));
    EXPECT_EQ(idsOf(plain->dataInfoArray()), (std::vector<long long>{7}));
}

TEST_F(VBookDiscussVCTest, NotificationsChangeTheFirstMatchingTopicOnly) {
    auto screen = open(1, 0);
    // Topic 7 stands twice, as can happen when pages overlap. The list holds these same records,
    // so the tests read the screen's changes straight from page.
    Topics page = {topic(7, 5), topic(8, 1), topic(7, 5)};
    answerLast(page);
    auto& centre = platform::NotificationCenter::defaultCenter();
    const Value liked{{"isLiked", true}, {"itemId", "7"}};
    centre.post(community::kNotificationCircleDiscussPrise, {}, &liked);
    EXPECT_TRUE(page[0]->ispraised);
    // 5 becomes 6 on the first record, while the second with the same id keeps its 5. The itemId
    // comes as text and is matched against the topic's number.
    EXPECT_EQ(page[0]->praisenum, 6);
    EXPECT_FALSE(page[2]->ispraised);
    EXPECT_EQ(page[2]->praisenum, 5);
    const Value unliked{{"isLiked", false}, {"itemId", "8"}};
    centre.post(community::kNotificationCircleDiscussPrise, {}, &unliked);
    // A withdrawn like takes one off: 1 becomes 0.
    EXPECT_EQ(page[1]->praisenum, 0);
    const Value replied{{"itemId", "7"}};
    centre.post(community::kNotificationCircleDiscussReply, {}, &replied);
    EXPECT_EQ(page[0]->replycount, 1);
    EXPECT_EQ(page[2]->replycount, 0);
    // No topic has this number, so the notification passes without touching a row.
    const Value other{{"itemId", "99"}};
    centre.post(community::kNotificationCircleDiscussReply, {}, &other);
    EXPECT_EQ(page[1]->replycount, 0);
}

TEST_F(VBookDiscussVCTest, PraiseIsRolledBackOnFailureAndAnswersFindTheirTopic) {
    auto screen = open(1, 0);
    Topics page = {topic(7, 5), topic(8, 2)};
    answerLast(page);
    // A loose button is enough: clickSupport takes the row from its tag and the wish to praise or
    // withdraw from its selected state.
    ui::Button button;

    // Signed out: the login screen, the button unselected, nothing sent.
    button.setTag(0);
    button.setSelected(true);
    screen->clickSupport(button);
    // The cell has already flipped the button by this time, so it has to be flipped back when
    // nothing is sent.
    EXPECT_FALSE(button.isSelected());
    EXPECT_TRUE(praises.empty());
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // Returning from the login screen reloads page 1 (the cached copy first).
    ASSERT_EQ(lists.size(), 2u);
    // The reload has to be answered with these same records, so that page goes on showing what the
    // screen holds.
    answerLast(page);

    signIn();
    button.setSelected(true);  // the cell flips the button before it calls
    screen->clickSupport(button);
    ASSERT_EQ(praises.size(), 1u);
    EXPECT_TRUE(praises[0].praise);
    EXPECT_EQ(praises[0].discussId, "7");
    EXPECT_EQ(hudText(screen), "") << "nothing is said before the answer";
    // The topic changes before the server has answered. The message waits, because an error may
    // still undo the change.
    EXPECT_TRUE(page[0]->ispraised);
    // The error text goes to the reader as it came, in place of a message of the screen's own.
    praises[0].answer(Value(), std::string("服务器忙"));
    EXPECT_FALSE(page[0]->ispraised) << "rolled back";
    EXPECT_EQ(page[0]->praisenum, 5);
    EXPECT_EQ(hudText(screen), "服务器忙");

    // The list is reloaded (topic 8 now first) before the praise of topic 7 answers.
    button.setSelected(true);
    screen->clickSupport(button);
    ASSERT_EQ(praises.size(), 2u);
    screen->pullDownRefreshData();
    // The rows change places: row 0 held topic 7 when the praise was sent and holds topic 8 when
    // it answers.
    answerLast(Topics{page[1], page[0]});
    praises[1].answer(Value::array(), std::nullopt);
    EXPECT_EQ(hudText(screen), VBookDiscussVC::kPraised) << "once the server took it";
    EXPECT_TRUE(page[0]->ispraised);
    EXPECT_EQ(page[0]->praisenum, 6);
    // Topic 8 keeps its 2. An answer applied by row number would have changed it in place of topic
    // 7.
    EXPECT_EQ(page[1]->praisenum, 2);

    // Withdrawing.
    button.setTag(1);
    button.setSelected(false);
    screen->clickSupport(button);
    ASSERT_EQ(praises.size(), 3u);
    EXPECT_FALSE(praises[2].praise);
    praises[2].answer(Value::array(), std::nullopt);
    EXPECT_EQ(hudText(screen), VBookDiscussVC::kPraiseWithdrawn);
    EXPECT_FALSE(page[0]->ispraised);
    EXPECT_EQ(page[0]->praisenum, 5);

    // A tag past the list does nothing.
    button.setTag(5);
    screen->clickSupport(button);
    EXPECT_EQ(praises.size(), 3u);
}

TEST_F(VBookDiscussVCTest, ThePostButtonOpensTheChooserAndSendsItsLabel) {
    struct Case {
        long long communityid, identifer;
        const char* label;
    };
    // Each opening of the chooser is recorded, so a button that fired twice would give two
    // entries.
    std::vector<std::pair<std::shared_ptr<ui::ViewController>, std::shared_ptr<PostNewTopicRequest>>> shown;
    PostTopicRouter::setShowPostTopicView([&shown](const auto& homeVC, const auto& request) { shown.emplace_back(homeVC, request); });
    for (const Case& c : {Case{2, 2, "书评"}, Case{1, 0, "讨论区"}, Case{2, 345, "讨论区"}, Case{6, 6, "讨论区"}}) {
        SCOPED_TRACE(c.label);
        shown.clear();
        // The events of the case before would otherwise be counted too.
        platform::AnalyticsSDK::resetForTesting();
        auto screen = open(c.communityid, c.identifer);
        // The sort menu belongs to the lists without tabs. It is opened first so that the post
        // button has something to close.
        if (!screen->isTabKind()) screen->tapNavigationDownMenu();
        screen->postButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_FALSE(screen->isCoverViewDown()) << "the sort menu closes";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, screen);
        EXPECT_EQ(shown[0].second->communityId, std::to_string(c.communityid));
        EXPECT_EQ(shown[0].second->communitysectionid, std::to_string(c.identifer));
        // The request refers to the screen weakly and does not keep it alive, hence the lock
        // before comparing.
        EXPECT_EQ(shown[0].second->homeVC.lock(), screen);
        const auto events = platform::AnalyticsSDK::recordedEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventId, VBookDiscussVC::kPostEvent);
        EXPECT_EQ(events[0].label, c.label);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(VBookDiscussVCTest, TheComicCircleOpensFromTheStoredComicOrAsTheGeneralTitle) {
    BigBook book;
    book.bigbook_id = 4321;
    book.bigbook_name = "龙珠";
    // Unlike the comic's own number, 4321, so the checks show which of the two the circle is
    // opened with.
    book.communitysectionid = 88;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));

    auto stored = std::dynamic_pointer_cast<VBookDiscussVC>(ScreenRegistry::makeScreen(ScreenKind::ComicCircle, {{"bigBookId", 4321}}));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->circleItem.communityid, 2);
    EXPECT_EQ(stored->circleItem.identifer, 88);
    EXPECT_EQ(stored->titleText(), "龙珠");
    push(stored);
    EXPECT_EQ(param("communitysectionid"), "88");
    EXPECT_EQ(param("type"), "0");
    EXPECT_EQ(param("isgood"), "2");

    // This comic isn't stored: the screen still opens in community 2, with section 0 and the
    // default title, and does not fail.
    auto missing = std::dynamic_pointer_cast<VBookDiscussVC>(ScreenRegistry::makeScreen(ScreenKind::ComicCircle, {{"bigBookId", 999}}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->circleItem.communityid, 2);
    EXPECT_EQ(missing->circleItem.identifer, 0);
    EXPECT_EQ(missing->titleText(), VBookDiscussVC::kDefaultTitle);

    auto circle = std::dynamic_pointer_cast<VBookDiscussVC>(ScreenRegistry::makeScreen(
        ScreenKind::DiscussCircle, {{"sectiontitle", "涂鸦精选"}, {"communityid", 6}, {"identifer", 6}}));
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->isTabKind());
    EXPECT_EQ(circle->titleText(), "涂鸦精选");
}

TEST_F(VBookDiscussVCTest, CircleRoutesKeepIdsAboveThirtyTwoBits) {
    // 2147483653 is just too big for a signed 32-bit number; 4294967301 cut to 32 bits would
    // become 5. Together they catch both kinds of narrowing on the way from the parameters to the
    // request.
    for (const long long id : {(1LL << 31) + 5, (1LL << 32) + 5}) {
        SCOPED_TRACE(id);
        BigBook book;
        book.bigbook_id = id;
        book.bigbook_name = "大";
        // One more than the comic's number, so the two can't be mistaken for each other.
        book.communitysectionid = id + 1;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
        auto comic = std::dynamic_pointer_cast<VBookDiscussVC>(ScreenRegistry::makeScreen(ScreenKind::ComicCircle, {{"bigBookId", id}}));
        ASSERT_TRUE(comic);
        EXPECT_EQ(comic->circleItem.identifer, id + 1);
        EXPECT_EQ(comic->titleText(), "大");

        auto circle = std::dynamic_pointer_cast<VBookDiscussVC>(
            ScreenRegistry::makeScreen(ScreenKind::DiscussCircle, {{"sectiontitle", "圈"}, {"communityid", 2}, {"identifer", id}}));
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->circleItem.identifer, id);
        push(circle);
        EXPECT_EQ(param("communitysectionid"), std::to_string(id));
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(VBookDiscussVCTest, ARowFilledManyTimesActsOncePerTap) {
    auto screen = open(1, 0);
    answerLast(Topics{topic(40)});
    auto table = screen->myTableView();
    // Filling a cell again must not add another action to its controls. After five more fillings a
    // single tap would then open several screens.
    for (int i = 0; i < 5; ++i) {
        table->reloadData();
        window->layoutIfNeeded();
    }
    auto cell = std::dynamic_pointer_cast<VBookDiscussCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    const std::size_t depth = nav->viewControllers().size();

    // The author's avatar opens one personal page.
    const auto avatar = cell->userIconImage->convertRectToView(cell->userIconImage->bounds(), window.get());
    window->tap({avatar.origin.x + avatar.size.width / 2, avatar.origin.y + avatar.size.height / 2});
    advance(0.5);
    // The depth is compared as well as the top screen, because a second page pushed by the same
    // tap would look just the same from above.
    ASSERT_EQ(nav->viewControllers().size(), depth + 1);
    auto person = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(person);
    EXPECT_EQ(person->kind(), ScreenKind::PersonHomePage);
    nav->popViewControllerAnimated(false);
    advance(0.5);

    // The reply count button, signed out, opens one login screen.
    ASSERT_EQ(nav->viewControllers().size(), depth);
    // Nobody signed in for this test, so the reply button leads to the login and not to the
    // keyboard.
    cell->postsIssueBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), depth + 1);
}

TEST_F(VBookDiscussVCTest, TopicsOpenTheirDetailOrPicturePageAndTheListIsKept) {
    auto screen = open(1, 0);
    // A picture topic: the type and community are set by hand after the JSON reading, and the
    // title is emptied so that one filled in later can be seen.
    auto picture = topic(41);
    picture->discusstype = 2;
    picture->communityid = 3;
    picture->title.clear();
    answerLast(Topics{topic(40), picture});
    screen->tableViewDidSelectRowAtIndexPath(*screen->myTableView(), ui::IndexPath::forRow(0, 0));
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->kind(), ScreenKind::DiscussDetail);
    EXPECT_EQ(detail->params().value("adIdValue", ""), "40") << "without the topic page's opener: the page by id";
    // Cleared on the way out, so that coming back from a topic keeps the rows and the place in the
    // list. A return from the login screen does reload.
    EXPECT_FALSE(screen->isRefreshData());
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(screen->dataInfoArray().size(), 2u) << "kept on return, no reload";
    const std::size_t sent = lists.size();

    screen->tableViewDidSelectRowAtIndexPath(*screen->myTableView(), ui::IndexPath::forRow(0, 1));
    auto post = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(post);
    EXPECT_EQ(post->kind(), ScreenKind::WallPaperDIYDetail);
    EXPECT_EQ(post->params().value("idValue", ""), "41");
    // The default given here is true, so a missing parameter fails the check just as a wrong one
    // would.
    EXPECT_FALSE(post->params().value("circleWallPaper", true)) << "a circle list offers no saving";
    nav->popViewControllerAnimated(false);

    // With the picture post page in place, the record itself goes there, titled "壁纸".
    std::shared_ptr<CommunityItem> given;
    // Starts as true so that the false expected below must have been passed by the list.
    bool offersSaving = true;
    PicturePostRouter::setPicturePostPage([&](std::shared_ptr<CommunityItem> item, bool circleWallPaper) {
        given = item;
        offersSaving = circleWallPaper;
        return std::make_shared<ui::ViewController>();
    });
    screen->tableViewDidSelectRowAtIndexPath(*screen->myTableView(), ui::IndexPath::forRow(0, 1));
    // Taken out again at once: the function refers to this test's local variables, and TearDown
    // does not remove it.
    PicturePostRouter::setPicturePostPage({});
    // The very record of the list is handed over, not a copy, so the title set for the page is
    // seen in picture too.
    EXPECT_EQ(given, picture);
    EXPECT_EQ(picture->title, "壁纸");
    EXPECT_FALSE(offersSaving);
    nav->popViewControllerAnimated(false);

    // A row past the list opens nothing.
    screen->tableViewDidSelectRowAtIndexPath(*screen->myTableView(), ui::IndexPath::forRow(0, 7));
    EXPECT_EQ(nav->topViewController(), screen);
    // Opening and leaving three topic pages and tapping past the end sent no list request after
    // the first page.
    EXPECT_EQ(lists.size(), sent);
}

}  // namespace
}  // namespace vbookdiscussvctest

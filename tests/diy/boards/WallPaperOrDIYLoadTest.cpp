// The board's load step, paging, tabs and the events that reload it, against hand-answered requests.
#include "core/net/CommunityNotifications.h"
#include "platform/runtime/NotificationCenter.h"
#include "tests/diy/boards/BoardFixture.h"

namespace boardstest {
namespace {

class BoardLoadTest : public BoardFixture {};

// One start of the board: what the cache and the store held, how page 1 answers, and what shows.
TEST_F(BoardLoadTest, TheLoadStepAtTheStart) {
    // None belongs to the case in which no request is expected, so there is nothing to answer.
    enum class Answer { None, Records, Failure, Empty };
    // The cached list goes to the stored cache and the saved one to the manager, both under
    // category 0. An empty saved list means that no kept tab is set up.
    struct Case {
        std::string name;
        Records cached;
        Records saved;
        Answer answer;
        std::vector<long long> shownBeforeAnswer;
        std::vector<long long> shownAfter;
        std::string hud;
        bool requested;
    };
    const std::vector<Case> cases = {
        {"cache first, then page 1", posts(1, 2), {}, Answer::Records, {1, 2}, {50, 51, 52}, "", true},
        {"nothing cached, page 1", {}, {}, Answer::Records, {}, {50, 51, 52}, "", true},
        {"first page failed", posts(1, 2), {}, Answer::Failure, {1, 2}, {1, 2}, WallPaperOrDIYVC::kLoadFailed, true},
        {"first page empty", posts(1, 2), {}, Answer::Empty, {1, 2}, {1, 2}, "", true},
        {"saved tab restored", posts(1, 2), posts(70, 12), Answer::None, {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81},
         {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager().resetForTesting();
        // Written for empty lists too, so that a case starts from its own cache and not from the
        // 50, 51, 52 that the first case leaves under category 0.
        board::cacheToDBWithResult(c.cached, 0);
        if (!c.saved.empty()) {
            WallPaperOrDIYItem saved;
            saved.currentPage = 3;
            saved.dataList = c.saved;
            // Twelve posts make the list tall enough for this offset: a 300x400 picture in a
            // 145-point column gives a cell of about 223 points, so six rows reach about 1340
            // points in a 568-point screen.
            saved.contentOffset = {0, 120};
            manager().updateItemWithNewItem(saved, 0);
        }
        pages.clear();
        open(0);
        EXPECT_EQ(idsOf(screen->data), c.shownBeforeAnswer);
        ASSERT_EQ(pages.size(), c.requested ? 1u : 0u);
        // A restored tab brings back its page number and scroll position along with its posts, and
        // sends nothing.
        if (!c.requested) {
            EXPECT_EQ(screen->currentPage, 3);
            EXPECT_EQ(screen->collectionView->contentOffset().y, 120);
        } else {
            EXPECT_EQ(pages[0].category, 0);
            EXPECT_EQ(pages[0].page, 1);
            switch (c.answer) {
                case Answer::Records: answerPage(posts(50, 3)); break;
                case Answer::Failure: answerPage(std::nullopt, std::string("网络错误")); break;
                case Answer::Empty: answerPage(Records{}); break;
                case Answer::None: break;
            }
            // Page 1 stays page 1 after a failure or an empty answer too; stepping back, as a
            // failed further page does, would leave the number at 0.
            EXPECT_EQ(screen->currentPage, 1);
        }
        // After a failure or an empty page the cached posts 1 and 2 must still be there.
        EXPECT_EQ(idsOf(screen->data), c.shownAfter);
        EXPECT_EQ(hud(), c.hud);
        if (c.answer == Answer::Records) {
            // The page is cached and kept for the category.
            EXPECT_EQ(idsOf(board::cachedResultFromDB(0)), c.shownAfter);
            EXPECT_EQ(idsOf(manager().itemWithCategory(0)->dataList), c.shownAfter);
            EXPECT_EQ(manager().itemWithCategory(0)->currentPage, 1u);
        }
        // The board is popped and released before the next case resets the manager, so two boards
        // do not work on category 0 at once.
        nav->popToRootViewControllerAnimated(false);
        clearHud();
        screen.reset();
    }
}

TEST_F(BoardLoadTest, OfflineShowsTheCacheAndStillAsks) {
    board::cacheToDBWithResult(posts(1, 2), 2);
    // Set before open(), because the load step starts there. The cache is shown first, and the
    // failing answer must leave it in place.
    platform::StatusBar::setNetworkType(0);
    open(2);
    EXPECT_EQ(idsOf(screen->data), (std::vector<long long>{1, 2}));
    ASSERT_EQ(pages.size(), 1u);
    answerPage(std::nullopt, std::string("网络错误"));
    EXPECT_EQ(hud(), WallPaperOrDIYVC::kLoadFailed);
    EXPECT_EQ(idsOf(screen->data), (std::vector<long long>{1, 2}));
}

TEST_F(BoardLoadTest, FurtherPages) {
    open(0);
    answerPage(posts(1, 20));
    // A further page appends and is kept with its number.
    pullUp();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].page, 2);
    answerPage(posts(21, 5));
    EXPECT_EQ(screen->data.size(), 25u);
    // The manager's copy must follow the screen, since a return to the tab is served from it: 20
    // posts plus 5 give 25 at page 2.
    EXPECT_EQ(manager().itemWithCategory(0)->currentPage, 2u);
    EXPECT_EQ(manager().itemWithCategory(0)->dataList.size(), 25u);

    // A failed page steps back: the next pull asks for the same page again.
    pullUp();
    // The page 2 request was removed when it was answered, so the new one is at the front.
    EXPECT_EQ(pages[0].page, 3);
    answerPage(std::nullopt, std::string("网络错误"));
    EXPECT_EQ(screen->currentPage, 2);
    EXPECT_EQ(hud(), WallPaperOrDIYVC::kLoadFailed);
    // Without this the old message could still be up and be mistaken for the next one.
    clearHud();
    pullUp();
    EXPECT_EQ(pages[0].page, 3);

    // An empty page says so and stays advanced: the next pull asks for the page after it.
    answerPage(Records{});
    // An empty further page gives this message, whereas an empty page 1 gives none in the load
    // step test.
    EXPECT_EQ(hud(), WallPaperOrDIYVC::kNoMore);
    EXPECT_EQ(screen->currentPage, 3);
    EXPECT_EQ(screen->data.size(), 25u);
    clearHud();
    pullUp();
    EXPECT_EQ(pages[0].page, 4);
}

TEST_F(BoardLoadTest, TabsSwapWithinThePairAndComeBackWithoutARequest) {
    open(2);
    answerPage(posts(1, 20));
    EXPECT_TRUE(screen->goodButton->isSelected());

    // The selected tab does nothing.
    screen->goodButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(pages.empty());

    // Categories pair up as 0 with 1 and 2 with 3, the best tab being the even one, so this tap
    // goes from 2 to 3.
    screen->trendButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->category, 3);
    EXPECT_TRUE(screen->trendButton->isSelected());
    EXPECT_FALSE(screen->goodButton->isSelected());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].category, 3);
    EXPECT_EQ(pages[0].page, 1);
    answerPage(posts(100, 4));
    EXPECT_EQ(idsOf(screen->data), (std::vector<long long>{100, 101, 102, 103}));

    // Back to the best tab: its kept list, without a request.
    screen->goodButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->category, 2);
    EXPECT_TRUE(pages.empty());
    // These are the 20 posts of the first answer, taken from what the manager kept for category 2.
    EXPECT_EQ(screen->data.size(), 20u);
    const auto events = platform::AnalyticsSDK::recordedEvents();
    // This check also guards the subtraction below, which would wrap around in an unsigned type
    // with fewer than two events. Indexing from the end ignores events recorded earlier.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].label.value_or(""), "涂鸦动态");
    EXPECT_EQ(events.back().label.value_or(""), "涂鸦精品");
}

TEST_F(BoardLoadTest, AnAnswerForATabLeftSinceIsDropped) {
    open(0);
    ASSERT_EQ(pages.size(), 1u);
    screen->trendButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    // Both page 1 requests now wait, category 0 in front of category 1, so the next answer belongs
    // to the tab that was left.
    ASSERT_EQ(pages.size(), 2u);
    // The best tab's page 1 comes back late: neither shown nor kept nor cached, under any category.
    answerPage(posts(1, 3));
    EXPECT_TRUE(screen->data.empty());
    EXPECT_TRUE(board::cachedResultFromDB(0).empty());
    EXPECT_TRUE(board::cachedResultFromDB(1).empty());
    // Despite its name, this returns true when a category has a kept list to show again, so false
    // means that the late answer was not stored.
    EXPECT_FALSE(manager().needReloadDataForCategory(0));
    EXPECT_FALSE(manager().needReloadDataForCategory(1));
    answerPage(posts(10, 2));
    EXPECT_EQ(idsOf(screen->data), (std::vector<long long>{10, 11}));
    EXPECT_EQ(idsOf(board::cachedResultFromDB(1)), (std::vector<long long>{10, 11}));

    // A further page of a list reset since is dropped too, and leaves the page number alone.
    pullUp();
    ASSERT_EQ(pages.size(), 1u);
    screen->resetAndReloadData();
    ASSERT_EQ(pages.size(), 2u);
    // This answers the page 2 request made before the reset. If it were taken as current, the
    // failure would step the page from 1 down to 0 and show the load message.
    answerPage(std::nullopt, std::string("网络错误"));
    EXPECT_EQ(screen->currentPage, 1);
    EXPECT_EQ(hud(), "");
}

TEST_F(BoardLoadTest, AnUploadMovesToTheTrendTabFromPageOne) {
    for (int start : {0, 1, 2, 3}) {
        SCOPED_TRACE(start);
        manager().resetForTesting();
        pages.clear();
        WallPaperOrDIYItem saved;
        saved.currentPage = 4;
        saved.dataList = posts(500, 3);
        // The trend tab gets a kept list at page 4. Without a reset, moving there would restore
        // posts 500 to 502 and send no request. Starts 1 and 3 open directly on that list.
        manager().updateItemWithNewItem(saved, board::trendOf(start));
        open(start);
        // Starts 0 and 2 have already asked for their own page 1; dropping that request leaves the
        // upload's as the one to check.
        pages.clear();
        screen->uploadTopicSuccess();
        EXPECT_EQ(hud(), WallPaperOrDIYVC::kUploaded);
        EXPECT_EQ(screen->category, board::trendOf(start));
        EXPECT_TRUE(screen->trendButton->isSelected());
        EXPECT_FALSE(screen->goodButton->isSelected());
        // The trend tab's kept list was reset: page 1 is asked for.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].category, board::trendOf(start));
        EXPECT_EQ(pages[0].page, 1);
        EXPECT_TRUE(screen->data.empty());
        nav->popToRootViewControllerAnimated(false);
        clearHud();
        screen.reset();
    }
}

TEST_F(BoardLoadTest, ModerationNotificationsResetAndReload) {
    struct Case {
        const char* name;
        int start;
        int after;
    };
    // Only the add-good event changes the tab, from trend to best: 1 becomes 0, while 2 is a best
    // tab already and stays. The other two events reload the tab they find.
    const std::vector<Case> cases = {
        {community::kNotificationCircleAddGood, 1, 0},  {community::kNotificationCircleAddGood, 2, 2},
        {community::kNotificationCircleSendTop, 3, 3},  {community::kNotificationCircleDelete, 1, 1},
        {community::kNotificationCircleDelete, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.start));
        manager().resetForTesting();
        pages.clear();
        // Opening on the best tab first gives it a kept list as well. For start 1, add-good then
        // lands on category 0, whose posts 1 and 2 must have been dropped, or they would be shown
        // without a request.
        open(board::goodOf(c.start));
        answerPage(posts(1, 2));
        if (!board::isGood(c.start)) {
            screen->trendButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
            answerPage(posts(10, 2));
        }
        ASSERT_EQ(screen->category, c.start);
        // The checks follow without advancing the main loop, so the board has to react inside
        // post().
        platform::NotificationCenter::defaultCenter().post(c.name);
        EXPECT_EQ(screen->category, c.after);
        EXPECT_EQ(screen->goodButton->isSelected(), board::isGood(c.after));
        EXPECT_FALSE(manager().needReloadDataForCategory(c.after));
        // The earlier requests were answered and removed, so the one left comes from the
        // notification.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].category, c.after);
        EXPECT_EQ(pages[0].page, 1);
        nav->popToRootViewControllerAnimated(false);
        clearHud();
        screen.reset();
    }
}

}  // namespace
}  // namespace boardstest

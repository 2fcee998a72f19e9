/*
 * Drives the topics tab of a user's page against a scripted server and checks its paging, its
 * empty state, praise with its rollback, notifications from other screens and the screens that its
 * topics open. A test calls openTopics first, which waits for the first list answer, and then acts
 * through the footer, the cell callbacks or the notification centre. Requests are counted before
 * an action and awaited after it, so that an earlier request to the same path is not taken for the
 * new one.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "community/circle/HotViewsFrame.h"
#include "community/circle/HotspotsCell.h"
#include "community/post/PostPictureRouter.h"
#include "core/net/CommunityNotifications.h"
#include "frame/PlaceholderScreen.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "tests/community/PersonPageFixture.h"
#include "tests/support/Replies.h"

#include <nlohmann/json.hpp>

namespace ui = platform::ui;

namespace persontest {
namespace {

constexpr const char* kTopicsPath = "/comic/getdiscusslist_v2";

class PersonTopicsTest : public PersonPageFixture {
protected:
    // The author's page with its topics tab made and its first page answered.
    void openTopics(long long author) {
        open(topicBy(author, PersonPageSeed::kAuthorName));
        const int before = requests(kTopicsPath);
        page->setupTopicView();
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
        // its own checks.
        ASSERT_TRUE(waitForRequests(kTopicsPath, before + 1));
        settle();
    }
    void pullNext() {
        const int before = requests(kTopicsPath);
        // Starts the load through the footer, so the footer's link to the page is exercised along
        // with the request.
        page->topicTableView->loadMoreFooter()->beginRefreshing();
        ASSERT_TRUE(waitForRequests(kTopicsPath, before + 1));
        settle();
    }
    std::shared_ptr<CommunityItem> topic(std::size_t i) { return page->hotspotsCellFrameItems.at(i)->communityItem(); }
    // The page's callbacks take a cell by reference, so one is made on first use and kept for
    // later calls. No topic is put in it; the topic is passed beside it.
    HotspotsCell& anyCell() {
        if (!cell) cell = HotspotsCell::create();
        return *cell;
    }
    std::shared_ptr<HotspotsCell> cell;
};

TEST_F(PersonTopicsTest, PagesOfTwentyThenNoMoreAndTheNextPullAsksThePageAfter) {
    openTopics(PersonPageSeed::kAuthorId);
    auto last = server.script().lastRequest(kTopicsPath);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->body.is_null() ? last->query.at("userid") : last->body.value("userid", ""),
              std::to_string(PersonPageSeed::kAuthorId));
    EXPECT_EQ(page->hotspotsCellFrameItems.size(), 20u);
    pullNext();
    EXPECT_EQ(page->hotspotsCellFrameItems.size(), 40u);
    pullNext();
    EXPECT_EQ(page->hotspotsCellFrameItems.size(), 45u);
    EXPECT_TRUE(hudTexts().empty());
    pullNext();
    // The author's 45 topics fill pages of 20, 20 and 5. The fourth answer adds nothing, yet it
    // counts as a page: currentPage becomes 4, and the next pull takes it to 5 instead of asking
    // page 4 again.
    EXPECT_EQ(page->currentPage, 4);
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"没有更多了"});
    pullNext();
    EXPECT_EQ(page->currentPage, 5);
    EXPECT_FALSE(page->topicTableView->loadMoreFooter()->isHidden());
    // Gaps between topics, none above the first.
    EXPECT_DOUBLE_EQ(page->tableViewHeightForHeaderInSection(*page->topicTableView, 0), 0);
    EXPECT_DOUBLE_EQ(page->tableViewHeightForHeaderInSection(*page->topicTableView, 1), 9);
}

TEST_F(PersonTopicsTest, APageIsAppliedOnlyRightAfterThePageTheListEndsAt) {
    openTopics(PersonPageSeed::kAuthorId);
    ASSERT_EQ(page->hotspotsCellFrameItems.size(), 20u);
    std::vector<long long> firstPage;
    for (const auto& f : page->hotspotsCellFrameItems) firstPage.push_back(f->communityItem()->identifer);
    // Two pull-ups: page 2 is held at the server until page 3's answer has reached the screen. Every
    // request of the opening is answered first, so that the held request is page 2's.
    settleReplies();
    const int before = requests(kTopicsPath);
    // The hold falls on the next request to this path, so it has to be set before page 2 is asked.
    server.script().delayNext(kTopicsPath, testsupport::kHeld);
    // Calling the service directly leaves out the settle() in pullNext, so page 3 can be asked
    // while page 2 is still held.
    page->hotViewServiceWithType(2);
    ASSERT_TRUE(waitForRequests(kTopicsPath, before + 1));
    page->hotViewServiceWithType(2);
    ASSERT_TRUE(waitForRequests(kTopicsPath, before + 2));
    auto& http = platform::net::HttpClient::shared();
    // Only the held page is left on its way: page 3's answer has been handed to the screen.
    ASSERT_TRUE(runUntil([&] { return http.requestsInFlight() == 1; }, 60));
    EXPECT_EQ(page->hotspotsCellFrameItems.size(), 20u) << "page 3 applied before page 2";
    ASSERT_TRUE(testsupport::releaseHeld(server.script(), 60));
    // Pages 1 and 2 in order, each topic once; page 3, which came before page 2, was dropped.
    std::vector<long long> shown;
    for (const auto& f : page->hotspotsCellFrameItems) shown.push_back(f->communityItem()->identifer);
    ASSERT_EQ(shown.size(), 40u);
    // The order is compared before the sort below, which loses it. The sort is needed because
    // adjacent_find sees only equal neighbours.
    EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), shown.begin()));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()) << "no topic twice";
    // The next pull-up asks page 3 again.
    pullNext();
    // 40 topics and the 5 of page 3 make 45. Had the dropped answer moved the page number on, this
    // pull would have asked page 4 and the list would have stayed at 40.
    EXPECT_EQ(page->hotspotsCellFrameItems.size(), 45u);
}

// An empty first page differs from reaching the end of a list: the picture takes the place of the
// "没有更多了" message, and the footer is hidden instead of staying for another pull.
TEST_F(PersonTopicsTest, NoTopicsShowsThePictureAndHidesTheFooter) {
    openTopics(PersonPageSeed::kSilentAuthorId);
    EXPECT_TRUE(page->hotspotsCellFrameItems.empty());
    EXPECT_FALSE(page->topicNoDataImgView->isHidden());
    EXPECT_TRUE(page->topicTableView->loadMoreFooter()->isHidden());
    EXPECT_TRUE(hudTexts().empty());
}

TEST_F(PersonTopicsTest, PraiseSignedOutOpensTheLoginAndChangesNothing) {
    openTopics(PersonPageSeed::kAuthorId);
    const long long before = topic(0)->praisenum;
    page->hotspotsCellPraiseHotView(anyCell(), topic(0));
    advance(0.6);
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    EXPECT_EQ(topic(0)->praisenum, before);
}

TEST_F(PersonTopicsTest, PraiseAndWithdrawalMoveTheCountByOne) {
    signIn(apiserver::SampleCatalogue::kFirstUserId + 6);
    openTopics(PersonPageSeed::kAuthorId);
    auto t = topic(1);
    const long long before = t->praisenum;
    page->hotspotsCellPraiseHotView(anyCell(), t);
    // The count and the flag change within the call, before the server has answered. The test sees
    // it through t, which is the same item the page holds.
    EXPECT_EQ(t->praisenum, before + 1);
    EXPECT_TRUE(t->ispraised);
    // The message comes once the server has taken the praise.
    EXPECT_TRUE(hudTexts().empty());
    settleReplies();
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"已赞"});
    page->hotspotsCellPraiseHotView(anyCell(), t);
    EXPECT_EQ(t->praisenum, before);
    EXPECT_FALSE(t->ispraised);
    settleReplies();
    // Checked again after the reply, because an answer that also adjusted the count would move it
    // twice.
    EXPECT_EQ(t->praisenum, before);
}

TEST_F(PersonTopicsTest, AFailedPraiseRollsBack) {
    signIn(apiserver::SampleCatalogue::kFirstUserId + 6);
    openTopics(PersonPageSeed::kAuthorId);
    // The failure has to be scripted before the praise is sent. The test then looks only at the
    // state after the answer, when the count raised at the tap has been taken back.
    scriptFailure("/comic/praiseadd");
    auto t = topic(1);
    const long long before = t->praisenum;
    page->hotspotsCellPraiseHotView(anyCell(), t);
    ASSERT_TRUE(waitForRequests("/comic/praiseadd", 1));
    settle();
    EXPECT_EQ(t->praisenum, before);
    EXPECT_FALSE(t->ispraised);
}

TEST_F(PersonTopicsTest, OtherScreensPraiseAndRepliesReachTheFirstMatch) {
    openTopics(PersonPageSeed::kAuthorId);
    auto t = topic(3);
    const long long praise = t->praisenum, replies = t->replycount;
    const auto id = std::to_string(t->identifer);
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The item id travels as text although the topic keeps a number, so it is converted before
    // posting.
    const Value liked{{community::kIsLikedKey, true}, {community::kItemIdKey, id}};
    centre.post(community::kNotificationCircleDiscussPrise, {}, &liked);
    centre.post(community::kItemLikedOrUnlikedNotification, {}, &liked);
    const Value replied{{community::kItemIdKey, id}};
    centre.post(community::kItemReplyNotification, {}, &replied);
    // Both like notifications name the same topic and each adds one, even though the first has
    // already marked it as praised: a count of 10 would become 12.
    EXPECT_EQ(t->praisenum, praise + 2);
    EXPECT_TRUE(t->ispraised);
    EXPECT_EQ(t->replycount, replies + 1);
    // Gone pages hear nothing.
    page.reset();
    nav->popViewControllerAnimated(false);
    // The test's reference and the navigation stack's are both dropped, and the time lets the
    // transition finish. The topic itself lives on through t, so a late change to it would still
    // show.
    advance(1.0);
    centre.post(community::kNotificationCircleDiscussReply, {}, &replied);
    EXPECT_EQ(t->replycount, replies + 1);
}

TEST_F(PersonTopicsTest, TopicsOpenTheDetailPageAndPicturePostsThePostPage) {
    openTopics(PersonPageSeed::kAuthorId);
    std::shared_ptr<CommunityItem> picture, plain = topic(0);
    for (const auto& f : page->hotspotsCellFrameItems) {
        // Keeps the last topic of type 2 on the first page; the assertion after the loop stops the
        // test when the seed has none there.
        if (f->communityItem()->discusstype == 2) picture = f->communityItem();
    }
    ASSERT_TRUE(picture);
    page->hotspotsCellReplyHotView(anyCell(), plain);
    advance(0.6);
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->kind(), ScreenKind::DiscussDetail);
    EXPECT_EQ(detail->params()["adIdValue"], std::to_string(plain->identifer));
    nav->popViewControllerAnimated(false);

    std::shared_ptr<CommunityItem> given;
    // Starts as true so that the false expected below can only have come from the router's call.
    bool offersSaving = true;
    PostPictureRouter::setPicturePostPage([&](std::shared_ptr<CommunityItem> post, bool circleWallPaper) {
        given = post;
        offersSaving = circleWallPaper;
        return std::make_shared<ui::ViewController>();
    });
    page->openTopic(picture);
    // The page maker captures locals of this test by reference, so the slot is emptied before they
    // go out of scope.
    PostPictureRouter::setPicturePostPage({});
    EXPECT_EQ(given, picture);
    EXPECT_FALSE(offersSaving) << "a user's page opens a picture post without the save button";
}

}  // namespace
}  // namespace persontest

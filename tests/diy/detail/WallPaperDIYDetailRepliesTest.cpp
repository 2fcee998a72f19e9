// The picture post page's lower half against the stand-in server: the reply sections and pages,
// replying to the post and to a reply, and report and moderation with their notifications.
#include "tests/diy/detail/DetailFixture.h"

#include "community/detail/VDiscussAdministrationV.h"
#include "community/post/CommunityReplyV.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"

namespace detailtest {
namespace {

class WallPaperDIYDetailRepliesTest : public DetailFixture {
protected:
    // Asks the page for the header view as the table would and returns the text of the first label
    // among its direct subviews. A header without such a label gives an empty string; the header
    // itself must exist, since it is dereferenced unchecked.
    static std::string headerTitle(WallPaperDIYDetailVC& page, int section) {
        auto header = page.tableViewViewForHeaderInSection(*page.tableView(), section);
        for (const auto& sub : header->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label->text();
        return {};
    }
    // The page of the first wallpaper post, once its first reply page has answered; none when
    // there is no post or no answer.
    std::shared_ptr<WallPaperDIYDetailVC> openFirstPost() {
        // A missing post passes through as a null page, so callers need a single ASSERT_TRUE on
        // the result before they use it.
        auto post = boardPost(0);
        auto page = post ? open(post) : nullptr;
        return page && repliesArrived(*page) ? page : nullptr;
    }
};

TEST_F(WallPaperDIYDetailRepliesTest, HotRepliesHaveTheirSectionAndComeOnceAfterEveryFirstPage) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    // Four replies in one page: 10 and 13 carry the extra 2, the value topType holds after a pin,
    // while 11 and 12 do not. They split into two hot rows and two ordinary rows, which the counts
    // below check.
    scriptReply(kReplyList, ok(Value::array({reply(10, 1, 2), reply(11, 7), reply(12, 6), reply(13, 5, 2)})));
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return !page->replyInfoData().empty(); }, 10));
    auto table = page->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    EXPECT_EQ(page->tableViewHeightForHeaderInSection(*table, 0), 30);
    EXPECT_EQ(headerTitle(*page, 0), "热门回复(2)");
    EXPECT_EQ(headerTitle(*page, 1), "回复(7)");

    // Two pull-downs: each hot reply still once.
    for (int n = 0; n < 2; ++n) {
        // Read before the pull-down, so that the wait can tell this request from earlier ones. The
        // count shows that the request arrived, and the header coming to rest shows that the page
        // has finished with the answer; either alone could end the wait too early.
        const int before = count(kReplyList);
        table->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 1 && !table->refreshHeader()->isRefreshing(); }, 10));
    }
    // The same four replies have now been answered three times. Appending instead of replacing
    // would give 6 hot replies here, not 2.
    EXPECT_EQ(page->topArr().size(), 2u);
    EXPECT_EQ(page->replyInfoData().size(), 2u);
    EXPECT_EQ(page->currentPage(), 1);

    // Pull-ups: a page appended, a failure steps back, an empty page ends the list.
    scriptReply(kReplyList, ok(Value::array({reply(20, 4)})));
    page->tableView()->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return page->replyInfoData().size() == 3; }, 10));
    EXPECT_EQ(page->currentPage(), 2);
    EXPECT_EQ(receivedParams(kReplyList).value("pageno", Value()), Value("2"));
    // Lets the message of one step disappear before the next, so that a later check cannot be
    // satisfied by an old text.
    advance(2);
    scriptReply(kReplyList, kFailure);
    page->tableView()->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kLoadFailed));
    // The failed request was for the page after 2, yet the counter must still read 2; otherwise a
    // later pull-up would skip a page that never arrived.
    EXPECT_EQ(page->currentPage(), 2);
    advance(2);
    scriptReply(kReplyList, ok(Value::array()));
    page->tableView()->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kNoMore));
    EXPECT_EQ(page->replyInfoData().size(), 3u);
    nav->popViewControllerAnimated(false);

    // Hot replies without ordinary ones: the hot section without a header.
    scriptReply(kReplyList, ok(Value::array({reply(30, 1, 2)})));
    auto hotOnly = open(post);
    // Waits on the hot list because the ordinary list stays empty with this answer, and a wait on
    // replyInfoData would run out.
    ASSERT_TRUE(runUntil([&] { return !hotOnly->topArr().empty(); }, 10));
    // The empty ordinary section still counts, so the section number is 2 whether or not it has
    // rows; only the header height falls from 30 to 0.
    EXPECT_EQ(hotOnly->tableView()->numberOfSections(), 2);
    EXPECT_EQ(hotOnly->tableViewHeightForHeaderInSection(*hotOnly->tableView(), 0), 0);
}

TEST_F(WallPaperDIYDetailRepliesTest, APullUpDuringAPullDownIsDroppedAndAskedAgain) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    scriptReply(kReplyList, ok(Value::array({reply(10, 3), reply(11, 2), reply(12, 1)})));
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return page->replyInfoData().size() == 3; }, 10));
    auto table = page->tableView();
    // A pull-down whose page 1 is held at the server; a pull-up while it is on its way brings page 2
    // first.
    const int before = count(kReplyList);
    // Must come before the pull-down, as it is the next reply-list request that gets held. The
    // wait that follows makes sure the held one is page 1 and not the pull-up's.
    holdNext(kReplyList);
    table->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 1; }, kAnswerBound));
    scriptReply(kReplyList, ok(Value::array({reply(20, 9)})));
    table->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 2; }, kAnswerBound));
    // One request left in flight means page 2 has been answered and only the held page 1 is
    // outstanding. Releasing earlier could let page 1 finish first, and the overtaking under test
    // would not happen.
    ASSERT_TRUE(runUntil([&] { return platform::net::HttpClient::shared().requestsInFlight() == 1; }, kAnswerBound));
    releaseHeld();
    ASSERT_TRUE(runUntil([&] { return !table->refreshHeader()->isRefreshing(); }, 10));
    // Page 2 answered a list that the pull-down replaced: dropped, and the next pull-up asks it again.
    EXPECT_EQ(page->currentPage(), 1);
    table->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 3; }, 10));
    // The counter went back to 1 with the pull-down, so the repeated pull-up asks for page 2. Had
    // the dropped answer been counted, this would be 3 and page 2 would be missing from the list.
    EXPECT_EQ(receivedParams(kReplyList).value("pageno", Value()), Value("2"));
}

TEST_F(WallPaperDIYDetailRepliesTest, RepliesToThePostAndToAReplyNameTheirTarget) {
    auto post = boardPost(0, [](const CommunityItem& p) { return p.replycount > 1; });
    ASSERT_TRUE(post);
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return !page->replyInfoData().empty(); }, 10));
    // Held in a variable of its own, because the accepted reply to the post loads page 1 again and
    // may replace the entries of the list.
    const auto target = page->replyInfoData().front();

    // The empty text is refused; spaces are text.
    page->replyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(page->keyboardShow());
    {
        auto sent = sentFromNow();
        send(*page, "");
        EXPECT_TRUE(windowShows(WallPaperDIYDetailVC::kEmptyReply));
        // Zero requests shows that the page itself turns the empty text down, rather than the
        // server refusing it.
        EXPECT_EQ(sent.settledCount(), 0);
    }

    // To the post: the notification names the post; the keyboard goes down, page 1 comes again.
    advance(2);
    const std::size_t serverBefore = serverReplies(post->identifer);
    send(*page, "好看 " + posttest::kEmoji);
    ASSERT_TRUE(windowShows(WallPaperDIYDetailVC::kReplied));
    auto params = receivedParams(kAddReply);
    EXPECT_EQ(params.value("discussid", Value()), Value(std::to_string(post->identifer)));
    // This flag separates the two kinds of target: 1 when discussid is the post's id, 0 further
    // down when it is a reply's id.
    EXPECT_EQ(params.value("isdiscussreplay", Value()), Value("1"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, community::kItemReplyNotification);
    EXPECT_EQ(posted[0].info, (Value{{"itemId", std::to_string(post->identifer)}}));
    EXPECT_FALSE(page->keyboardShow());
    EXPECT_EQ(serverReplies(post->identifer), serverBefore + 1);
    ASSERT_TRUE(runUntil([&] { return !page->replyInfoData().empty(); }, 10));
    // The text stays in the input after an accepted reply.
    EXPECT_EQ(page->replyView()->textView()->text(), "好看 " + posttest::kEmoji);

    // To a reply: the input keeps the earlier text, the notification names the reply.
    advance(2);
    posted.clear();
    page->replyAction(*button(4), target);
    EXPECT_EQ(page->replyView()->textView()->text(), "好看 " + posttest::kEmoji);
    page->replyView()->textView()->setText("接着");
    // The target's author is already set by replyAction, before anything is sent; the request
    // below must carry the same id as replyuserid.
    EXPECT_EQ(page->discussUserId(), std::to_string(target->userid));
    page->replyView()->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(windowShows(WallPaperDIYDetailVC::kReplied));
    params = receivedParams(kAddReply);
    EXPECT_EQ(params.value("discussid", Value()), Value(std::to_string(target->identifer)));
    EXPECT_EQ(params.value("replyuserid", Value()), Value(std::to_string(target->userid)));
    EXPECT_EQ(params.value("isdiscussreplay", Value()), Value("0"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (Value{{"itemId", std::to_string(target->identifer)}}));

    // A failure keeps the text and brings the send button back.
    advance(2);
    scriptReply(kAddReply, kFailure);
    page->replyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    send(*page, "留着");
    ASSERT_TRUE(windowShows(WallPaperDIYDetailVC::kReplyFailed));
    EXPECT_EQ(page->replyView()->textView()->text(), "留着");
    EXPECT_FALSE(page->replyView()->sendButton()->isHidden());

    // Signed out, replying opens the login.
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    page->replyAction(*button(4), target);
    // The result of the wait is not used; if the login never appears, the expectation after it
    // reports the failure.
    runUntil([&] { return nav->topViewController() != page; }, 10);
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(WallPaperDIYDetailRepliesTest, AReaderReportsButCannotModerate) {
    // The post must start with isgood at 0, or the later check that the refused action changed
    // nothing would prove nothing.
    auto post = boardPost(1, [](const CommunityItem& p) { return p.replycount > 1 && p.isgood == 0; });
    ASSERT_TRUE(post);
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return !page->replyInfoData().empty(); }, 10));
    EXPECT_TRUE(page->userAdminArray().empty());
    auto right = page->rightButton();
    page->showAdminList(*right);
    auto panel = page->customAdminView();
    expectReportOnly(*panel);
    panel->clickBtn(*panel->reportBtn());
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kReported));
    EXPECT_FALSE(panel->isHidden()) << "the panel stays open";
    EXPECT_EQ(receivedParams(kFeedback).value("feedbackdiscussid", Value()), Value(std::to_string(post->identifer)));

    // A forged boutique is refused: the message, the button deselected, nothing changed.
    advance(2);
    auto boutique = button(1);
    // Calls the action directly, since the reader's panel offers only the report entry and no tap
    // could lead here.
    page->postActionForServerWithTapButton(*boutique, true);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kNetworkError));
    EXPECT_FALSE(boutique->isSelected());
    EXPECT_EQ(post->isgood, 0);
    EXPECT_TRUE(posted.empty());
    // Closing the panel with the same button.
    page->showAdminList(*right);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(WallPaperDIYDetailRepliesTest, ATapOnThePanelsBackgroundClosesItAndATapOnAButtonDoesNot) {
    auto page = openFirstPost();
    ASSERT_TRUE(page);
    auto right = page->rightButton();
    auto panel = page->customAdminView();
    ASSERT_TRUE(right && panel);
    expectBackgroundTapClosesPanel(*right, *panel);
}

TEST_F(WallPaperDIYDetailRepliesTest, ATapOnThePageAboveTheReplyInputPutsTheKeyboardAway) {
    auto page = openFirstPost();
    ASSERT_TRUE(page);
    auto input = page->replyView();
    // The resting position, read while the keyboard is down. Vertical coordinates grow downwards,
    // so a raised input has a smaller y, and after the tap y must return to exactly this value.
    const double below = input->frame().origin.y;
    page->replyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    runUntil([&] { return page->keyboardShow() && input->frame().origin.y < below; }, 10);
    ASSERT_TRUE(page->keyboardShow());
    EXPECT_LT(input->frame().origin.y, below) << "the input rose above the keyboard";

    const double headerBottom = WallPaperDIYDetailVC::kTopBand + 20;
    // Tapped through the window rather than by calling the page, so that hit testing decides which
    // view receives it. Whatever lies under the cover must not react, which the unchanged top
    // controller confirms.
    window->tap({window->bounds().size.width / 2, headerBottom});
    settle(0.5);
    EXPECT_FALSE(page->keyboardShow());
    EXPECT_EQ(input->frame().origin.y, below);
    EXPECT_EQ(nav->topViewController(), page) << "the tap went to the cover, not to the page under it";
}

TEST_F(WallPaperDIYDetailRepliesTest, TheModeratorDoesAndUndoesEachActionAndTheBoardsAreTold) {
    // Has to precede opening the page: the moderator's three entries in userAdminArray are awaited
    // below, while a reader's array stays empty.
    signInAs(chief());
    // Both fields start at 0 so that doing and undoing can be followed as a round trip, and the
    // post needs several replies because one of them is pinned and deleted later.
    auto post = boardPost(1, [](const CommunityItem& p) { return p.replycount > 2 && p.isgood == 0 && p.toptype == 0; });
    ASSERT_TRUE(post);
    const long long id = post->identifer;
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3 && !page->replyInfoData().empty(); }, 10));
    posted.clear();
    auto right = page->rightButton();
    auto panel = page->customAdminView();
    page->showAdminList(*right);

    // One reversible panel action: the entry to tap, the messages for doing and undoing it, and
    // the server field with the value it takes while in effect. The entry is a function, so the
    // button is fetched from the panel when its step runs.
    struct Step {
        std::function<std::shared_ptr<ui::Button>()> entry;
        const char* done;
        const char* undone;  // empty: no message
        const char* field;
        long long value;
        const char* notification;
    };
    const std::vector<Step> steps = {
        {[&] { return panel->addCcreamBtn(); }, WallPaperDIYDetailVC::kBoutiqueDone, WallPaperDIYDetailVC::kBoutiqueUndone,
         "isgood", 1, community::kNotificationCircleAddGood},
        {[&] { return panel->topBtn(); }, WallPaperDIYDetailVC::kTopDone, WallPaperDIYDetailVC::kTopUndone, "toptype", 2,
         community::kNotificationCircleSendTop},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.done);
        advance(2);
        posted.clear();
        auto entry = step.entry();
        ASSERT_FALSE(entry->isHidden());
        panel->clickBtn(*entry);
        ASSERT_TRUE(shows(*page, step.done));
        EXPECT_TRUE(entry->isSelected());
        EXPECT_FALSE(panel->isHidden());
        // For boutique, isgood goes 0, 1, 0; for top, toptype goes 0, 2, 0. A field absent from
        // the server's record reads as 0 through the default.
        EXPECT_EQ(serverTopic(id).value(step.field, Value(0)), Value(step.value));
        EXPECT_EQ(postedNames(), std::vector<std::string>{step.notification});
        advance(2);
        panel->clickBtn(*entry);
        ASSERT_TRUE(shows(*page, step.undone));
        EXPECT_FALSE(entry->isSelected());
        EXPECT_EQ(serverTopic(id).value(step.field, Value(0)), Value(0));
        // The undo posts the same notification as the action, so the name appears twice; posted is
        // cleared per step, not between the two taps.
        EXPECT_EQ(postedNames(), (std::vector<std::string>{step.notification, step.notification}));
    }
    EXPECT_EQ(post->isgood, 0);
    EXPECT_EQ(post->toptype, 0);
    EXPECT_EQ(post->istop, 0);

    // A reply pinned changes the reply, never the post.
    advance(2);
    posted.clear();
    // Kept apart from the list because the same reply is pinned, deleted and restored below, and
    // deletion takes it out of replyInfoData.
    const auto reply = page->replyInfoData().back();
    auto pin = button(2);
    page->replyAction(*pin, reply);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kTopDone));
    EXPECT_EQ(page->reportid(), reply->identifer);
    EXPECT_EQ(reply->topType, 2);
    EXPECT_EQ(post->toptype, 0);
    EXPECT_TRUE(pin->isSelected());
    // With a reply as the target the request carries idtype 2; the post's own toptype must stay 0
    // although both actions show the same message.
    EXPECT_EQ(receivedParams(kManage).value("idtype", Value()), Value("2"));
    EXPECT_EQ(postedNames(), std::vector<std::string>{community::kNotificationCircleSendTop});

    // A reply deleted leaves its list; undone with no message.
    advance(2);
    posted.clear();
    const std::size_t replies = serverReplies(id);
    const std::size_t shown = page->replyInfoData().size();
    auto remove = button(3);
    page->replyAction(*remove, reply);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kDeleted));
    EXPECT_EQ(page->replyInfoData().size(), shown - 1);
    EXPECT_EQ(serverReplies(id), replies - 1);
    advance(2);
    page->replyAction(*remove, reply);
    // The undo has no message to wait for, so the button losing its selection marks the end. The
    // hud is empty because the time advanced above removed the deletion's message.
    ASSERT_TRUE(runUntil([&] { return !remove->isSelected(); }, 10));
    EXPECT_EQ(hud(*page), "");
    EXPECT_EQ(serverReplies(id), replies);
    EXPECT_EQ(postedNames(), (std::vector<std::string>{community::kNotificationCircleDelete, community::kNotificationCircleDelete}));

    // A failed action: the message and the button deselected, no notification.
    advance(2);
    posted.clear();
    scriptReply(kManage, kFailure);
    auto failing = button(1);
    page->postActionForServerWithTapButton(*failing, true);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kNetworkError));
    EXPECT_FALSE(failing->isSelected());
    EXPECT_TRUE(posted.empty());
    // Without this the scripted failure would also answer the deletion of the post below, which
    // has to reach the server's own records.
    server.script().clearReply(kManage);

    // The post deleted: the page stays, the entry selected.
    advance(2);
    auto del = panel->deleteBtn();
    // The last step, since the server no longer has the topic afterwards and nothing more could be
    // done to it.
    panel->clickBtn(*del);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kDeleted));
    EXPECT_TRUE(del->isSelected());
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(serverTopic(id).is_null());
}

// An undo the server refuses leaves what was in effect: the post's boutique and a reply's pin keep
// their buttons selected, and the fields the screen shows from stay.
TEST_F(WallPaperDIYDetailRepliesTest, AnUndoTheServerRefusesKeepsTheButtonSelected) {
    signInAs(chief());
    auto post = boardPost(1, [](const CommunityItem& p) { return p.replycount > 2 && p.isgood == 0 && p.toptype == 0; });
    ASSERT_TRUE(post);
    const long long id = post->identifer;
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3 && !page->replyInfoData().empty(); }, 10));
    auto panel = page->customAdminView();
    page->showAdminList(*page->rightButton());
    auto boutique = panel->addCcreamBtn();
    panel->clickBtn(*boutique);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kBoutiqueDone));
    const auto reply = page->replyInfoData().back();
    auto pin = button(2);
    advance(2);
    page->replyAction(*pin, reply);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kTopDone));
    ASSERT_TRUE(pin->isSelected());

    advance(2);
    // This one scripted failure answers both undo attempts below, the post's and the reply's.
    scriptReply(kManage, kFailure);
    panel->clickBtn(*boutique);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kNetworkError));
    EXPECT_TRUE(boutique->isSelected()) << "the entry says the boutique was undone";
    // The page's post and the server's record must agree at 1: the refused undo may change neither
    // side.
    EXPECT_EQ(post->isgood, 1);
    EXPECT_EQ(serverTopic(id).value("isgood", Value(0)), Value(1));
    advance(2);
    page->replyAction(*pin, reply);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kNetworkError));
    EXPECT_TRUE(pin->isSelected()) << "the reply's button says its pin was taken back";
    EXPECT_EQ(reply->topType, 2);
    server.script().clearReply(kManage);
}

TEST_F(WallPaperDIYDetailRepliesTest, AReplyWhoseIdIsNotDecimalSendsNothing) {
    signInAs(chief());
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    auto page = open(post);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    auto forged = CircleReplyItem::initWithDict(Value{{"id", "12abc"}, {"userid", 5}, {"content", "x"}});
    // The whole id is rejected and becomes 0. Reading only the leading digits would give 12, and
    // the actions could then hit a different reply.
    ASSERT_EQ(forged->identifer, 0);
    // Lets the page's own reply loading finish first, so that its requests are not counted among
    // those sent by the taps.
    settleReplies();
    auto sent = sentFromNow();
    // Signed in as a moderator, so a lack of rights or of a login cannot be what stops these
    // actions; only the id is left as the reason.
    for (long tag : {0L, 2L, 3L, 4L}) page->replyAction(*button(tag), forged);
    EXPECT_EQ(sent.settledCount(), 0);
}

}  // namespace
}  // namespace detailtest

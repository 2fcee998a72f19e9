// The topic page against the stand-in server: opening by record and by id, the praise gate, replies
// to the topic and to a reply, and the moderation and report actions of readers and moderators.
#include <algorithm>

#include <gtest/gtest.h>

#include "community/detail/DiscussDetailScreens.h"
#include "community/circle/ReplyView.h"
#include "community/detail/VBookDiscussDetailVC.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "community/post/CommunityReplyV.h"
#include "platform/ui/Label.h"
#include "community/post/VDiscussReplyV.h"
#include "community/post/VDiscussDetailHeadV.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TableView.h"
#include "tests/community/DiscussPageFixture.h"

namespace {

using apiserver::SampleCatalogue;
using platform::Value;
namespace ui = platform::ui;
using Topics = std::optional<NetworkService::ModelList<CommunityItem>>;

// Requested only when a page is opened by id; the tests count it to tell that way of opening from
// opening with a record, which must leave the count at 0.
constexpr const char* kTopicInfo = "/comic/getdiscussinfo_v2";
using namespace posttest;

class VBookDiscussDetailVCTest : public posttest::DiscussPageFixture {
protected:
    // Both kinds of notification are recorded into posted, so tests can check what was announced
    // and also that a refused or moderating action announced nothing.
    void SetUp() override {
        DiscussPageFixture::SetUp();
        recordNotifications({community::kNotificationCircleDiscussPrise, community::kNotificationCircleDiscussReply});
    }

    // A topic of the general circle with replies, as the list gives it.
    std::shared_ptr<CommunityItem> topicWithReplies() {
        // Shared with the callback, which may come after the wait ran out and this frame ended.
        struct Answer {
            // Stays empty when no topic fits, which is different from an answer that has not come;
            // done tells the wait that the callback ran at all.
            std::optional<std::shared_ptr<CommunityItem>> found;
            bool done = false;
        };
        auto answer = std::make_shared<Answer>();
        // The first topic that fits is taken: at least two replies, not yet praised, neither
        // boutique nor pinned. The praise and moderation tests depend on this neutral start, since
        // they check the change from 0 and back.
        NetworkService::getBookDiscussListWithPage(1, 1, 1, 0, 0, 2, [answer](const Topics& topics, const auto&) {
            if (topics)
                for (const auto& item : *topics)
                    if (!answer->found && item->replycount > 1 && !item->ispraised && item->isgood == 0 &&
                        item->toptype == 0)
                        answer->found = item;
            answer->done = true;
        });
        // Returns null both when the time runs out and when no topic fits, which is why each
        // caller asserts the result before using it.
        runUntil([&] { return answer->done; }, 10);
        return answer->found.value_or(nullptr);
    }

    // Pushes without animation and lets the requests started by the push settle. The navigation
    // controller holds the page as well, so tests that open several pages pop each one.
    std::shared_ptr<VBookDiscussDetailVC> open(std::shared_ptr<VBookDiscussDetailVC> page) {
        nav->pushViewController(page, false);
        settleReplies();
        return page;
    }
    // The record is set before the push, because the page decides while opening whether it has to
    // ask for the topic. The wait ends with the first ordinary reply; its result is not checked,
    // so after a timeout the caller gets a page with an empty list.
    std::shared_ptr<VBookDiscussDetailVC> openTopic(const std::shared_ptr<CommunityItem>& item) {
        auto page = std::make_shared<VBookDiscussDetailVC>();
        page->communityInfoItem = item;
        open(page);
        runUntil([&] { return !page->dataInfoArray().empty(); }, 10);
        return page;
    }

};

// A page given a record has its title at once and never asks for the topic itself; only the praise
// list and the replies are fetched.
TEST_F(VBookDiscussDetailVCTest, ByRecordShowsTheTopicAndAsksForItsRepliesAtOnce) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    EXPECT_EQ(page->navTitle(), topic->title);
    EXPECT_EQ(count(kTopicInfo), 0);
    EXPECT_EQ(count(kPraiseList), 1);
    EXPECT_FALSE(page->dataInfoArray().empty());
    EXPECT_EQ(page->pageNum(), 1);
    auto table = page->myTableView();
    // Hot replies have a section of their own only when there are some, so ordinary replies are in
    // section 0 or section 1. Later tests work out the section in the same way.
    EXPECT_EQ(table->numberOfSections(), page->topArr().empty() ? 1 : 2);
    EXPECT_EQ(table->tableHeaderView(), page->headerView());
}

// The label shows the largest position and not the number of replies: with floors 1, 2 and 4 it
// would read (4), although three replies are left.
TEST_F(VBookDiscussDetailVCTest, TheReplyCountIsTheHighestFloor) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    long long highest = 0;
    // A page size of 1000 takes all replies from the server state in one call, so the maximum does
    // not depend on what the screen has loaded.
    const auto all = state->replies(topic->identifer, 1, 1000);
    ASSERT_TRUE(all && all->size() > 1);
    for (const auto& reply : *all) highest = std::max(highest, reply.value("position", 0LL));
    auto page = openTopic(topic);
    EXPECT_EQ(page->headerView()->discussReplyV->replyCountLabel->text(), "(" + std::to_string(highest) + ")");
    // The replies come newest first: floors fall down the list.
    const auto& listed = page->dataInfoArray();
    // The comparison is strict, so it also fails when the same floor is listed twice. Only the
    // ordinary list is checked; hot replies are kept apart from it.
    for (std::size_t i = 1; i < listed.size(); ++i) EXPECT_GT(listed[i - 1]->position, listed[i]->position);
}

// Covers three ways to arrive with an id: one that exists, one whose request fails, and ones that
// are not decimal numbers.
TEST_F(VBookDiscussDetailVCTest, ByIdAsksForTheTopicFirstAndANonDecimalIdSendsNothing) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    {
        auto page = std::make_shared<VBookDiscussDetailVC>();
        page->adIdValue = std::to_string(topic->identifer);
        open(page);
        EXPECT_EQ(page->navTitle(), "");
        ASSERT_TRUE(runUntil([&] { return !page->dataInfoArray().empty(); }, 10));
        ASSERT_TRUE(page->communityInfoItem);
        EXPECT_EQ(page->communityInfoItem->identifer, topic->identifer);
        EXPECT_EQ(count(kTopicInfo), 1);
        // Ids are numbers in the records but travel as strings in the request, so the expected
        // value is built from the string form.
        EXPECT_EQ(Value(receivedParams(kReplyList)).value("discussid", Value()), Value(std::to_string(topic->identifer)));
        nav->popViewControllerAnimated(false);
    }
    // A failed topic request leaves the page without replies.
    scriptReply(kTopicInfo, kFailure);
    // The number of reply requests so far is kept because the first page already sent some; the
    // failed page must add none to it.
    const int replyPages = count(kReplyList);
    auto failed = std::make_shared<VBookDiscussDetailVC>();
    failed->adIdValue = std::to_string(topic->identifer);
    open(failed);
    EXPECT_TRUE(shows(*failed, VBookDiscussDetailVC::kNetworkError));
    EXPECT_EQ(count(kReplyList), replyPages);
    nav->popViewControllerAnimated(false);

    // The registry's page for an advertisement; a non-decimal id asks for nothing at all.
    registerDiscussDetailScreens();
    // Apart from the empty text, a lenient number parser would accept these: it would read 12 from
    // "12a", -5 from "-5" and 1 from "1 2". Each must be refused as a whole.
    for (const std::string bad : {"12a", "", "-5", "1 2"}) {
        SCOPED_TRACE(bad);
        auto screen = ScreenRegistry::makeScreen(ScreenKind::DiscussDetail, {{"adIdValue", bad}});
        auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(screen);
        ASSERT_TRUE(page);
        // The count starts before the page is pushed, so requests made while the page loads are
        // included.
        auto sent = sentFromNow();
        open(page);
        EXPECT_EQ(sent.settledCount(), 0);
        nav->popViewControllerAnimated(false);
    }
    auto good = std::dynamic_pointer_cast<VBookDiscussDetailVC>(
        ScreenRegistry::makeScreen(ScreenKind::DiscussDetail, {{"adIdValue", std::to_string(topic->identifer)}}));
    ASSERT_TRUE(good);
    // The id is available as soon as the registry has made the page; this one is never pushed.
    EXPECT_EQ(good->topicId(), topic->identifer);
}

// Follows the like list through a double tap, a refused withdrawal and a tap while signed out.
// With n likers at the start the list goes n + 1, n + 1, n, n + 1, n + 1, while the button changes
// on its own.
TEST_F(VBookDiscussDetailVCTest, PraiseGateKeepsTheListRightThroughRepeatsAndFailures) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    ASSERT_FALSE(topic->ispraised);
    auto page = openTopic(topic);
    ASSERT_TRUE(runUntil([&] { return count(kPraiseList) == 1; }, 5));
    settleReplies();
    // Taken only after the praise list has arrived and settled, since all later sizes are compared
    // with this one.
    const std::size_t likers = page->userLikeArray().size();
    const long long praiseCount = page->praiseNum();
    auto praise = page->supportBtn();

    // Two taps before the first answer (held at the server until both are sent): the second finds
    // the topic unchanged and sends the same request, without touching the list again.
    holdNext(kPraise);
    // The button, its colour, the list and the count change at once, ahead of the answer; only the
    // message waits for the server.
    page->tapSupportBtn();
    EXPECT_TRUE(praise->isSelected());
    EXPECT_EQ(praise->backgroundColor(), VBookDiscussDetailVC::kPraisedColor);
    EXPECT_EQ(hud(*page), "") << "nothing is said before the answer";
    ASSERT_EQ(page->userLikeArray().size(), likers + 1);
    // The new liker is put at the front of the list, so index 0 is the signed-in reader.
    EXPECT_EQ(page->userLikeArray()[0].value("id", Value()), Value(posttest::PostFixture::kAuthor));
    EXPECT_EQ(page->praiseNum(), praiseCount + 1);
    // While the first answer is held the topic still reads as not praised, so this tap asks for
    // praise again instead of taking it back: the button stays selected and the list does not grow
    // a second time.
    page->tapSupportBtn();
    EXPECT_TRUE(praise->isSelected());
    EXPECT_EQ(page->userLikeArray().size(), likers + 1);
    ASSERT_TRUE(runUntil([&] { return count(kPraise) == 2; }, kAnswerBound));
    releaseHeld();
    // At least one notification is awaited, not exactly one, because two requests were answered;
    // only the first is examined.
    ASSERT_TRUE(runUntil([&] { return topic->ispraised && posted.size() >= 1; }, 10));
    EXPECT_EQ(hud(*page), VBookDiscussDetailVC::kPraised) << "once the server took it";
    EXPECT_EQ(count(kPraise), 2);
    EXPECT_EQ(posted.front().name, community::kNotificationCircleDiscussPrise);
    EXPECT_EQ(posted.front().info, (Value{{"isLiked", true}, {"itemId", std::to_string(topic->identifer)}}));

    // A failed withdrawal: the button and the list come back; the gate is closed by the undo, so the
    // next tap changes the button only.
    posted.clear();
    scriptReply(kPraise, kFailure);
    page->tapSupportBtn();
    EXPECT_FALSE(praise->isSelected());
    EXPECT_EQ(page->userLikeArray().size(), likers);
    // The undo is seen by the button becoming selected again, as the topic's own flag never left
    // true during the failed withdrawal.
    ASSERT_TRUE(runUntil([&] { return praise->isSelected(); }, 10));
    EXPECT_EQ(page->userLikeArray().size(), likers + 1);
    EXPECT_EQ(praise->backgroundColor(), VBookDiscussDetailVC::kPraisedColor);
    EXPECT_TRUE(topic->ispraised);
    // A refused change is not announced, so lists on other pages keep the praise they show.
    EXPECT_TRUE(posted.empty());
    page->tapSupportBtn();
    EXPECT_FALSE(praise->isSelected());
    // The button and the list disagree here on purpose: the tap deselects the button, but the
    // closed gate keeps the list at n + 1.
    EXPECT_EQ(page->userLikeArray().size(), likers + 1);

    // Signed out, the tap opens the login screen and sends nothing.
    settleReplies();
    // The previous tap sent a request under the scripted failure. It is settled before the script
    // is cleared and the reader signed out, so that its answer cannot be mistaken for a result of
    // the next tap.
    server.script().clearReply(kPraise);
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    auto sent = sentFromNow();
    page->tapSupportBtn();
    EXPECT_EQ(sent.settledCount(), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController()));
}

// The same input serves the topic and a single reply. What was tapped before sending decides the
// target, the parameters and the id in the notification.
TEST_F(VBookDiscussDetailVCTest, RepliesToTheTopicAndToAReplyNameTheirTarget) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    // Held by its own pointer, because a successful reply loads page 1 again and replaces the list
    // this one came from.
    const auto target = page->dataInfoArray().front();

    // The empty text is refused; spaces are sent.
    page->tapReplyBtn();
    auto sent = sentFromNow();
    send(*page, "");
    EXPECT_EQ(hud(*page), VBookDiscussDetailVC::kEmptyReply);
    EXPECT_EQ(sent.settledCount(), 0);
    send(*page, "   ");
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReplied));
    // Only the empty text is refused; nothing is trimmed, so three spaces reach the server as
    // three spaces.
    EXPECT_EQ(receivedParams(kAddReply).value("content", Value()), Value("   "));

    // To the topic: the notification names the topic, the text is cleared and page 1 comes again.
    posted.clear();
    // Moves the clock past the previous message. The same kReplied text is awaited again below,
    // and one still on screen would satisfy that wait before the new request was answered.
    advance(2);
    page->tapReplyBtn();
    // An emoji, double quotes and angle brackets are the characters most likely to be changed by
    // encoding or escaping; the server must receive the text exactly as typed.
    const std::string text = "好看！" + posttest::kEmoji + " <b>\"x\"</b>";
    send(*page, text);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReplied));
    auto params = receivedParams(kAddReply);
    EXPECT_EQ(params.value("discussid", Value()), Value(std::to_string(topic->identifer)));
    // The value 1 marks a reply to the topic, and discussid is then the topic's id. For a reply to
    // a reply it is 0, and the same parameter carries that reply's id.
    EXPECT_EQ(params.value("isdiscussreplay", Value()), Value("1"));
    EXPECT_EQ(params.value("content", Value()), Value(text));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (Value{{"itemId", std::to_string(topic->identifer)}}));
    EXPECT_EQ(page->replyView()->textView()->text(), "");
    EXPECT_EQ(page->pageNum(), 1);

    // To a reply: the notification names the reply.
    posted.clear();
    advance(2);
    page->replyToReply(target);
    send(*page, "回复一楼");
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReplied));
    params = receivedParams(kAddReply);
    EXPECT_EQ(params.value("discussid", Value()), Value(std::to_string(target->identifer)));
    EXPECT_EQ(params.value("isdiscussreplay", Value()), Value("0"));
    // The author of the reply being answered is named as well, which a reply to the topic does not
    // need.
    EXPECT_EQ(params.value("replyuserid", Value()), Value(std::to_string(target->userid)));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (Value{{"itemId", std::to_string(target->identifer)}}));

    // A failure keeps the text and brings the send button back.
    advance(2);
    scriptReply(kAddReply, kFailure);
    page->tapReplyBtn();
    send(*page, "留着");
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReplyFailed));
    // On success the field is emptied, on failure it is not, so that the reader can send the same
    // text again without typing it anew.
    EXPECT_EQ(page->replyView()->textView()->text(), "留着");
    EXPECT_FALSE(page->replyView()->sendButton()->isHidden());
}

// Checks both sides of the limit for an ordinary reader: the page offers no moderation, and the
// server refuses it when it is sent all the same.
TEST_F(VBookDiscussDetailVCTest, AReaderReportsButCannotModerate) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    settleReplies();
    // An empty array is what makes this reader an ordinary one to the page; the panel and the
    // reply bars below follow from it.
    EXPECT_TRUE(page->userAdminArray().empty());

    // The panel offers only report.
    auto report = page->reportBtn();
    ASSERT_TRUE(report);
    page->tapAdminBtn(*report);
    auto panel = page->customAdminView();
    expectReportOnly(*panel);
    panel->clickBtn(*panel->reportBtn());
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReported));
    // A finished report closes the panel and deselects the button that opened it, so the next tap
    // on that button opens the panel again.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(report->isSelected());
    auto params = receivedParams(kFeedback);
    EXPECT_EQ(params.value("feedbackdiscussid", Value()), Value(std::to_string(topic->identifer)));
    EXPECT_EQ(params.value("content", Value()), Value("帖子举报"));

    // A reply's report names the reply.
    advance(2);
    const auto reply = page->dataInfoArray().front();
    // The tag of the button selects the action. These tests use 0 for a report, 1 for boutique, 2
    // for hot and 3 for delete.
    page->replyActionTapped(*button(0), reply);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kReported));
    EXPECT_EQ(receivedParams(kFeedback).value("feedbackdiscussid", Value()), Value(std::to_string(reply->identifer)));

    // The reply cell's action bar has no hot or delete button.
    auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(
        page->tableViewCellForRowAtIndexPath(*page->myTableView(), {page->topArr().empty() ? 0 : 1, 0}));
    ASSERT_TRUE(cell);
    // The cell is taken from the page's own table method, so this checks that the page passes the
    // reader's missing rights on to the cell.
    EXPECT_TRUE(cell->replyView->addTopBtn->isHidden());
    EXPECT_TRUE(cell->replyView->deleteBtn->isHidden());

    // A forged moderation request is refused; nothing changes.
    advance(2);
    auto boutique = button(1);
    // Calls the sending method directly, past the hidden buttons, so that the refusal comes from
    // the server and not from the page's layout.
    page->postActionForServerWithTapButton(*boutique, topic, nullptr, true);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_FALSE(boutique->isSelected());
    EXPECT_EQ(topic->isgood, 0);
    // Reads the server's state and not the page's record. A missing field counts as 0, so the
    // check holds for a topic that never had one.
    EXPECT_EQ(serverTopic(topic->identifer).value("isgood", Value(0)), Value(0));
}

// Runs through every action in one session, so each step starts from the state the former one
// left. The clock is moved on between steps, because several of them wait for the same message.
TEST_F(VBookDiscussDetailVCTest, TheModeratorDoesAndUndoesEveryAction) {
    signInAs(chief());
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    const long long id = topic->identifer;
    auto page = openTopic(topic);
    // openTopic returns once replies are listed, which says nothing about the rights. The panel
    // entries and the bars depend on them, so the test waits for all three before it goes on.
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    // Cleared here so that the check at the very end covers the moderation steps alone.
    posted.clear();

    auto report = page->reportBtn();
    auto panel = page->customAdminView();
    // If the report button is still selected, the first tap closes the panel and the second opens
    // it fresh. A failing ASSERT in this lambda leaves only the lambda, and the test itself goes
    // on.
    auto openPanel = [&] {
        advance(2);
        if (report->isSelected()) page->tapAdminBtn(*report);
        page->tapAdminBtn(*report);
        ASSERT_FALSE(panel->isHidden());
    };

    // The topic: boutique, pin, each undone.
    struct Step {
        // A function and not the button itself, so the entry is fetched after the panel has been
        // opened for the step.
        std::function<std::shared_ptr<ui::Button>()> entry;
        const char* done;
        const char* undone;
        const char* field;
        // What the server holds once the action is done: isgood becomes 1 and toptype becomes 2.
        // Undoing either brings it back to 0.
        long long value;
    };
    const std::vector<Step> steps = {
        {[&] { return panel->addCcreamBtn(); }, VBookDiscussDetailVC::kBoutiqueDone, VBookDiscussDetailVC::kBoutiqueUndone, "isgood", 1},
        {[&] { return panel->topBtn(); }, VBookDiscussDetailVC::kTopDone, VBookDiscussDetailVC::kTopUndone, "toptype", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.done);
        openPanel();
        auto entry = step.entry();
        ASSERT_FALSE(entry->isHidden());
        EXPECT_FALSE(entry->isSelected());
        // The same entry does and undoes: it is unselected on the first click and selected on the
        // second, and its state decides which request is meant.
        panel->clickBtn(*entry);
        ASSERT_TRUE(shows(*page, step.done));
        EXPECT_TRUE(entry->isSelected());
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(serverTopic(id).value(step.field, Value(0)), Value(step.value));
        openPanel();
        EXPECT_TRUE(entry->isSelected()) << "the panel marks what is in effect";
        panel->clickBtn(*entry);
        ASSERT_TRUE(shows(*page, step.undone));
        EXPECT_FALSE(entry->isSelected());
        EXPECT_EQ(serverTopic(id).value(step.field, Value(0)), Value(0));
    }
    // The page and the test share this record, so it shows whether the page brought its own copy
    // back along with the server's.
    EXPECT_EQ(topic->isgood, 0);
    EXPECT_EQ(topic->toptype, 0);

    // A reply made hot moves to the hot list; undone, it moves back.
    advance(2);
    // The last ordinary reply is chosen, so that when it is moved back its place is again the end
    // of the list and can be checked with back().
    const auto reply = page->dataInfoArray().back();
    auto hot = button(2);
    page->replyActionTapped(*hot, reply);
    // The move and the new section are there before any answer; the message awaited below is what
    // confirms them.
    EXPECT_EQ(page->topArr().back(), reply);
    EXPECT_EQ(page->myTableView()->numberOfSections(), 2);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kTopDone));
    EXPECT_TRUE(hot->isSelected());
    // The page remembers the id of the reply last acted on, and it is still set after the answer
    // has been handled.
    EXPECT_EQ(page->reportid(), reply->identifer);
    advance(2);
    const std::size_t hotBefore = page->topArr().size();
    // Passing the same button matters: it is selected now, so this tap undoes the first. With
    // three hot replies before it, two are left.
    page->replyActionTapped(*hot, reply);
    EXPECT_EQ(page->topArr().size(), hotBefore - 1);
    EXPECT_EQ(std::count(page->topArr().begin(), page->topArr().end(), reply), 0);
    EXPECT_EQ(page->dataInfoArray().back(), reply);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kTopUndone));
    EXPECT_FALSE(hot->isSelected());

    // A reply deleted leaves its list; undone with no message, the server has it again.
    advance(2);
    const std::size_t replies = serverReplies(id);
    auto remove = button(3);
    const std::size_t shown = page->dataInfoArray().size();
    // The reply leaves the list at once, while the server's count is compared only after the
    // message, since the request has to arrive first.
    page->replyActionTapped(*remove, reply);
    EXPECT_EQ(page->dataInfoArray().size(), shown - 1);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kDeleted));
    EXPECT_EQ(serverReplies(id), replies - 1);
    advance(2);
    // Taking a deletion back shows no message to wait for, so the end is recognised by the button
    // losing its selection. Only the server's count is checked afterwards, not the list on the
    // page.
    page->replyActionTapped(*remove, reply);
    ASSERT_TRUE(runUntil([&] { return !remove->isSelected(); }, 10));
    EXPECT_EQ(hud(*page), "");
    EXPECT_EQ(serverReplies(id), replies);

    // A failed reply deletion puts the reply back.
    advance(2);
    scriptReply(kManage, kFailure);
    const std::size_t before = page->dataInfoArray().size();
    const auto other = page->dataInfoArray().front();
    auto failing = button(3);
    // The list shrinks by one on the tap and grows back when the error arrives: with before at 5
    // it goes 5, 4, 5.
    page->replyActionTapped(*failing, other);
    EXPECT_EQ(page->dataInfoArray().size(), before - 1);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_EQ(page->dataInfoArray().size(), before);
    EXPECT_FALSE(failing->isSelected());
    // Deleting the topic uses the same path, so the scripted failure has to go before the next
    // step.
    server.script().clearReply(kManage);

    // The topic deleted: the page stays on it with the entry selected.
    openPanel();
    auto del = panel->deleteBtn();
    ASSERT_FALSE(del->isHidden());
    panel->clickBtn(*del);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kDeleted));
    EXPECT_TRUE(del->isSelected());
    EXPECT_EQ(nav->topViewController(), page);
    // The server no longer has the topic, although the page still shows it and stays on top.
    EXPECT_TRUE(serverTopic(id).is_null());
    EXPECT_TRUE(posted.empty()) << "moderation posts no notification";
}

// A moderation the server refuses leaves the page showing what the server keeps: a reply it did not
// make hot is back among the others, its bar unselected; a hot reply it did not take back stays
// hot, its bar selected; a boutique it did not undo keeps the panel's entry selected.
TEST_F(VBookDiscussDetailVCTest, AModerationTheServerRefusesLeavesThePageAsTheServerKeepsIt) {
    // Needs a moderator, as the bars and the panel offer these actions only with the rights
    // loaded.
    signInAs(chief());
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    const long long id = topic->identifer;
    auto page = openTopic(topic);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    auto table = page->myTableView();
    // The bar the reply's cell gives it, scrolled into sight: its hot button selected when the
    // reply is hot.
    auto barOf = [&](const std::shared_ptr<CircleReplyItem>& reply) -> std::shared_ptr<ui::Button> {
        // References to the page's lists, so every call sees the reply where it is now, after any
        // move the test has caused.
        const auto& hotList = page->topArr();
        const auto& others = page->dataInfoArray();
        const auto hotAt = std::find(hotList.begin(), hotList.end(), reply);
        const auto otherAt = std::find(others.begin(), others.end(), reply);
        // A hot reply is always in section 0. Another one is in section 0 while nothing is hot and
        // in section 1 otherwise: index 4 becomes section 1, row 4 as soon as the hot list has an
        // entry.
        if (hotAt != hotList.end())
            table->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(hotAt - hotList.begin()), 0),
                                          ui::TableView::ScrollPosition::Top, false);
        else if (otherAt != others.end())
            table->scrollToRowAtIndexPath(
                ui::IndexPath::forRow(static_cast<int>(otherAt - others.begin()), hotList.empty() ? 0 : 1),
                ui::TableView::ScrollPosition::Top, false);
        // Scrolling only moves the content; the layout pass brings the cells for the new position
        // on screen before they are searched.
        window->layoutIfNeeded();
        for (const auto& visible : table->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(visible);
            const auto path = table->indexPathForCell(visible.get());
            // The cell is matched by the reply at its path, not by a remembered row, because the
            // table hands cells on to other replies. Without a match the result is null, which the
            // callers treat as a failure.
            if (cell && path && page->replyAt(*path) == reply) return cell->replyView->addTopBtn;
        }
        return nullptr;
    };
    // Exactly once in the hot list and not at all in the other, so a reply that was copied instead
    // of moved fails too.
    const auto isHot = [&](const std::shared_ptr<CircleReplyItem>& reply) {
        return std::count(page->topArr().begin(), page->topArr().end(), reply) == 1 &&
               std::count(page->dataInfoArray().begin(), page->dataInfoArray().end(), reply) == 0;
    };

    const auto reply = page->dataInfoArray().front();
    auto hot = button(2);
    scriptReply(kManage, kFailure);
    page->replyActionTapped(*hot, reply);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_FALSE(isHot(reply));
    // The reply was taken from the front, so it must return to the front and not be appended at
    // the end.
    EXPECT_EQ(page->dataInfoArray().front(), reply) << "the reply has left its place";
    // The record, the tapped button and the bar in the cell are three separate places, and all
    // must go back to not hot after the refusal.
    EXPECT_EQ(reply->topType, 0);
    EXPECT_FALSE(hot->isSelected());
    auto bar = barOf(reply);
    EXPECT_TRUE(bar && !bar->isSelected()) << "the reply's bar says it is hot";
    server.script().clearReply(kManage);

    advance(2);
    // The same tap again, now with the normal answer, so that there is a hot reply whose
    // withdrawal can be refused.
    page->replyActionTapped(*hot, reply);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kTopDone));
    ASSERT_TRUE(isHot(reply));
    advance(2);
    scriptReply(kManage, kFailure);
    page->replyActionTapped(*hot, reply);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_TRUE(isHot(reply));
    // Here 2 is the value for hot; the refused undo must not leave 0 behind in the record, as the
    // bar is drawn from it.
    EXPECT_EQ(reply->topType, 2);
    EXPECT_TRUE(hot->isSelected());
    bar = barOf(reply);
    EXPECT_TRUE(bar && bar->isSelected()) << "the reply's bar is not shown hot";
    server.script().clearReply(kManage);

    // The topic's boutique: done, then an undo refused.
    advance(2);
    auto report = page->reportBtn();
    auto panel = page->customAdminView();
    // The panel is opened once for the action and again for the undo, because a finished action
    // closes it.
    page->tapAdminBtn(*report);
    auto boutique = panel->addCcreamBtn();
    panel->clickBtn(*boutique);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kBoutiqueDone));
    advance(2);
    page->tapAdminBtn(*report);
    ASSERT_FALSE(panel->isHidden());
    // Checked before the refusal is scripted: if the entry were not selected here, the next click
    // would ask for boutique again and prove nothing about undoing.
    ASSERT_TRUE(boutique->isSelected());
    scriptReply(kManage, kFailure);
    panel->clickBtn(*boutique);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_TRUE(boutique->isSelected()) << "the entry says the boutique was undone";
    EXPECT_EQ(topic->isgood, 1);
    // The server's own state confirms that what the page shows after the refusal is what is really
    // kept.
    EXPECT_EQ(serverTopic(id).value("isgood", Value(0)), Value(1));
}

// Cells are reused, so a bar that kept its old selection would show one reply's state on another.
// The test presses a button inside a real cell and compares all visible bars before and after.
TEST_F(VBookDiscussDetailVCTest, AnActionBarShowsTheStateOfTheReplyItsCellShows) {
    signInAs(chief());
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    auto table = page->myTableView();
    // Cells may have been built before the moderator's rights arrived; reloading builds them again
    // with the rights in place.
    table->reloadData();
    window->layoutIfNeeded();
    const int ordinary = page->topArr().empty() ? 0 : 1;
    // Row 1 is the one pressed below, so the ordinary section needs at least two rows.
    ASSERT_GE(table->numberOfRowsInSection(ordinary), 2);
    // Every bar on screen: its hot button is selected exactly when its cell's reply is hot.
    auto expectBarsFollowTheirReplies = [&] {
        // Layout comes first, so that cells changed by the last move are up to date. The check for
        // an empty table is needed because the loop would otherwise pass without comparing
        // anything.
        window->layoutIfNeeded();
        ASSERT_FALSE(table->visibleCells().empty());
        for (const auto& visible : table->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(visible);
            const auto path = table->indexPathForCell(visible.get());
            ASSERT_TRUE(cell && path);
            const auto reply = page->replyAt(*path);
            ASSERT_TRUE(reply);
            // The state is derived from the record each time: topType 2 means hot, and every other
            // value must leave the button unselected.
            EXPECT_EQ(cell->replyView->addTopBtn->isSelected(), reply->topType == 2) << "floor " << reply->position;
        }
    };
    // The second ordinary reply made hot through its own cell's bar.
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, ordinary), ui::TableView::ScrollPosition::Top, false);
    window->layoutIfNeeded();
    // Row 1 and not row 0, so that a mix-up between the pressed row and the first one would show.
    auto cell = std::dynamic_pointer_cast<VBookDiscussDetailCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, ordinary)));
    ASSERT_TRUE(cell);
    const auto reply = page->replyAt(ui::IndexPath::forRow(1, ordinary));
    // The bar starts closed, so it is opened as a user would do it before its hot button is
    // pressed.
    cell->replyBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->replyView->addTopBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kTopDone));
    ASSERT_EQ(reply->topType, 2);
    expectBarsFollowTheirReplies();

    // The pressed cell, whatever reply it shows now, does or undoes what that reply's state says.
    advance(2);
    // The first action moved the pressed reply to another section, so the path is looked up again;
    // the cell may show a different reply by now.
    const auto path = table->indexPathForCell(cell.get());
    ASSERT_TRUE(path);
    const auto shown = page->replyAt(*path);
    ASSERT_TRUE(shown);
    // Read before the tap, because the tap may change topType at once and the expected message
    // depends on the state before it.
    const bool wasHot = shown->topType == 2;
    cell->replyView->addTopBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(shows(*page, wasHot ? VBookDiscussDetailVC::kTopUndone : VBookDiscussDetailVC::kTopDone));
    // The value 0 asks for the undo and 1 for the action. For a reply that was hot the request
    // must carry 0 together with that reply's id.
    EXPECT_EQ(Value(receivedParams(kManage)).value("operatevalue", Value()), Value(wasHot ? "0" : "1"));
    EXPECT_EQ(Value(receivedParams(kManage)).value("id", Value()), Value(std::to_string(shown->identifer)));
    expectBarsFollowTheirReplies();
}

TEST_F(VBookDiscussDetailVCTest, ATapOnThePanelsBackgroundClosesItAndATapOnAButtonDoesNot) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    auto report = page->reportBtn();
    auto panel = page->customAdminView();
    ASSERT_TRUE(report && panel);
    // The gestures are tried by a shared fixture check, which needs only the button that opens the
    // panel and the panel itself.
    expectBackgroundTapClosesPanel(*report, *panel);
}

TEST_F(VBookDiscussDetailVCTest, AReplyWhoseIdIsNotDecimalOffersNoModeration) {
    signInAs(chief());
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    // An id with letters after the digits becomes 0 and not 12, so no action can reach reply 12 by
    // mistake.
    auto forged = CircleReplyItem::initWithDict(Value{{"id", "12abc"}, {"userid", 5}, {"content", "x"}});
    ASSERT_EQ(forged->identifer, 0);
    // Requests from opening the page are finished first, so that the count below belongs to the
    // taps alone.
    settleReplies();
    auto sent = sentFromNow();
    // Reporting is tried as well as hot and delete; without a usable id even the report sends
    // nothing.
    for (long tag : {0L, 2L, 3L}) page->replyActionTapped(*button(tag), forged);
    EXPECT_EQ(sent.settledCount(), 0);
}

// Whether the comic is stored, collected or unknown decides if a request is sent and which message
// appears. Each case uses a comic of its own, so that one cannot prepare the next by accident.
TEST_F(VBookDiscussDetailVCTest, CollectingAReviewsComic) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    const auto& comics = state->catalogue().comics();
    ASSERT_GE(comics.size(), 4u);
    constexpr const char* kDetail = "/comic_v2/comicsdetail_v2";
    // Only the comic id is set, since that is what the page needs to find the comic of a review.
    auto review = [](long long comic) {
        auto item = std::make_shared<CommunityItem>();
        item->bigbookid = comic;
        return item;
    };
    // Writes a local row without collecting it; being stored and being collected are separate
    // states. readBook is the reading place that a later refresh must keep.
    auto store = [](long long id, bool history, long long readBook) {
        BigBook book;
        book.bigbook_id = id;
        book.bigbook_name = "存过的";
        book.ishistory = history;
        book.read_bookid = readBook;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    };

    // Already collected: nothing is sent.
    const long long collected = comics[0].bigbookid;
    store(collected, false, 0);
    // The row is stored first and then marked as collected, which gives a comic that is already on
    // the shelf.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(collected));
    {
        auto sent = sentFromNow({kDetail});
        page->tapToCollectComic(review(collected));
        EXPECT_EQ(hud(*page), VBookDiscussDetailVC::kAlreadyCollected);
        EXPECT_EQ(sent.settledCount(), 0);
    }

    // Stored, not collected: the fresh record keeps the stored reading place.
    advance(2);
    const long long stored = comics[1].bigbookid;
    // This is 4294968073. Cut to 32 bits it would be 777, so the check on read_bookid fails if the
    // place passes through a narrower integer on its way.
    constexpr long long kPlaceAbove32Bits = (1LL << 32) + 777;
    store(stored, true, kPlaceAbove32Bits);
    page->tapToCollectComic(review(stored));
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kCollected));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(stored));
    auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(stored);
    ASSERT_TRUE(row);
    // The fetched record is written over the stored row, but the reading place and the history
    // mark must come from the old one.
    EXPECT_EQ(idValue(*row, "read_bookid"), kPlaceAbove32Bits);
    EXPECT_NE(intValue(*row, "ishistory"), 0);

    // Not stored: fetched, stored and collected.
    advance(2);
    const long long fresh = comics[2].bigbookid;
    // Makes sure that this really is the case without a row; a comic stored earlier would test the
    // former step again.
    ASSERT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(fresh));
    page->tapToCollectComic(review(fresh));
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kCollected));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(fresh));

    // Failing: the message, and nothing collected.
    advance(2);
    scriptReply(kDetail, kFailure);
    const long long failing = comics[3].bigbookid;
    page->tapToCollectComic(review(failing));
    // This path has an error text of its own, different from the kNetworkError shown by the other
    // actions.
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkErrorAscii));
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(failing));

    // Failing with the comic stored: silent, nothing collected.
    advance(2);
    // Stores the comic that has just failed, so the same scripted failure now meets a row that
    // exists.
    store(failing, false, 0);
    {
        // No message will appear to wait for, so the request itself is awaited. Otherwise the
        // silence checked below could merely mean that nothing had been sent yet.
        auto sent = sentFromNow({kDetail});
        page->tapToCollectComic(review(failing));
        ASSERT_TRUE(sent.awaitCount(1));
    }
    settleReplies(0.5);  // the answer is handled, and nothing shows after it
    EXPECT_EQ(hud(*page), "");
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(failing));
    server.script().clearReply(kDetail);

    // A review without a comic id names no comic: nothing is sent, nothing shows.
    advance(2);
    auto sent = sentFromNow({kDetail});
    // An id of 0 is what a topic without a comic carries, and it must stop before the request.
    page->tapToCollectComic(review(0));
    EXPECT_EQ(sent.settledCount(0.5), 0);
    EXPECT_EQ(hud(*page), "");
}

// Shows the difference between a failure, which takes the page number back, and an empty answer,
// which does not.
TEST_F(VBookDiscussDetailVCTest, PagesStepBackOnFailureAndAnEmptyPageEndsTheList) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    // Both lists are added up, since a reply of a page may go to either of them.
    const std::size_t shown = page->dataInfoArray().size() + page->topArr().size();
    auto footer = page->myTableView()->loadMoreFooter();
    ASSERT_TRUE(footer);

    // A failed second page returns to page 1 and keeps the replies.
    scriptReply(kReplyList, kFailure);
    footer->beginRefreshing();
    // The number rises to 2 when the request starts, not when it succeeds, so a failure has to
    // bring it back to 1 or the next pull-up would skip page 2.
    EXPECT_EQ(page->pageNum(), 2);
    ASSERT_TRUE(shows(*page, VBookDiscussDetailVC::kNetworkError));
    EXPECT_EQ(page->pageNum(), 1);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(page->dataInfoArray().size() + page->topArr().size(), shown);

    // An empty later page keeps its number and hides the footer.
    scriptReply(kReplyList, ok(Value::array()));
    footer->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return footer->isHidden(); }, 10));
    // An empty page is a valid answer, so the number stays at 2; the hidden footer is what stops
    // further requests.
    EXPECT_EQ(page->pageNum(), 2);
    EXPECT_EQ(page->dataInfoArray().size() + page->topArr().size(), shown);

    // A pull-down answered with no replies keeps what is listed.
    page->myTableView()->refreshHeader()->beginRefreshing();
    // The number returns to 1 as soon as the pull-down starts. The scripted empty answer still
    // applies, so this is page 1 without replies, and it must not clear the list.
    EXPECT_EQ(page->pageNum(), 1);
    ASSERT_TRUE(runUntil([&] { return !page->myTableView()->refreshHeader()->isRefreshing(); }, 10));
    EXPECT_EQ(page->dataInfoArray().size() + page->topArr().size(), shown);
}

// Makes two reply requests overlap and their answers come in the opposite order, which may happen
// on a slow connection.
TEST_F(VBookDiscussDetailVCTest, AReplyPageIsAppliedOnlyToTheRequestItAnswers) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    // Collects the hot ids first and then the others, so the comparison notices a changed order or
    // a reply listed twice as well as a missing one.
    auto ids = [&] {
        std::vector<long long> all;
        for (const auto* list : {&page->topArr(), &page->dataInfoArray()})
            for (const auto& reply : *list) all.push_back(reply->identifer);
        return all;
    };
    const auto shown = ids();
    auto table = page->myTableView();
    // A pull-down whose page 1 is held at the server, and a pull-up while it is on its way: page 2's
    // answer is handled first.
    const int before = count(kReplyList);
    // Only the next request is held, so the pull-down's page 1 waits at the server while the page
    // 2 asked after it is answered normally.
    holdNext(kReplyList);
    table->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 1; }, kAnswerBound));
    table->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 2; }, kAnswerBound));
    // One request left in flight means that page 2 has been answered and only the held page 1 is
    // still open; releasing it earlier would lose the order the test is about.
    ASSERT_TRUE(runUntil([&] { return platform::net::HttpClient::shared().requestsInFlight() == 1; }, kAnswerBound));
    releaseHeld();
    ASSERT_TRUE(runUntil([&] { return !table->refreshHeader()->isRefreshing(); }, 10));
    EXPECT_EQ(ids(), shown) << "page 1 replaces the list; the page asked before it is dropped";
    // The next pull-up asks the page after the one the list ends at.
    table->loadMoreFooter()->setHidden(false);
    // The footer was made visible first, because the dropped page may have hidden it.
    table->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == before + 3; }, 10));
    // Page 2 was asked for once already, but its answer was dropped. The list ends at page 1
    // again, so the next request is for 2 and not for 3.
    EXPECT_EQ(Value(receivedParams(kReplyList)).value("pageno", Value()), Value("2"));
}

// Opened by id (a link, a push): a pull-up before the topic has arrived asks for nothing; the
// replies come after the topic, from page 1, and paging goes on from there.
TEST_F(VBookDiscussDetailVCTest, ByIdAPullUpBeforeTheTopicArrivesLeavesThePagingWhole) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    // With the replies the topic already has, thirty more make over 32, so page 1 is full at 20
    // and page 2 is sure to have some.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(state->addReply(kAuthor, topic->identifer, true, "楼" + std::to_string(i), 0));
    const auto pageOne = state->replies(topic->identifer, 1, 20);
    ASSERT_TRUE(pageOne && pageOne->size() == 20);

    holdNext(kTopicInfo);
    auto page = std::make_shared<VBookDiscussDetailVC>();
    page->adIdValue = std::to_string(topic->identifer);
    // Pushed directly and not through open, since the topic's answer is being held and the test
    // has to act before it arrives.
    nav->pushViewController(page, false);
    ASSERT_TRUE(runUntil([&] { return count(kTopicInfo) == 1; }, kAnswerBound));
    auto footer = page->myTableView()->loadMoreFooter();
    footer->beginRefreshing();
    // The footer stops at once and the number stays at 1. Had it risen to 2, the first replies
    // would be asked from page 2 and the newest twenty would be missing.
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(page->pageNum(), 1);
    releaseHeld();

    // Exactly one reply request follows the topic: the early pull-up was neither sent nor queued
    // for later.
    ASSERT_TRUE(runUntil([&] { return page->communityInfoItem && count(kReplyList) == 1; }, 10));
    ASSERT_TRUE(runUntil([&] { return page->dataInfoArray().size() + page->topArr().size() == 20; }, 10));
    EXPECT_EQ(receivedParams(kReplyList).value("pageno", Value()), Value("1"));
    EXPECT_EQ(page->pageNum(), 1);
    EXPECT_NE(hud(*page), VBookDiscussDetailVC::kNetworkError);

    footer->beginRefreshing();
    // Waiting for the footer to stop as well as for the count makes sure that the answer was
    // handled and not just the request sent.
    ASSERT_TRUE(runUntil([&] { return count(kReplyList) == 2 && !footer->isRefreshing(); }, 10));
    EXPECT_EQ(receivedParams(kReplyList).value("pageno", Value()), Value("2"));
    ASSERT_TRUE(runUntil([&] { return page->dataInfoArray().size() + page->topArr().size() > 20; }, 10));
    EXPECT_EQ(page->pageNum(), 2);
}

// The input rests just below the screen, its top at the screen height, rises above the keyboard
// for a reply, and returns when the keyboard is put away.
TEST_F(VBookDiscussDetailVCTest, TheReplyInputRisesWithTheKeyboardAndTheCoverPutsItAway) {
    auto topic = topicWithReplies();
    ASSERT_TRUE(topic);
    auto page = openTopic(topic);
    const double height = platform::Screen::bounds().height;
    auto input = page->replyView();
    EXPECT_EQ(input->frame().origin.y, height);
    page->tapReplyBtn();
    EXPECT_TRUE(page->keyboardShow());
    EXPECT_FALSE(page->replyCoverView()->isHidden());
    // The clock is moved on so that the animation can finish; the position is then awaited, and
    // the following EXPECT reports the real value if it never gets there.
    advance(0.5);
    // Counted from the bottom of the screen: first the keyboard's height, then the input's own,
    // which gives the top edge of an input resting on the keyboard.
    const double risen = height - ui::Keyboard::shared().defaultHeight() - ReplyView::kHeight;
    runUntil([&] { return input->frame().origin.y == risen; }, 10);
    EXPECT_EQ(input->frame().origin.y, risen);
    // Other events may be recorded too, so only circle_related is picked out; comparing the whole
    // list also proves that one tap logs one event.
    std::vector<std::string> labels;
    for (const auto& e : platform::AnalyticsSDK::recordedEvents())
        if (e.eventId == "circle_related") labels.push_back(e.label.value_or(""));
    EXPECT_EQ(labels, std::vector<std::string>{"回复"});

    // Putting the keyboard away changes the flag and hides the cover at once, while the input
    // takes the length of the animation to leave the screen.
    page->hideKeyBoard();
    EXPECT_FALSE(page->keyboardShow());
    EXPECT_TRUE(page->replyCoverView()->isHidden());
    advance(0.5);
    runUntil([&] { return input->frame().origin.y == height; }, 10);
    EXPECT_EQ(input->frame().origin.y, height);
}

}  // namespace

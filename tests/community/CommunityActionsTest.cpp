// The community's actions against the stand-in server, through the client's own calls: replies and
// their texts, praise, reports, and moderation in the scope of each right.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/net/CircleReplyItem.h"
#include "core/net/NetworkService.h"
#include "tests/core/net/NetworkServiceFixture.h"

namespace {

using apiserver::SampleCatalogue;
using nettest::Received;
using platform::Value;
using Topics = std::optional<NetworkService::ModelList<CommunityItem>>;
using RightsReply = std::optional<NetworkService::ModelList<UserAdminModel>>;

// A refusal is compared with this whole text, so a change in the server's wording fails the scope
// test.
constexpr const char* kNoRight = "没有权限";
// A reader who holds no right.
constexpr long long kReader = SampleCatalogue::kFirstUserId + 20;

// The client's calls answer through a block, so each helper here makes the same three steps: a
// Received to catch the answer, the call with its block, then await. Nothing may read the result
// before await returns.
class CommunityActionsTest : public nettest::NetworkServiceFixture {
protected:
    // The token is derived from the id, so signing in as 7 gives "token-7". A test may call this
    // again to change user halfway through, as the scope test does for each of its cases.
    void signInAs(long long userid) {
        signIn(userid, "token-" + std::to_string(userid));
        openSealedChannel();
    }

    long long chief() const { return state->catalogue().chiefModeratorId(); }
    long long boutiqueModerator() const { return state->catalogue().boutiqueModeratorId(); }

    // Page 1 of a circle, as the client reads it.
    NetworkService::ModelList<CommunityItem> circle(int community, long long section) {
        Received<Topics> got;
        NetworkService::getBookDiscussListWithPage(1, 1, community, section, 0, 2, got.block());
        await(got);
        // A call that failed gives an empty list, so callers can't tell it from a circle without
        // topics.
        return got.result.value_or(NetworkService::ModelList<CommunityItem>{});
    }

    // Asks the server afresh each time, so a test sees the topic as it stands after its last
    // action. The result is null both when the call fails and when the list comes back empty; the
    // moderation test reads that null as "deleted".
    std::shared_ptr<CommunityItem> topic(long long id) {
        Received<Topics> got;
        NetworkService::getDiscussDetailWithCommentId(id, got.block());
        await(got);
        if (!got.result || got.result->empty()) return nullptr;
        return got.result->front();
    }

    // Reads page 1 alone, and anything but an array gives an empty list. Tests that compare sizes
    // before and after a deletion therefore need a topic whose replies fit on that page.
    std::vector<std::shared_ptr<CircleReplyItem>> replies(long long topicId) {
        Received<Value> got;
        NetworkService::getDiscussDetailCommentListWithCommentId(topicId, 1, got.block());
        await(got);
        std::vector<std::shared_ptr<CircleReplyItem>> out;
        if (got.result.is_array())
            for (const auto& reply : got.result) out.push_back(CircleReplyItem::initWithDict(reply));
        return out;
    }

    // A topic of the circle that is not boutique.
    std::shared_ptr<CommunityItem> plainTopic(int community, long long section) {
        // Pinned topics are passed over as well, so a later change of either isgood or toptype
        // starts from 0 and shows.
        for (const auto& item : circle(community, section))
            if (item->isgood == 0 && item->toptype == 0) return item;
        return nullptr;
    }

    // A topic of the circle that has replies.
    std::shared_ptr<CommunityItem> topicWithReplies(int community, long long section) {
        // The count must be above 1, so a topic with a single reply is passed over. The moderation
        // test can then delete one reply and still have a list whose last entry it can read.
        for (const auto& item : circle(community, section))
            if (item->replycount > 1) return item;
        return nullptr;
    }

    // doIt true performs the operation and false takes it back. Operation 1 sets isgood, 2 sets
    // the top type and 3 deletes; kind 1 means that id is a topic's, kind 2 a reply's. The whole
    // Received is returned so that the caller can check the error, which is empty on success.
    Received<Value> manage(bool doIt, long long id, int operation, int kind) {
        Received<Value> got;
        NetworkService::clickaddTopOrCancel(doIt, id, operation, kind, got.block());
        await(got);
        return got;
    }
};

TEST_F(CommunityActionsTest, RepliesComeBackAsTheyWereWritten) {
    signInAs(kReader);
    auto target = topicWithReplies(1, 0);
    ASSERT_TRUE(target);
    // Each text strains something different: markup that must not be stripped or escaped, great
    // length, a four-byte emoji, quotes with & and %, and blanks that trimming would turn into an
    // empty reply.
    const std::vector<std::string> texts = {
        "<b>粗体</b><script>alert(1)</script>", std::string(5000, 'x'), "好看！😀", "他说\"好\"，'也行' & 100%",
        "   "};
    for (const auto& text : texts) {
        // substr counts bytes, not characters; 40 is enough for every text here but the 5000
        // letters, which would flood the trace.
        SCOPED_TRACE(text.substr(0, 40));
        Received<Value> sent;
        // The 1 before the block goes with a topic's id and author and adds a reply of its own to
        // the topic. The next test passes 0 with a reply's id and author to nest the text under
        // that reply.
        NetworkService::postReplyWithDiscussId(std::to_string(target->identifer), text, std::to_string(target->userid),
                                               1, sent.block());
        await(sent);
        ASSERT_FALSE(sent.error) << *sent.error;
        EXPECT_EQ(sent.result["content"], text);
    }
    const auto listed = replies(target->identifer);
    std::vector<std::string> head;
    for (const auto& reply : listed) head.push_back(reply->content);
    // Newest first: the last written leads.
    ASSERT_GE(head.size(), texts.size());
    // The first five listed contents must equal the five texts read backwards, so this checks the
    // order and the exact bytes together. Replies the topic had before come after them and are not
    // compared.
    EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + static_cast<long>(texts.size())),
              std::vector<std::string>(texts.rbegin(), texts.rend()));
    // target was read before the first reply was sent, so its count is the baseline: five texts
    // must raise it by exactly five.
    EXPECT_EQ(topic(target->identifer)->replycount, target->replycount + static_cast<long long>(texts.size()));
}

TEST_F(CommunityActionsTest, AReplyToAReplyJoinsItsNestedList) {
    signInAs(kReader);
    auto target = topicWithReplies(1, 0);
    ASSERT_TRUE(target);
    // Kept to show later that the number of top-level replies stays the same.
    const auto before = replies(target->identifer);
    ASSERT_FALSE(before.empty());
    const auto& first = before.front();
    Received<Value> sent;
    NetworkService::postReplyWithDiscussId(std::to_string(first->identifer), "楼上说得对",
                                           std::to_string(first->userid), 0, sent.block());
    await(sent);
    ASSERT_FALSE(sent.error);

    // Read as raw JSON rather than through replies(), to look straight into "replyList". Index 0
    // is still the reply that was answered, because a nested reply adds no entry above it.
    Received<Value> page;
    NetworkService::getDiscussDetailCommentListWithCommentId(target->identifer, 1, page.block());
    await(page);
    ASSERT_TRUE(page.result.is_array());
    const Value& nested = page.result[0]["replyList"];
    ASSERT_TRUE(nested.is_array());
    // Nested replies grow at the end, while the topic's own replies are listed newest first.
    EXPECT_EQ(nested.back()["content"], "楼上说得对");
    EXPECT_EQ(replies(target->identifer).size(), before.size()) << "no new floor";

    // An id that can't be answered must come back as an error, not as a success that stores the
    // text nowhere.
    Received<Value> unknown;
    NetworkService::postReplyWithDiscussId("1", "无处可回", "1", 0, unknown.block());
    await(unknown);
    EXPECT_TRUE(unknown.error);
}

TEST_F(CommunityActionsTest, PraiseAndItsWithdrawalChangeTheListAndTheCount) {
    signInAs(kReader);
    // auto copies the shared pointer out of the temporary list, so target outlives it. It also
    // stays as it was before the praise and serves as the baseline for both counts.
    auto target = circle(1, 0).front();
    const std::string id = std::to_string(target->identifer);
    // Fetches the list again at each call, so it can be used both after the praise and after its
    // withdrawal.
    auto praisers = [&] {
        Received<Value> got;
        NetworkService::getPraiseInfoListWithCommunityId(target->identifer, got.block());
        await(got);
        std::vector<long long> ids;
        if (got.result.is_array())
            for (const auto& user : got.result) ids.push_back(user["id"].get<long long>());
        return ids;
    };

    Received<Value> liked;
    NetworkService::discussLikeWithId(id, liked.block());
    await(liked);
    ASSERT_FALSE(liked.error);
    EXPECT_EQ(praisers().front(), kReader) << "the latest praise first";
    EXPECT_TRUE(topic(target->identifer)->ispraised);
    EXPECT_EQ(topic(target->identifer)->praisenum, target->praisenum + 1);

    Received<Value> withdrawn;
    NetworkService::discussUnLikeWithId(id, withdrawn.block());
    await(withdrawn);
    ASSERT_FALSE(withdrawn.error);
    // The reader must be gone from the whole list, not merely from its head, and the count must
    // return to the value from before the praise.
    const auto after = praisers();
    EXPECT_EQ(std::count(after.begin(), after.end(), kReader), 0);
    EXPECT_EQ(topic(target->identifer)->praisenum, target->praisenum);
}

TEST_F(CommunityActionsTest, AnyReaderReportsATopicOrAReply) {
    signInAs(kReader);
    auto target = topicWithReplies(1, 0);
    ASSERT_TRUE(target);
    const long long replyId = replies(target->identifer).front()->identifer;
    // Topics and replies are reported through the same call, and the entry differs only in the id
    // it carries. After each call the last entry on the server must therefore be the one just
    // sent, with its id stored as text.
    for (long long id : {target->identifer, replyId}) {
        Received<Value> got;
        NetworkService::reportCommunityWithFeedBackDiscussId(id, got.block());
        await(got);
        EXPECT_FALSE(got.error);
        const Value entry = state->feedback().back();
        EXPECT_EQ(entry["feedbackdiscussid"], std::to_string(id));
        EXPECT_EQ(entry["feedtype"], "3");
        EXPECT_EQ(entry["content"], "帖子举报");
    }
}

TEST_F(CommunityActionsTest, TheChiefModeratesTopicsAndRepliesEverywhereAndUndoesIt) {
    signInAs(chief());
    Received<RightsReply> rights;
    NetworkService::getUserLimitsCompleteBlock(rights.block());
    await(rights);
    ASSERT_TRUE(rights.result);
    EXPECT_EQ(rights.result->size(), 3u);

    // A topic of the general circle and one of a comic's circle.
    const long long comicCircle = state->catalogue().comics().front().communitysectionid;
    // The pair holds the community and the section that circle() takes: {1, 0} is the general
    // circle, and community 2 with the comic's own section id is that comic's circle.
    for (auto [community, section] : {std::pair<int, long long>{1, 0}, {2, comicCircle}}) {
        SCOPED_TRACE(community);
        auto target = topicWithReplies(community, section);
        ASSERT_TRUE(target);
        const long long id = target->identifer;

        // Every step is undone before the next, and each is confirmed by reading the topic again,
        // since a call without an error doesn't prove that the state changed.
        ASSERT_FALSE(manage(true, id, 1, 1).error);
        EXPECT_EQ(topic(id)->isgood, 1);
        ASSERT_FALSE(manage(false, id, 1, 1).error);
        EXPECT_EQ(topic(id)->isgood, 0);

        ASSERT_FALSE(manage(true, id, 2, 1).error);
        EXPECT_EQ(topic(id)->toptype, 2);
        ASSERT_FALSE(manage(false, id, 2, 1).error);
        EXPECT_EQ(topic(id)->toptype, 0);

        // A reply made hot, then plain again; deleted, then back.
        const auto reply = replies(id).back();
        // Kind 2 makes the id a reply's. Being made hot doesn't move the reply, so it is found
        // again at the end of the list.
        ASSERT_FALSE(manage(true, reply->identifer, 2, 2).error);
        EXPECT_EQ(replies(id).back()->topType, 2);
        ASSERT_FALSE(manage(false, reply->identifer, 2, 2).error);
        EXPECT_EQ(replies(id).back()->topType, 0);
        // Taken just before the deletion, so the list must shrink by one and then return to this
        // size.
        const std::size_t count = replies(id).size();
        ASSERT_FALSE(manage(true, reply->identifer, 3, 2).error);
        EXPECT_EQ(replies(id).size(), count - 1);
        ASSERT_FALSE(manage(false, reply->identifer, 3, 2).error);
        EXPECT_EQ(replies(id).size(), count);

        // Deleting the topic comes last because the steps before it need to read the topic and its
        // replies.
        ASSERT_FALSE(manage(true, id, 3, 1).error);
        EXPECT_FALSE(topic(id)) << "a deleted topic is gone for readers";
        ASSERT_FALSE(manage(false, id, 3, 1).error);
        EXPECT_TRUE(topic(id));
    }
}

TEST_F(CommunityActionsTest, ARightCountsInItsOwnScopeOnly) {
    // The boutique moderator's one right is the wallpaper board's.
    auto wallpaper = plainTopic(3, 3);
    auto general = plainTopic(1, 0);
    ASSERT_TRUE(wallpaper && general);
    // The author of a general-circle topic, when that author holds no right.
    long long author = general->userid;
    // The chief may delete any topic here, so the author's case would prove nothing if the author
    // were a moderator; it is then left out.
    const bool authorModerates = author == chief() || author == boutiqueModerator();

    struct Case {
        std::string name;
        long long user;
        long long id;
        int operation;
        // Empty where the action must succeed, otherwise the exact refusal.
        std::optional<std::string> error;
    };
    std::vector<Case> cases = {
        {"boutique in its board", boutiqueModerator(), wallpaper->identifer, 1, std::nullopt},
        {"boutique elsewhere", boutiqueModerator(), general->identifer, 1, kNoRight},
        {"pin without that right", boutiqueModerator(), wallpaper->identifer, 2, kNoRight},
        {"a reader", kReader, general->identifer, 3, kNoRight},
    };
    if (!authorModerates) cases.push_back({"the topic's own author", author, general->identifer, 3, kNoRight});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signInAs(c.user);
        // Read inside the loop because the cases share topics: the first case sets the wallpaper
        // topic's isgood to 1, and the third, which is refused on the same topic, must find that 1
        // unchanged.
        const auto before = topic(c.id);
        ASSERT_TRUE(before);
        auto got = manage(true, c.id, c.operation, 1);
        // Compares two optionals, so an unexpected error, a missing one and a wrong text all fail.
        EXPECT_EQ(got.error, c.error);
        auto after = topic(c.id);
        // For a refused deletion the proof is that the topic can still be read; for the other
        // refusals it is that both marks kept their values.
        if (c.error) {
            ASSERT_TRUE(after) << "nothing changed";
            EXPECT_EQ(after->isgood, before->isgood);
            EXPECT_EQ(after->toptype, before->toptype);
        } else {
            ASSERT_TRUE(after);
            EXPECT_EQ(after->isgood, 1);
        }
    }
}

TEST_F(CommunityActionsTest, ModerationNeedsTheLoginTokenTheServerGaveOut) {
    signInAs(chief());
    auto target = plainTopic(1, 0);
    ASSERT_TRUE(target);
    // Only the token held by the client changes; the user is still the chief, so the refusal can't
    // come from a lack of rights.
    GlobalUserInfo::sharedInstance().setLoginToken("forged");
    auto got = manage(true, target->identifer, 1, 1);
    EXPECT_TRUE(got.error);
    // Reading the topic still works with the forged token, and isgood is still the 0 that
    // plainTopic chose it for.
    EXPECT_EQ(topic(target->identifer)->isgood, target->isgood);
}

TEST_F(CommunityActionsTest, TheFindTabOffersTheCircles) {
    Received<std::optional<NetworkService::ModelList<AdvertiseItem>>> got;
    NetworkService::advertiseListWithPlatform("2", "63", got.block());
    await(got);
    ASSERT_TRUE(got.result);
    // Keyed by title, so the order in which the server lists the circles doesn't matter.
    std::map<std::string, std::string> circles;
    for (const auto& item : *got.result)
        if (item->targetmethod == 12 && item->targetargument.rfind('|', 0) == 0)
            circles[item->title] = item->targetargument;
    // The "63" sent above is mapped onto one of the named comics by the remainder, and that
    // comic's circle must be among the offers.
    const auto& comic = state->catalogue().comics()[63 % SampleCatalogue::kNamedComics];
    // An argument reads "|community|section", the same pair that circle() takes: "|3|3" is the
    // wallpaper board of the scope test. Whole maps are compared, so an extra circle fails as much
    // as a missing one.
    const std::map<std::string, std::string> expected = {
        {"综合讨论圈", "|1|0"},
        {"书评", "|2|2"},
        {"涂鸦精选", "|4|4"},
        {"壁纸精选", "|3|3"},
        {comic.name, "|2|" + std::to_string(comic.communitysectionid)},
    };
    EXPECT_EQ(circles, expected);
    EXPECT_FALSE(circle(2, comic.communitysectionid).empty()) << "the comic's circle has topics";
}

}  // namespace

/*
 * Runs the community calls of NetworkService against a test server and checks both ends: the
 * request that goes out and what the caller's block receives. A test either scripts the reply for
 * a path, to try a certain shape or failure, or lets the server answer from its sample catalogue.
 * Calls answer through a block, so a test hands over the block of a Received object and waits on
 * it before reading result or error. The rights tests also look into CacheManager, because cached
 * rights are answered before the server replies.
 */
#include "core/net/NetworkService.h"

#include "core/net/CircleReplyItem.h"
#include "core/net/SearchBookItem.h"

#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/support/Replies.h"

namespace nettest {
namespace {

using apiserver::SampleCatalogue;
using Topics = std::optional<NetworkService::ModelList<CommunityItem>>;
using Rights = std::optional<NetworkService::ModelList<UserAdminModel>>;

constexpr long long kReader = SampleCatalogue::kFirstUserId + 25;  // has praised nothing yet
constexpr long long kTopic = SampleCatalogue::kFirstTopicId;  // the general circle's first topic

class CommunityCallsTest : public NetworkServiceFixture {
protected:
    // Sends the list request and waits for its answer, so that callers can read the result like a
    // return value. Without the wait the result would be read before the reply had arrived.
    Received<Topics> topicsOf(const Value& params) {
        Received<Topics> got;
        NetworkService::getDiscusslistWithParams(params, got.block());
        await(got);
        return got;
    }
    // The cache key the rights are stored under, one for each user: id 12 gives
    // "kUserLimitsKey12". The tests build it themselves to look at the cache without going through
    // the call.
    std::string rightsKey(long long user) const { return std::string("kUserLimitsKey") + std::to_string(user); }
};

// Each row holds a name, the call, and the path, method and parameters the server must see. The
// blocks are nullptr because only the request matters here. The login token given here may appear
// only in the two moderation rows.
TEST_F(CommunityCallsTest, EachCallSendsItsActionMethodAndParameters) {
    signIn(kReader, "tok-25");
    openSealedChannel();
    const std::string user = std::to_string(kReader);
    const std::string channel = "AppStore";
    // Expected parameters of a board list. Categories 0 and 1 are community 3, 2 and 3 are
    // community 4, and the even one of each pair asks for isgood 1. A null pointer leaves the key
    // out, as for category 5, which sends neither.
    auto list = [&](const char* page, const char* isgood, const char* community) {
        Value v{{"userid", user}, {"pagesize", "20"}, {"pageno", page}, {"sort", "1"}};
        if (isgood) v["isgood"] = isgood;
        if (community) v["communityid"] = community;
        return v;
    };
    // Ids such as 4294967297 (2^32 + 1) and 8589934593 (2^33 + 1) would both shrink to 1 in 32
    // bits, so these rows catch a narrowed id. The reply text contains & and =, which separate
    // fields in a form body, and has to arrive whole. Undoing differs from doing in one value:
    // praisetype 1 instead of 0, operatevalue 0 instead of 1. A search without a keyword leaves
    // out name instead of sending it empty.
    checkSent({
        {"circle list", [] { NetworkService::getBookDiscussListWithPage(2, 3, 2, 50001, 0, 2, nullptr); },
         "/comic/getdiscusslist_v2", "POST",
         Value{{"userid", user}, {"pagesize", "20"}, {"pageno", "2"}, {"sort", "3"}, {"isgood", "2"},
               {"communityid", "2"}, {"communitysectionid", "50001"}, {"type", "0"}}},
        {"wallpapers best", [] { NetworkService::getWallPaperOrComicDIYRecordsWithCategory(0, 1, nullptr); },
         "/comic/getdiscusslist_v2", "POST", list("1", "1", "3")},
        {"wallpapers newest", [] { NetworkService::getWallPaperOrComicDIYRecordsWithCategory(1, 2, nullptr); },
         "/comic/getdiscusslist_v2", "POST", list("2", "0", "3")},
        {"DIY best", [] { NetworkService::getWallPaperOrComicDIYRecordsWithCategory(2, 3, nullptr); },
         "/comic/getdiscusslist_v2", "POST", list("3", "1", "4")},
        {"DIY newest", [] { NetworkService::getWallPaperOrComicDIYRecordsWithCategory(3, 4, nullptr); },
         "/comic/getdiscusslist_v2", "POST", list("4", "0", "4")},
        {"unknown board", [] { NetworkService::getWallPaperOrComicDIYRecordsWithCategory(5, 1, nullptr); },
         "/comic/getdiscusslist_v2", "POST", list("1", nullptr, nullptr)},
        {"topic", [] { NetworkService::getDiscussDetailWithCommentId(kTopic, nullptr); },
         "/comic/getdiscussinfo_v2", "GET",
         Value{{"userid", user}, {"id", std::to_string(kTopic)}, {"channelid", channel}}},
        {"replies", [] { NetworkService::getDiscussDetailCommentListWithCommentId(kTopic, 3, nullptr); },
         "/comic/getreplylist", "GET",
         Value{{"discussid", std::to_string(kTopic)}, {"pagesize", "20"}, {"pageno", "3"}}},
        {"praise list", [] { NetworkService::getPraiseInfoListWithCommunityId(kTopic, nullptr); },
         "/comic/praiseinfolist", "GET",
         Value{{"pageno", "1"}, {"pagesize", "20"}, {"discussid", std::to_string(kTopic)}, {"channelid", channel}}},
        {"praise", [] { NetworkService::discussLikeWithId("4294967297", nullptr); }, "/comic/praiseadd", "POST",
         Value{{"userid", user}, {"praisetype", "0"}, {"discusstype", "1"}, {"discussid", "4294967297"}}},
        {"un-praise", [] { NetworkService::discussUnLikeWithId("4294967297", nullptr); }, "/comic/praiseadd", "POST",
         Value{{"userid", user}, {"praisetype", "1"}, {"discusstype", "1"}, {"discussid", "4294967297"}}},
        {"saved picture", [] { NetworkService::savePhotoWithDiscussId("4294967297", "3", nullptr); },
         "/comic/praiseadd", "POST", Value{{"discussid", "4294967297"}, {"discusstype", "3"}}},
        {"reply", [] { NetworkService::postReplyWithDiscussId("4294967297", "说得好 & =", "3000000001", 1, nullptr); },
         "/comic_v2/addreply", "POST",
         Value{{"userid", user}, {"discussid", "4294967297"}, {"content", "说得好 & ="}, {"replyuserid", "3000000001"},
               {"isdiscussreplay", "1"}}},
        {"report", [] { NetworkService::reportCommunityWithFeedBackDiscussId(kTopic, nullptr); },
         "/comic/addfeedback", "POST",
         Value{{"content", "帖子举报"}, {"feedbackdiscussid", std::to_string(kTopic)}, {"feedtype", "3"}}},
        {"pin", [] { NetworkService::addTopWithCommunityId(kTopic, 2, 1, nullptr); }, "/comic_v2/discussmanage", "POST",
         Value{{"id", std::to_string(kTopic)}, {"userid", user}, {"idtype", "1"}, {"operatetype", "2"},
               {"logintoken", "tok-25"}, {"operatevalue", "1"}}},
        {"undo a delete", [] { NetworkService::cancelAddTopWithCommunityId(8589934593LL, 3, 2, nullptr); },
         "/comic_v2/discussmanage", "POST",
         Value{{"id", "8589934593"}, {"userid", user}, {"idtype", "2"}, {"operatetype", "3"},
               {"logintoken", "tok-25"}, {"operatevalue", "0"}}},
        {"rights", [] { NetworkService::getUserLimitsCompleteBlock(nullptr); }, "/comic/getrolefunction", "GET",
         Value{{"userid", user}}},
        {"search", [] { NetworkService::getBookAuthorWithPageIndex(2, "星辰", nullptr); },
         "/comic/searchbookauthor_v2", "GET",
         Value{{"type", "2"}, {"name", "星辰"}, {"pindex", "2"}, {"psize", "10"}, {"channelid", channel},
               {"version", "2"}}},
        {"search without a keyword", [] { NetworkService::getBookAuthorWithPageIndex(0, std::nullopt, nullptr); },
         "/comic/searchbookauthor_v2", "GET",
         Value{{"type", "2"}, {"pindex", "0"}, {"psize", "10"}, {"channelid", channel}, {"version", "2"}}},
    });
}

TEST_F(CommunityCallsTest, SignedOutCallsSendAnEmptyUserAndModerationAnEmptyToken) {
    openSealedChannel();
    // userid and logintoken stay in the request as empty strings; they are not left out when
    // nobody is signed in.
    checkSent({
        {"praise", [] { NetworkService::discussLikeWithId("1", nullptr); }, "/comic/praiseadd", "POST",
         Value{{"userid", ""}, {"praisetype", "0"}, {"discusstype", "1"}, {"discussid", "1"}}},
        {"boutique", [] { NetworkService::addTopWithCommunityId(5, 1, 1, nullptr); }, "/comic_v2/discussmanage", "POST",
         Value{{"id", "5"}, {"userid", ""}, {"idtype", "1"}, {"operatetype", "1"}, {"logintoken", ""},
               {"operatevalue", "1"}}},
    });
}

TEST_F(CommunityCallsTest, TopicListsAreModelListsOrNothing) {
    // Each row gives the reply, the expected list size and the expected error. An empty array is a
    // list of size 0, while a dictionary gives neither list nor error. Only the failure brings a
    // message, the server's own code_msg.
    checkListShapes<Topics>(
        "/comic/getdiscusslist_v2",
        {
            {"an empty array", ok(Value::array()), 0, std::nullopt},
            {"a dictionary", ok(Value{{"id", 1}}), std::nullopt, std::nullopt},
            {"a failure", Value{{"code", 500}, {"code_msg", "列表维护中"}}, std::nullopt, "列表维护中"},
            {"two topics", ok(Value::parse(R"([{"id": 4294967299, "title": "a"}, {"id": 2}])")), 2, std::nullopt},
        },
        [&] { return topicsOf(Value{{"pageno", "1"}}); });
    // Relies on the reply of the last row still being scripted, so the two topics have to stay the
    // last case.
    auto got = topicsOf(Value{{"pageno", "1"}});
    ASSERT_TRUE(got.result && got.result->size() == 2);
    // 4294967299 is 2^32 + 3 and would read as 3 if the id were held in 32 bits.
    EXPECT_EQ((*got.result)[0]->identifer, 4294967299LL);
    EXPECT_EQ((*got.result)[0]->title, "a");
}

TEST_F(CommunityCallsTest, CircleListsComeFromTheCatalogue) {
    Received<Topics> boutique;
    NetworkService::getWallPaperOrComicDIYRecordsWithCategory(0, 1, boutique.block());
    await(boutique);
    ASSERT_TRUE(boutique.result.has_value());
    // Without this check an empty list would skip the loop below and pass with nothing tested.
    ASSERT_FALSE(boutique.result->empty());
    for (const auto& topic : *boutique.result) {
        EXPECT_EQ(topic->communityid, 3);
        EXPECT_EQ(topic->isgood, 1);
        EXPECT_EQ(topic->discusstype, 2);
        EXPECT_GT(topic->identifer, 4294967296LL);
        ASSERT_TRUE(topic->hasPictures());
        // rfind with position 0 looks only at the start, so 0 means that the picture URL begins
        // with the server's address.
        EXPECT_EQ(topic->contentImageBigUrl.rfind(server.baseUrl(), 0), 0u);
    }

    Received<Topics> page;
    NetworkService::getBookDiscussListWithPage(1, 1, 1, 0, 0, 2, page.block());
    await(page);
    ASSERT_TRUE(page.result.has_value());
    // 20 is the pagesize the list calls send, so the first page has to come back full.
    EXPECT_EQ(page.result->size(), 20u);
    EXPECT_EQ((*page.result)[0]->toptype, 2);  // the pinned topic leads
}

// Unlike the topic lists, the detail call wraps a single object into a list of one. Text or null
// gives an empty list without an error, and only a failed reply gives no list.
TEST_F(CommunityCallsTest, TopicDetailTakesAnObjectAnArrayOrNothing) {
    struct Case {
        std::string name;
        Value envelope;
        // Expected number of topics; nullopt stands for no list at all, which the test keeps apart
        // from an empty one.
        std::optional<std::size_t> count;
    };
    const std::vector<Case> cases = {
        {"a single object", ok(Value{{"id", 4294967297LL}, {"title", "t"}}), 1},
        {"an array", ok(Value::parse(R"([{"id": 1}, {"id": 2}, {"id": 3}])")), 3},
        {"text", ok("x"), 0},
        {"null", ok(nullptr), 0},
        {"a failure", Value{{"code", 404}, {"code_msg", "帖子不存在"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReply("/comic/getdiscussinfo_v2", c.envelope);
        Received<Topics> got;
        NetworkService::getDiscussDetailWithCommentId(kTopic, got.block());
        await(got);
        // Fatal, because the size check below reads the result and needs it to be there whenever a
        // count is expected.
        ASSERT_EQ(got.result.has_value(), c.count.has_value());
        if (c.count) {
            EXPECT_EQ(got.result->size(), *c.count);
        }
        // List and error exclude each other: exactly one of them is set in every case.
        EXPECT_EQ(got.error.has_value(), !c.count.has_value());
    }
    // Takes the scripted reply away, so that the last request is answered from the catalogue and
    // must return the topic asked for.
    server.script().clearReply("/comic/getdiscussinfo_v2");
    Received<Topics> real;
    NetworkService::getDiscussDetailWithCommentId(kTopic, real.block());
    await(real);
    ASSERT_TRUE(real.result && real.result->size() == 1);
    EXPECT_EQ((*real.result)[0]->identifer, kTopic);
}

// These calls hand the reply's info on as it is, but only in the shape each one accepts. Replies
// take a list, even an empty one, but not a list without any record; a saved picture takes a
// dictionary that is not empty; a report takes a list but no text.
TEST_F(CommunityCallsTest, ArrayAndDictionaryShapes) {
    struct Case {
        std::string name;
        std::string path;
        Value info;
        std::function<void(NetCompleteBlock)> call;
        // True if info must reach the block unchanged, false if the block must get a null Value.
        bool passed;
    };
    // The three wrappers fix the other arguments, so that calls with different signatures fit the
    // one function type of the table.
    auto replies = [](NetCompleteBlock b) { NetworkService::getDiscussDetailCommentListWithCommentId(kTopic, 1, b); };
    auto save = [](NetCompleteBlock b) { NetworkService::savePhotoWithDiscussId("1", "3", b); };
    auto report = [](NetCompleteBlock b) { NetworkService::reportCommunityWithFeedBackDiscussId(1, b); };
    const std::vector<Case> cases = {
        {"replies: a list", "/comic/getreplylist", Value::array({Value{{"id", 1}}}), replies, true},
        {"replies: an empty list is an empty page", "/comic/getreplylist", Value::array(), replies, true},
        {"replies: a dictionary", "/comic/getreplylist", Value{{"id", 1}}, replies, false},
        {"replies: a list with no record", "/comic/getreplylist", Value::array({1, "x", nullptr}), replies, false},
        {"saved picture: a dictionary", "/comic/praiseadd", Value{{"downloadnum", 3}}, save, true},
        {"saved picture: an empty dictionary", "/comic/praiseadd", Value::object(), save, false},
        {"saved picture: a list", "/comic/praiseadd", Value::array({1}), save, false},
        {"report: a list", "/comic/addfeedback", Value::array({Value{{"id", 1}}}), report, true},
        {"report: text", "/comic/addfeedback", "ok", report, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReply(c.path, ok(c.info));
        Received<Value> got;
        c.call(got.block());
        await(got);
        EXPECT_EQ(got.result, c.passed ? c.info : Value());
        // A shape that does not fit is no error: the caller sees a null result and no message.
        EXPECT_EQ(got.error, std::nullopt);
        // Several cases share a path, so each one removes its reply before the next is scripted.
        server.script().clearReply(c.path);
    }
}

// The block gets the items array found under data, not the whole info. If a step on that path is
// missing, or info is no dictionary, it gets a null Value.
TEST_F(CommunityCallsTest, SearchPassesOnTheItemsOfItsData) {
    struct Case {
        std::string name;
        Value info;
        Value expected;
    };
    const Value items = Value::array({Value{{"id", 10001}, {"name", "n"}}});
    const std::vector<Case> cases = {
        {"data with items", Value{{"data", Value{{"items", items}, {"total", 1}}}}, items},
        {"data without items", Value{{"data", Value{{"total", 0}}}}, Value()},
        {"no data", Value{{"other", 1}}, Value()},
        {"an empty dictionary", Value::object(), Value()},
        {"a list", Value::array({1}), Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReply("/comic/searchbookauthor_v2", ok(c.info));
        Received<Value> got;
        NetworkService::getBookAuthorWithPageIndex(0, "n", got.block());
        await(got);
        EXPECT_EQ(got.result, c.expected);
    }
    // From here the catalogue answers, which shows that real search results have the shape the
    // scripted cases assume.
    server.script().clearReply("/comic/searchbookauthor_v2");
    Received<Value> real;
    NetworkService::getBookAuthorWithPageIndex(0, "星辰", real.block());
    await(real);
    // Both checks are fatal because the first element is read below.
    ASSERT_TRUE(real.result.is_array());
    ASSERT_FALSE(real.result.empty());
    auto item = SearchBookItem::initWithJson(real.result[0]);
    // The name has to begin with the keyword; rfind with position 0 does not search further into
    // the text.
    EXPECT_EQ(item->name.rfind("星辰", 0), 0u);
    EXPECT_FALSE(item->bookId.empty());
}

TEST_F(CommunityCallsTest, RightsSignedOutAreEmptyWithoutARequest) {
    Received<Rights> got;
    NetworkService::getUserLimitsCompleteBlock(got.block());
    // Read without waiting first, so a block that was only called later would be seen as 0 calls.
    EXPECT_EQ(got.calls, 1);  // answered inside the call
    ASSERT_TRUE(got.result.has_value());
    EXPECT_TRUE(got.result->empty());
    // Leaves time for a request to show up; counting at once could miss one that was still on its
    // way.
    EXPECT_TRUE(testsupport::settleReplies(0.2)) << "a request never ended";
    EXPECT_EQ(server.script().requestCount("/comic/getrolefunction"), 0);
}

// The steps build on each other through the cached list, which goes from three rights to one,
// stays at one through a failure and ends empty. They cannot be reordered or run alone.
TEST_F(CommunityCallsTest, RightsComeFromTheServerAndAreCached) {
    const long long moderator = SampleCatalogue::kFirstUserId;
    signIn(moderator);
    Received<Rights> first;
    NetworkService::getUserLimitsCompleteBlock(first.block());
    EXPECT_EQ(first.calls, 0);  // nothing cached: waits for the server
    await(first);
    ASSERT_TRUE(first.result.has_value());
    ASSERT_EQ(first.result->size(), 3u);
    EXPECT_EQ((*first.result)[2]->functiontype, UserAdminModel::kFunctionDelete);
    // The cache holds archived models, so the count can be read only after unarchiving them.
    auto cached = CacheManager::cachedObjectForKey(rightsKey(moderator));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(unarchiveModels<UserAdminModel>(*cached).size(), 3u);

    // Cached rights answer at once; the server's answer only refreshes the cache.
    scriptReply("/comic/getrolefunction", ok(Value::array({Value{{"functiontype", 1}}})));
    Received<Rights> second;
    NetworkService::getUserLimitsCompleteBlock(second.block());
    EXPECT_EQ(second.calls, 1);
    // Still the three old rights: the caller gets the state before this refresh, and only a later
    // call sees the new one.
    ASSERT_TRUE(second.result && second.result->size() == 3u);
    // The block has already been called and says nothing about the refresh, so the test polls the
    // cache until the new list is in it.
    ASSERT_TRUE(runUntil([&] {
        auto v = CacheManager::cachedObjectForKey(rightsKey(moderator));
        return v && unarchiveModels<UserAdminModel>(*v).size() == 1;
    }, 10.0));
    // Checked again after the refresh: the server's answer must not call the block a second time.
    EXPECT_EQ(second.calls, 1);

    // A failure leaves the cache as it was.
    scriptReply("/comic/getrolefunction", Value{{"code", 500}, {"code_msg", "x"}});
    Received<Rights> third;
    // Waiting on the block would end with the cached answer; the failed reply matters here, so the
    // wait is tied to the request.
    ASSERT_TRUE(sendAndWait([&] { NetworkService::getUserLimitsCompleteBlock(third.block()); },
                            "/comic/getrolefunction"));
    EXPECT_EQ(third.calls, 1);
    EXPECT_TRUE(testsupport::settleReplies(0.3)) << "a request never ended";
    // Repeated after the replies have settled, so that a failure reported late to a caller who
    // already has an answer would be counted.
    EXPECT_EQ(third.calls, 1);
    // The one right stored by the second call is still there.
    EXPECT_EQ(unarchiveModels<UserAdminModel>(*CacheManager::cachedObjectForKey(rightsKey(moderator))).size(), 1u);

    // An empty server list is stored, so that the next call waits for the server.
    scriptReply("/comic/getrolefunction", ok(Value::array()));
    Received<Rights> fourth;
    NetworkService::getUserLimitsCompleteBlock(fourth.block());
    await(fourth);  // answered from the cache first
    ASSERT_TRUE(runUntil([&] {
        auto v = CacheManager::cachedObjectForKey(rightsKey(moderator));
        return v && unarchiveModels<UserAdminModel>(*v).empty();
    }, 10.0));
    Received<Rights> fifth;
    NetworkService::getUserLimitsCompleteBlock(fifth.block());
    // A stored empty list counts as nothing cached: the call does not answer at once, and the
    // empty list below comes from the server.
    EXPECT_EQ(fifth.calls, 0);
    await(fifth);
    ASSERT_TRUE(fifth.result.has_value());
    EXPECT_TRUE(fifth.result->empty());
}

// With no cached rights to fall back on, the failure reaches the caller: no list, but the server's
// message. Nothing is stored, so a failure cannot later pass for an empty set of rights.
TEST_F(CommunityCallsTest, RightsFailureWithAnEmptyCacheAnswersNothing) {
    signIn(kReader);
    scriptReply("/comic/getrolefunction", Value{{"code", 500}, {"code_msg", "维护中"}});
    Received<Rights> got;
    NetworkService::getUserLimitsCompleteBlock(got.block());
    await(got);
    EXPECT_FALSE(got.result.has_value());
    EXPECT_EQ(got.error, "维护中");
    EXPECT_FALSE(CacheManager::cachedObjectForKey(rightsKey(kReader)).has_value());
}

// Works on the server's stored community, with no scripted replies, so each step checks that the
// one before really changed something. The reader praises and replies, then moderation is tried
// without the right, with it, and with a bad token.
TEST_F(CommunityCallsTest, PraiseReplyAndModerationChangeTheCommunity) {
    signIn(kReader);
    openSealedChannel();
    const std::string topic = std::to_string(kTopic);

    Received<Value> liked;
    NetworkService::discussLikeWithId(topic, liked.block());
    await(liked);
    ASSERT_TRUE(liked.result.is_array());
    Received<Value> likers;
    NetworkService::getPraiseInfoListWithCommunityId(kTopic, likers.block());
    await(likers);
    ASSERT_TRUE(likers.result.is_array());
    // This reader had no praise before the test, so finding the id at the top shows that the call
    // above was stored.
    EXPECT_EQ(likers.result[0]["id"], Value(kReader));  // the latest praise first

    Received<Value> reply;
    NetworkService::postReplyWithDiscussId(topic, "第一次回复", std::to_string(SampleCatalogue::kFirstUserId), 1,
                                           reply.block());
    await(reply);
    // On failure the server's message is printed, which says more than a result of the wrong type.
    ASSERT_TRUE(reply.result.is_object()) << reply.error.value_or("");
    auto item = CircleReplyItem::initWithDict(reply.result);
    EXPECT_EQ(item->content, "第一次回复");
    EXPECT_EQ(item->userid, kReader);
    // 8589934592 is 2^33, so the id of a new reply also needs more than 32 bits.
    EXPECT_GT(item->identifer, 8589934592LL);

    // A reader without the right is refused; the moderator with a valid login may pin.
    Received<Value> refused;
    // The 2 is sent as operatetype and the 1 as idtype, as in the "pin" row of the request table.
    NetworkService::addTopWithCommunityId(kTopic, 2, 1, refused.block());
    await(refused);
    EXPECT_TRUE(refused.result.is_null());
    EXPECT_EQ(refused.error, "没有权限");

    signIn(SampleCatalogue::kFirstUserId, "moderator-token");
    Received<Value> pinned;
    NetworkService::addTopWithCommunityId(kTopic + 2, 2, 1, pinned.block());
    await(pinned);
    EXPECT_EQ(pinned.error, std::nullopt);
    EXPECT_EQ(pinned.result["toptype"], Value(2));
    // Read from the server's own state and not from the reply, so an answer that claims a pin
    // without storing it would fail.
    EXPECT_EQ(state->topic(kTopic + 2, 0).value()["toptype"], Value(2));

    // A login token the server did not give out is refused.
    GlobalUserInfo::sharedInstance().setLoginToken("forged");
    Received<Value> forged;
    NetworkService::cancelAddTopWithCommunityId(kTopic + 2, 2, 1, forged.block());
    await(forged);
    EXPECT_TRUE(forged.result.is_null());
    EXPECT_EQ(forged.error, "登录已失效，请重新登录");
    // The topic is still pinned: the refused call left the stored state alone.
    EXPECT_EQ(state->topic(kTopic + 2, 0).value()["toptype"], Value(2));
}

}  // namespace
}  // namespace nettest

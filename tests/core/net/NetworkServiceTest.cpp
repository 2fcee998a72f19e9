/*
 * Runs the typed network calls end to end against the loopback server and checks both directions:
 * what arrives there, and what list, value or error text comes back. A test either scripts a reply
 * envelope for a path or leaves the path alone to get the sample catalogue's answer. It then
 * starts the call with a recorder's block and runs the loop until the recorder counts an answer.
 * The fixture builds the server anew for each test, so a scripted reply lasts until the test ends
 * or scripts the path again.
 */
#include "core/net/NetworkService.h"

#include "core/util/ConfigDefine.h"
#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/support/Replies.h"

namespace nettest {
namespace {

using AdList = std::optional<NetworkService::ModelList<AdvertiseItem>>;

class NetworkServiceTest : public NetworkServiceFixture {
protected:
    // Runs one list call to its answer. The 10-second wait is shorter than the fixture's 60-second
    // request time-out, so a hanging request shows up here as a missing answer. The checks are
    // EXPECTs because ASSERT needs a function returning void; after a failed wait the caller still
    // gets the recorder, without a result.
    Received<AdList> loadAds(const std::string& group = "80") {
        Received<AdList> got;
        NetworkService::advertiseListWithPlatform("2", group, got.block());
        EXPECT_TRUE(runUntil([&] { return got.calls > 0; }, 10.0));
        runUntil([] { return false; }, 0.05);  // a second answer would land now
        EXPECT_EQ(got.calls, 1);
        return got;
    }

    // Leaves the texts partname and lastreadtime unset, so each test decides whether they are
    // absent, empty or filled. Type 0 puts a book on the shelf and type 1 takes it off.
    static std::shared_ptr<CollectPostDataInfoModel> record(long long bigbookid, long long type) {
        auto r = std::make_shared<CollectPostDataInfoModel>();
        r->bigbookid = bigbookid;
        r->bookid = 200001;
        r->partid = 2000010003;
        r->pageindex = 7;
        r->type = type;
        return r;
    }
};

TEST_F(NetworkServiceTest, EachCallSendsItsActionMethodAndParameters) {
    auto removal = record(10001, 1);
    removal->partname = "第3话";
    removal->lastreadtime = "2026-03-14 15:09:26";
    auto addition = record(10002, 0);  // no chapter name, empty time text
    // Set explicitly because empty and absent differ on the wire: this text is sent as "", while
    // the unset partname must leave its key out altogether.
    addition->lastreadtime = "";
    const std::string channel = "AppStore";

    // The parameters are compared as whole objects, so an extra one fails a row as surely as a
    // missing one. Numbers are expected as text, for example bigbookid 10001 as "10001", and a
    // signed-out user's userid is sent empty rather than dropped. These paths lie outside
    // "/comic_v2/", so checkSent also requires that no token was sent.
    checkSent({
        {"advertisement group", [] { NetworkService::advertiseListWithPlatform("3", "64", nullptr); },
         "/comic/getproad", "GET",
         Value{{"platformtype", "3"}, {"channelid", channel}, {"adgroupid", "64"}, {"maxtargetmethod", "99"}}},
        {"click report, signed out", [] { NetworkService::advertiseClickLogWithADPositionid("9000000001"); },
         "/comic/adclick_log", "GET",
         Value{{"userid", ""}, {"channelid", channel}, {"adpositionid", "9000000001"},
               {"idfa", ConfigDefine::idfa()}, {"system", "2"}}},
        {"shelf synchronisation", [=] { NetworkService::postUserCollectInfoWithBigBookInfo({removal, addition}, nullptr); },
         "/comic/bigbookcollectadd", "POST",
         Value{{"userid", ""},
               {"syncinfos", Value::array({
                    Value{{"bigbookid", "10001"}, {"bookid", "200001"}, {"partname", "第3话"}, {"partid", "2000010003"},
                          {"pageindex", "7"}, {"lastreadtime", "2026-03-14 15:09:26"}, {"type", "1"}},
                    Value{{"bigbookid", "10002"}, {"bookid", "200001"}, {"partid", "2000010003"},
                          {"pageindex", "7"}, {"lastreadtime", ""}, {"type", "0"}}})}}},
        {"empty shelf synchronisation", [] { NetworkService::postUserCollectInfoWithBigBookInfo({}, nullptr); },
         "/comic/bigbookcollectadd", "POST", Value{{"userid", ""}, {"syncinfos", Value::array()}}},
    });
}

TEST_F(NetworkServiceTest, ParameterTextsReachTheServerExactly) {
    // Ampersands, equals signs, spaces and Chinese text stay one value.
    const std::string group = "a&b=c d 广告";
    // Without escaping, the text would break at the ampersand: adgroupid would arrive as "a",
    // followed by a separate parameter named b.
    ASSERT_TRUE(sendAndWait([&] { NetworkService::advertiseListWithPlatform("2", group, nullptr); }, "/comic/getproad"));
    EXPECT_EQ(server.script().lastRequest("/comic/getproad")->param("adgroupid"), group);
    // A neighbouring parameter is checked too, since a stray separator in the group text could
    // damage it.
    EXPECT_EQ(server.script().lastRequest("/comic/getproad")->param("maxtargetmethod"), "99");
}

TEST_F(NetworkServiceTest, AdvertisementRepliesBecomeItemLists) {
    // The list travels as JSON text inside the JSON reply, so it is parsed a second time. The two
    // entries give targetmethod once as text and once as a number.
    const std::string entries =
        R"([{"id": 9000000001, "title": "a", "targetmethod": "4", "targetargument": "10001"},
            {"id": 7, "title": "b", "targetmethod": 4, "targetargument": "gdt|001"}])";
    struct Case {
        std::string name;
        Value envelope;
        std::optional<std::size_t> count;  // nothing: no list
        std::optional<std::string> error;
    };
    // Three outcomes are kept apart. When info is an object but adlistjson is missing or not text,
    // the list is empty. When the text does not parse to an array, or info is itself an array,
    // there is no list, yet no error either. A failing code gives no list and an error: the
    // server's message, or "网络错误" if it sent none.
    const std::vector<Case> cases = {
        {"entries as JSON text", ok(Value{{"adlistjson", entries}}), 2, std::nullopt},
        {"entries as an array, not text", ok(Value{{"adlistjson", Value::parse(entries)}}), 0, std::nullopt},
        {"a number", ok(Value{{"adlistjson", 12}}), 0, std::nullopt},
        {"no adlistjson", ok(Value{{"other", 1}}), 0, std::nullopt},
        {"empty info", ok(Value::object()), 0, std::nullopt},
        {"text that is no JSON", ok(Value{{"adlistjson", "[{"}}), std::nullopt, std::nullopt},
        {"text of an object", ok(Value{{"adlistjson", "{\"a\": 1}"}}), std::nullopt, std::nullopt},
        {"text nested 100,000 levels deep",
         ok(Value{{"adlistjson", std::string(100000, '[') + std::string(100000, ']')}}), std::nullopt, std::nullopt},
        {"info that is an array", ok(Value::array({1})), std::nullopt, std::nullopt},
        {"failure with a message", Value{{"code", 500}, {"code_msg", "服务器维护"}}, std::nullopt, "服务器维护"},
        {"failure without a message", Value{{"code", 404}}, std::nullopt, "网络错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReply("/comic/getproad", c.envelope);
        auto got = loadAds();
        // Asserted before the size is read, because dereferencing an empty optional is undefined.
        ASSERT_EQ(got.result.has_value(), c.count.has_value());
        if (c.count) {
            EXPECT_EQ(got.result->size(), *c.count);
        }
        EXPECT_EQ(got.error, c.error);
    }

    // The table's last case left a 404 scripted on this path, so the good entries have to be
    // scripted again.
    scriptReply("/comic/getproad", ok(Value{{"adlistjson", entries}}));
    auto got = loadAds();
    ASSERT_TRUE(got.result && got.result->size() == 2);
    const auto& items = *got.result;
    EXPECT_EQ(items[0]->identifer, "9000000001");
    EXPECT_EQ(items[0]->targetmethod, 4);  // from the text "4"
    EXPECT_EQ(items[1]->targetmethod, 4);  // the number stays
    // The mark is the target text "gdt|001".
    EXPECT_TRUE(items[1]->isNativeAdPlaceholder());
}

TEST_F(NetworkServiceTest, SampleGroupsLoadFromTheServer) {
    auto got = loadAds("80");
    ASSERT_TRUE(got.result.has_value());
    // A lower bound, so the sample group can grow without breaking the test.
    ASSERT_GE(got.result->size(), 3u);
    EXPECT_EQ(got.error, std::nullopt);
    bool placeholder = false;
    for (const auto& item : *got.result) {
        EXPECT_GT(item->targetmethod, 0) << item->title;
        EXPECT_FALSE(item->identifer.empty());
        // rfind with position 0 is a starts-with test: picture addresses must point at this
        // server, whose port is known only once it has started.
        EXPECT_EQ(item->imageurl.rfind(server.baseUrl(), 0), 0u) << item->imageurl;
        placeholder = placeholder || item->isNativeAdPlaceholder();
    }
    EXPECT_TRUE(placeholder);

    // An unknown group is a successful answer with an empty list, not a missing list.
    auto unknown = loadAds("999");
    ASSERT_TRUE(unknown.result.has_value());
    EXPECT_TRUE(unknown.result->empty());
}

TEST_F(NetworkServiceTest, ClickReportIsSentAndForgotten) {
    int calls = 0;
    auto count = [&](const Value&, const std::optional<std::string>&) { ++calls; };
    NetworkService::advertiseClickLogWithADPositionid("8001", count);
    // The server's own click count is polled because the completion is never called and so cannot
    // signal arrival.
    ASSERT_TRUE(runUntil([&] { return state->adClickCount("8001") == 1; }, 10.0));
    // A failing report is not reported either.
    scriptReply("/comic/adclick_log", Value{{"code", 500}, {"code_msg", "x"}});
    ASSERT_TRUE(sendAndWait([&] { NetworkService::advertiseClickLogWithADPositionid("8001", count); }, "/comic/adclick_log"));
    // sendAndWait returns once the request has arrived, before its answer is handled. Settling
    // gives a wrongly called completion time to show, and keeps the captured counter alive until
    // then.
    EXPECT_TRUE(testsupport::settleReplies(0.3)) << "a request never ended";
    EXPECT_EQ(calls, 0);
}

TEST_F(NetworkServiceTest, ShelfSynchronisationPassesTheReplyOnAsDelivered) {
    // Registers the user on both sides; without it the server would refuse the synchronisation.
    signIn(apiserver::SampleCatalogue::kFirstUserId + 4);
    Received<Value> got;
    NetworkService::postUserCollectInfoWithBigBookInfo({record(10001, 0), record(10002, 0)}, got.block());
    ASSERT_TRUE(runUntil([&] { return got.calls > 0; }, 10.0));
    // The result is the envelope's info alone, without code or message.
    EXPECT_EQ(got.result, Value({{"count", 2}}));
    EXPECT_EQ(got.error, std::nullopt);
    EXPECT_EQ(state->collectionOf(std::to_string(apiserver::SampleCatalogue::kFirstUserId + 4)).size(), 2u);

    Received<Value> removed;
    NetworkService::postUserCollectInfoWithBigBookInfo({record(10001, 1)}, removed.block());
    ASSERT_TRUE(runUntil([&] { return removed.calls > 0; }, 10.0));
    // The server held two books, and the type 1 record took one away: 2 - 1 = 1.
    EXPECT_EQ(state->collectionOf(std::to_string(apiserver::SampleCatalogue::kFirstUserId + 4)).size(), 1u);

    // Signed out, the server refuses: nothing and its message.
    GlobalUserInfo::sharedInstance().setUid("");
    // Only the uid was cleared; the login flag and token are still set, so the refusal comes from
    // the empty userid.
    Received<Value> refused;
    NetworkService::postUserCollectInfoWithBigBookInfo({record(10003, 0)}, refused.block());
    ASSERT_TRUE(runUntil([&] { return refused.calls > 0; }, 10.0));
    EXPECT_TRUE(refused.result.is_null());
    EXPECT_EQ(refused.error, "请先登录");
}

}  // namespace
}  // namespace nettest

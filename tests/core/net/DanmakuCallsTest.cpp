/*
 * Checks the page-comment and sticker-pack calls from both ends: the parameters that leave the
 * client, and what the caller gets back. Two tests compare complete parameter tables, first signed
 * out and then signed in, to show where the user id comes from. Others script the server's reply
 * to see how unexpected shapes are passed on. The posting test uses the server's own state
 * instead: it lists a page, posts a comment and lists the page again, so its steps depend on their
 * order.
 */
#include "core/net/NetworkService.h"
#include <optional>
#include <string>
#include <vector>


#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/support/Replies.h"

namespace nettest {
namespace {

using apiserver::SampleCatalogue;
using Packs = std::optional<NetworkService::ModelList<TarnStampDownloadItem>>;

constexpr long long kDanmakuReader = SampleCatalogue::kFirstUserId + 7;

class DanmakuCallsTest : public NetworkServiceFixture {
protected:
    // The user id is filled with a marker that must never be sent. Signed out the expected
    // parameters have no user, and signed in they carry the session's id, so the model's own value
    // is ignored in both cases.
    static std::shared_ptr<PageDanMaKuModel> comment(std::optional<std::string> pageid, const std::string& text) {
        auto model = std::make_shared<PageDanMaKuModel>();
        model->pageid = std::move(pageid);
        model->pagetype = "1";
        model->userid = "not sent";
        model->content = text;
        model->color = "#3CB3FF";
        model->fontsize = "20";
        model->showtype = "3";
        return model;
    }
    // Lists with page type "0" although comment() posts with "1". The posting test still finds its
    // comment, so the page id is what ties the two together.
    Received<Value> commentsOf(const std::string& pageid) {
        Received<Value> got;
        NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId(pageid, "0", got.block());
        await(got);
        return got;
    }
};

TEST_F(DanmakuCallsTest, SignedOutCallsLeaveTheUserOut) {
    openSealedChannel();
    // The tables are complete, so an extra or empty parameter counts as a difference. A missing
    // page id drops the key and the request is still sent. The post carries the same page number
    // and size as the list.
    checkSent({
        {"comments", [] { NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId("p-1", "0", nullptr); },
         "/comic/pagediscusslist", "POST",
         Value{{"pageid", "p-1"}, {"pagetype", "0"}, {"pageno", "1"}, {"pagesize", "200"}}},
        {"comments of a page without an id",
         [] { NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId(std::nullopt, "0", nullptr); },
         "/comic/pagediscusslist", "POST", Value{{"pagetype", "0"}, {"pageno", "1"}, {"pagesize", "200"}}},
        {"post", [] { NetworkService::postComicPageDanMaku(comment("p-1", "前方高能预警")); },
         "/comic_v2/pagediscussadd", "POST",
         Value{{"pageid", "p-1"}, {"pagetype", "1"}, {"pageno", "1"}, {"pagesize", "200"}, {"content", "前方高能预警"},
               {"color", "#3CB3FF"}, {"fontsize", "20"}, {"showtype", "3"}}},
        {"sticker packs", [] { NetworkService::getStampIconsCompleteBlock(nullptr); }, "/comic/getpicpackagelist", "GET",
         Value{{"pageno", "1"}, {"pagesize", "20"}, {"sort", "1"}, {"type", "1"}, {"channelid", "AppStore"}}},
    });
}

TEST_F(DanmakuCallsTest, SignedInCallsCarryTheUser) {
    signIn(kDanmakuReader);
    openSealedChannel();
    const std::string user = std::to_string(kDanmakuReader);
    // Compared with the signed-out table only the user is added. A post without a page id goes out
    // here too, leaving the server to judge it.
    checkSent({
        {"comments", [] { NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId("p-2", "1", nullptr); },
         "/comic/pagediscusslist", "POST",
         Value{{"pageid", "p-2"}, {"pagetype", "1"}, {"pageno", "1"}, {"pagesize", "200"}, {"userid", user}}},
        {"post without a page id", [] { NetworkService::postComicPageDanMaku(comment(std::nullopt, "没有页面信息")); },
         "/comic_v2/pagediscussadd", "POST",
         Value{{"pagetype", "1"}, {"pageno", "1"}, {"pagesize", "200"}, {"content", "没有页面信息"},
               {"color", "#3CB3FF"}, {"fontsize", "20"}, {"showtype", "3"}, {"userid", user}}},
    });
}

TEST_F(DanmakuCallsTest, CommentListsAreArraysOrNothingAndNeverAnError) {
    struct Case {
        std::string name;
        Value envelope;
        bool passed;
    };
    // Only a non-empty array is passed on. An empty list, a dictionary and a failure all give null
    // without an error, so a caller can't tell a page without comments from a failed call, and the
    // server's message is lost.
    const std::vector<Case> cases = {
        {"comments", ok(Value::array({Value{{"content", "好"}, {"color", "#FFFFFF"}}})), true},
        {"an empty list", ok(Value::array()), false},
        {"a dictionary", ok(Value{{"content", "x"}}), false},
        {"a failure", Value{{"code", 500}, {"code_msg", "维护中"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReply("/comic/pagediscusslist", c.envelope);
        auto got = commentsOf("p-3");
        EXPECT_EQ(got.result, c.passed ? c.envelope["info"] : Value());
        EXPECT_EQ(got.error, std::nullopt);
    }
}

TEST_F(DanmakuCallsTest, PostedCommentJoinsThePageAndTheAnswerSaysWhetherItWasKept) {
    signIn(kDanmakuReader);
    openSealedChannel();
    const auto before = commentsOf("chapter-7-page-3");
    // A page without comments gives null and not an empty array, so it has to be counted as 0
    // before the sizes are compared.
    const std::size_t seeded = before.result.is_array() ? before.result.size() : 0;

    std::vector<std::optional<std::string>> answers;
    // The callback writes to a local by reference, so the test waits for the answer before going
    // on. Success is reported as an absent error.
    NetworkService::postComicPageDanMaku(comment("chapter-7-page-3", "这一页画得太好了吧"),
                                         [&](const Value&, const std::optional<std::string>& error) { answers.push_back(error); });
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }, 10.0));
    EXPECT_EQ(answers[0], std::nullopt);

    const auto after = commentsOf("chapter-7-page-3");
    ASSERT_TRUE(after.result.is_array());
    // Exactly one comment more than before, and the new one stands at the end of the list.
    ASSERT_EQ(after.result.size(), seeded + 1);
    EXPECT_EQ(after.result.back()["content"], "这一页画得太好了吧");
    EXPECT_EQ(after.result.back()["color"], "#3CB3FF");

    // A comment the server did not keep is answered with the error.
    scriptReply("/comic_v2/pagediscussadd", Value{{"code", 500}, {"code_msg", "x"}});
    NetworkService::postComicPageDanMaku(comment("p", "没有存下的弹幕"),
                                         [&](const Value&, const std::optional<std::string>& error) { answers.push_back(error); });
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }, 10.0));
    EXPECT_NE(answers[1], std::nullopt);
    // One kept and one refused post make two requests, so the refused comment was not sent again.
    EXPECT_EQ(server.script().requestCount("/comic_v2/pagediscussadd"), 2);

    // Nothing is sent for no comment at all.
    NetworkService::postComicPageDanMaku(nullptr);
    // Waits for late requests first; the count of 2 below would prove nothing if one were still on
    // its way.
    EXPECT_TRUE(testsupport::settleReplies(0.2)) << "a request never ended";
    EXPECT_EQ(server.script().requestCount("/comic_v2/pagediscussadd"), 2);
}

TEST_F(DanmakuCallsTest, StickerPacksAreBuiltFromTheirFourKeys) {
    Received<Packs> got;
    NetworkService::getStampIconsCompleteBlock(got.block());
    await(got);
    ASSERT_TRUE(got.result.has_value());
    ASSERT_EQ(got.result->size(), 8u);
    const auto& packs = *got.result;
    // rfind with position 0 tests for a prefix: the icon has to be a complete address on this
    // server.
    EXPECT_EQ(packs[0]->icon.rfind(server.baseUrl(), 0), 0u);
    EXPECT_FALSE(packs[0]->mainTitle.empty());
    EXPECT_FALSE(packs[0]->subTitle.empty());
    EXPECT_EQ(packs[0]->downloadUrl.substr(packs[0]->downloadUrl.size() - 4), ".zip");
    // The pack listed without "detail": no description, the other three filled.
    EXPECT_TRUE(packs[5]->subTitle.empty());
    EXPECT_FALSE(packs[5]->icon.empty());
    EXPECT_FALSE(packs[5]->mainTitle.empty());
    EXPECT_FALSE(packs[5]->downloadUrl.empty());

    // An empty list is a result with 0 packs, while a dictionary gives no result and no error. A
    // failure passes on the server's message, which the comment list does not do.
    checkListShapes<Packs>("/comic/getpicpackagelist",
                           {
                               {"an empty list", ok(Value::array()), 0, std::nullopt},
                               {"a dictionary", ok(Value{{"name", "x"}}), std::nullopt, std::nullopt},
                               {"a failure", Value{{"code", 503}, {"code_msg", "稍后再试"}}, std::nullopt, "稍后再试"},
                           },
                           [&] {
                               Received<Packs> shaped;
                               NetworkService::getStampIconsCompleteBlock(shaped.block());
                               await(shaped);
                               return shaped;
                           });
}

}  // namespace
}  // namespace nettest

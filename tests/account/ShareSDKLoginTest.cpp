#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/account/LoginFixture.h"

namespace {

using minetest::LoginFixture;

class ShareSDKLoginTest : public LoginFixture {
protected:
    // Asks the SDK for the platform user and runs until it answers.
    std::optional<ShareSDK::PlatformUser> userOf(int type) {
        // Shared with the callback, which may come after the wait ran out and this frame ended.
        struct Answer {
            // Polled by the wait instead of out, since an empty out is also what a failure leaves.
            bool answered = false;
            std::optional<ShareSDK::PlatformUser> out;
        };
        auto answer = std::make_shared<Answer>();
        ShareSDK::getUserInfo(type, [answer](bool success, const std::optional<ShareSDK::PlatformUser>& user,
                                             const std::optional<ShareSDK::Error>& error) {
            answer->answered = true;
            EXPECT_EQ(success, user.has_value());
            EXPECT_EQ(success, !error.has_value());
            answer->out = user;
        });
        // A timeout is reported here, because the empty result returned after it would otherwise
        // pass for the failure some tests expect.
        EXPECT_TRUE(runUntil([&] { return answer->answered; }, 10));
        return answer->out;
    }
    int authorizations() { return requests("/sdk/authorize"); }
};

TEST_F(ShareSDKLoginTest, AnAuthorisationIsHeldUntilCancelledAndCancellingAllForgetsEvery) {
    auto weibo = userOf(ShareSDK::kTypeSinaWeibo);
    auto qq = userOf(ShareSDK::kTypeQQ);
    ASSERT_TRUE(weibo && qq);
    EXPECT_EQ(qq->rawData.value("figureurl_qq_2", "").empty(), false);
    EXPECT_EQ(authorizations(), 2);
    const auto weiboToken = ShareSDK::credential(ShareSDK::kTypeSinaWeibo);
    ASSERT_TRUE(weiboToken && ShareSDK::credential(ShareSDK::kTypeQQ));

    // Held: answered from memory, same token.
    EXPECT_EQ(userOf(ShareSDK::kTypeSinaWeibo)->uid, weibo->uid);
    EXPECT_EQ(authorizations(), 2);
    EXPECT_EQ(ShareSDK::credential(ShareSDK::kTypeSinaWeibo), weiboToken);

    // Cancelling one platform forgets that one only; authorising again gives a new token.
    ShareSDK::cancelAuthorize(ShareSDK::kTypeSinaWeibo);
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
    EXPECT_TRUE(ShareSDK::credential(ShareSDK::kTypeQQ));
    ASSERT_TRUE(userOf(ShareSDK::kTypeSinaWeibo));
    EXPECT_EQ(authorizations(), 3);
    EXPECT_NE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo), weiboToken);

    // Weibo was authorised again above, so both platforms hold a credential at this point and both
    // must lose it.
    ShareSDK::cancelAuthorize(ShareSDK::kTypeAny);
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeQQ));
}

TEST_F(ShareSDKLoginTest, WithoutAnAuthorisationServiceOrWhenItFailsTheAnswerIsAFailure) {
    ShareSDK::setAuthorizeUrl("");
    EXPECT_FALSE(userOf(ShareSDK::kTypeSinaWeibo));
    ShareSDK::setAuthorizeUrl(server.baseUrl() + "sdk/authorize");
    // The user is text where a dictionary is needed, so the token beside it does not help.
    server.script().setReply("/sdk/authorize", apiserver::ServerReply::json({{"user", "not a dictionary"}, {"token", "t"}}));
    EXPECT_FALSE(userOf(ShareSDK::kTypeSinaWeibo));
    server.script().setReply("/sdk/authorize", apiserver::ServerReply::json({{"user", {{"uid", "u"}}}}));  // no token
    EXPECT_FALSE(userOf(ShareSDK::kTypeSinaWeibo));
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
}

TEST_F(ShareSDKLoginTest, AnAuthorisationReplyLargerThanTheCapIsAFailure) {
    // A good reply padded to exactly `size` bytes.
    auto replyOfSize = [](std::size_t size) {
        nlohmann::json reply = {{"user", {{"uid", "u"}, {"nickname", "n"}}}, {"token", "t"}, {"pad", ""}};
        // The reply is measured with an empty pad, and each x adds one byte: a bare reply of 60
        // bytes and a size of 100 give 40 of them. The size must not be below the bare length.
        reply["pad"] = std::string(size - reply.dump().size(), 'x');
        return apiserver::ServerReply::json(reply);
    };
    server.script().setReply("/sdk/authorize", replyOfSize(ShareSDK::kMaxReplyBytes));
    EXPECT_TRUE(userOf(ShareSDK::kTypeSinaWeibo));
    // Otherwise the credential just gained would answer from memory, and the oversized reply would
    // not be fetched.
    ShareSDK::cancelAuthorize(ShareSDK::kTypeAny);
    server.script().setReply("/sdk/authorize", replyOfSize(ShareSDK::kMaxReplyBytes + 1));
    EXPECT_FALSE(userOf(ShareSDK::kTypeSinaWeibo));
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
}

}  // namespace

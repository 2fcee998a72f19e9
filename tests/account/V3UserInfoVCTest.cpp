/*
 * Covers the account page and above all its sign-out, comparing three places that must agree: the
 * stored user, the Weibo authorisation and the server's record of the login token. The sign-out
 * tests first log in through the login screen, so that real tokens exist on both ends. They then
 * answer the alert and wait for either the page to close or the failure message. Whatever the
 * reason for a failure, the page has to stay open with the user signed in.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/user/V3LoginVC.h"
#include "account/user/V3UserInfoVC.h"
#include "core/log/Log.h"
#include "core/log/LoggerManager.h"
#include "core/store/GlobalUserInfo.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "tests/account/LoginFixture.h"

namespace {

using minetest::LoginFixture;
using platform::Value;
namespace ui = platform::ui;

// Builds on the login fixture, which supplies the server state and the record of login requests
// used to judge what was sent.
class V3UserInfoVCTest : public LoginFixture {
protected:
    // Signs in through the login screen with Weibo, then opens the account page.
    void signInAndOpen() {
        auto login = open<V3LoginVC>();
        tap(loginButton(login, V3LoginVC::kTagSinaWeibo));
        // The login screen leaves the top of the stack on success. If it does not, the current
        // toast is printed to show the reason.
        ASSERT_TRUE(runUntil([&] { return nav->topViewController() != login; }, 10)) << toast();
        advance(1);
        page = open<V3UserInfoVC>();
    }
    // Taps the sign-out button and answers the alert.
    void signOut(int button) {
        // The argument is the button index in the alert: 0 cancels and 1 confirms. The titles are
        // checked before tapping, so a swapped order fails here.
        tap(page->logoutButton.lock());
        auto alert = ui::AlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Pellivar");
        EXPECT_EQ(alert->message(), "您确定要注销登录吗？");
        ASSERT_EQ(alert->buttonTitleAtIndex(0), "取消");
        ASSERT_EQ(alert->buttonTitleAtIndex(1), "确定");
        alert->tapButtonAtIndex(button);
    }
    std::shared_ptr<V3UserInfoVC> page;
};

TEST_F(V3UserInfoVCTest, ThePlatformLabelNamesQQWeChatAndOtherwiseWeibo) {
    // Just the codes 1 and 3 have names of their own. Code 2, an empty code and an unknown one
    // such as 9 share the Weibo name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "腾讯QQ"}, {"3", "微信"}, {"2", "新浪微博"}, {"", "新浪微博"}, {"9", "新浪微博"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(V3UserInfoVC::platformName(code), name) << code;
}

TEST_F(V3UserInfoVCTest, ThePageShowsTheUserAndANonWebAvatarKeepsThePlaceholder) {
    // Quotes and an emoji have to reach the label unchanged.
    user().setName("读者\"001\"😀");
    user().setLoginPlatform("1");
    // Not a web address, so the image view must end up without any address to load.
    user().setAvatar("file:///etc/passwd");
    page = open<V3UserInfoVC>();
    EXPECT_EQ(page->navigationItem().title(), "我的");
    EXPECT_EQ(page->contentView.lock()->frame().y(), 64);
    EXPECT_EQ(page->userNmaeLabel.lock()->text(), "读者\"001\"😀");
    EXPECT_EQ(page->sourceNameLabel.lock()->text(), "腾讯QQ");
    EXPECT_EQ(platform::net::imageURL(*page->iconImageView.lock()), "");
}

TEST_F(V3UserInfoVCTest, SignOutEmptiesTheUserForgetsTheAuthorisationAndTheServerDropsTheToken) {
    signInAndOpen();
    // These copies are needed because a successful sign-out empties the user, and the checks after
    // it still compare with the old values.
    const std::string uid = user().uid();
    const std::string accessToken = user().accessToken();
    const std::string loginToken = user().loginToken();
    // Confirms that the server accepts the token beforehand, so the refusal at the end is the
    // effect of the sign-out.
    ASSERT_TRUE(state->isLoginValid(std::stoll(uid), loginToken));

    // "取消" sends nothing.
    const int before = loginRequests();
    signOut(0);
    settle();
    EXPECT_EQ(loginRequests(), before);
    EXPECT_TRUE(user().isLogin());

    signOut(1);
    // The page closes after the sign-out succeeds, so leaving the top of the stack marks the end
    // of the exchange.
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != page; }, 10));
    auto request = lastLogin();
    ASSERT_TRUE(request);
    // A sign-out goes through the login request and is marked with islogout 0, so 0 is the value
    // that signs out.
    EXPECT_EQ(request->body["islogout"], "0");
    EXPECT_EQ(request->body["platform"], "2");
    EXPECT_EQ(request->body["access_token"], accessToken);
    EXPECT_EQ(request->body["screen_name"], "读者001");

    EXPECT_FALSE(user().isLogin());
    // Nine text fields are checked one by one, as a single value left over would belong to the
    // previous user.
    for (const std::string& value : {user().uid(), user().netUid(), user().name(), user().avatar(), user().gender(),
                                     user().accessToken(), user().loginPlatform(), user().rotateArgs(), user().loginToken()})
        EXPECT_EQ(value, "");
    EXPECT_EQ(user().commentsCount(), 0);
    ASSERT_FALSE(ShareSDK::cancelledPlatforms().empty());
    EXPECT_EQ(ShareSDK::cancelledPlatforms().back(), ShareSDK::kTypeAny);
    EXPECT_FALSE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
    EXPECT_FALSE(state->isLoginValid(std::stoll(uid), loginToken));

    // Neither token reached the logs over the sign-in and the sign-out.
    std::vector<std::string> lines = platform::Log::captured();
    // Joins the app's stored log records with the platform's captured lines, so both outputs are
    // searched for the tokens.
    for (const auto& record : LoggerManager::storedLogs()) lines.push_back(record->message);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(accessToken), std::string::npos) << line;
        EXPECT_EQ(line.find(loginToken), std::string::npos) << line;
    }
}

TEST_F(V3UserInfoVCTest, ARefusedSignOutKeepsTheUserSignedIn) {
    signInAndOpen();
    const std::string loginToken = user().loginToken();
    struct Case {
        const char* name;
        apiserver::ApiReply reply;
    };
    // The second reply reports success but carries an empty object. The page has to treat it as a
    // failure too, so a success code alone does not sign the user out.
    for (const auto& c : std::vector<Case>{{"refused", apiserver::ApiReply::failure(401, "登录已失效")},
                                           {"empty", apiserver::ApiReply::ok(Value::object())}}) {
        SCOPED_TRACE(c.name);
        // The reply is copied into the handler, which stays registered after this pass of the loop
        // has ended. The next pass replaces it.
        server.registerSealedAction("userlogin", [reply = c.reply](const apiserver::ApiRequest&) { return reply; });
        signOut(1);
        ASSERT_TRUE(runUntil([&] { return message(page->view()) == "操作失败，请稍后重试"; }, 10));
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_TRUE(user().isLogin());
        EXPECT_EQ(user().loginToken(), loginToken);
        EXPECT_TRUE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo));
        advance(2);  // the message goes after 1.5 s
        // The message has to be gone before the next case; otherwise its wait would be satisfied
        // at once by the old text.
        EXPECT_EQ(message(page->view()), "");
    }
}

// A sign-out the phone can't keep (a full disk) is not asked of the server: the server goes on
// taking the user's login token, as the phone goes on showing the user.
TEST_F(V3UserInfoVCTest, ASignOutThePhoneCanNotKeepIsNotAskedOfTheServer) {
    signInAndOpen();
    const std::string loginToken = user().loginToken();
    const long long uid = std::stoll(user().uid());
    // Counted after the sign-in, so any further login request would come from the sign-out.
    const int before = loginRequests();
    // Switched on after signing in, because the login itself has to be stored first.
    platform::setDiskFullForTesting(true);
    signOut(1);
    // The outcome is kept in a variable and asserted later, so that the disk is given room again
    // even when the wait fails.
    const bool failed = runUntil([&] { return message(page->view()) == "操作失败，请稍后重试"; }, 10);
    settle();
    platform::setDiskFullForTesting(false);
    ASSERT_TRUE(failed) << message(page->view());
    EXPECT_EQ(loginRequests(), before);
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(user().isLogin());
    EXPECT_TRUE(state->isLoginValid(uid, loginToken));
    // Drops the user held in memory, so the token compared next has to come from what was stored.
    GlobalUserInfo::resetForTesting();
    EXPECT_EQ(user().loginToken(), loginToken);

    // With room again the same page signs out, on both ends.
    signOut(1);
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != page; }, 10));
    EXPECT_FALSE(user().isLogin());
    EXPECT_FALSE(state->isLoginValid(uid, loginToken));
}

TEST_F(V3UserInfoVCTest, TheStandInRefusesASignOutWithATokenItReplacedAndTheUserStaysSignedIn) {
    signInAndOpen();
    const std::string loginToken = user().loginToken();
    // Authorising Weibo again elsewhere gives the account a new token; the one stored here is stale.
    ShareSDK::cancelAuthorize(ShareSDK::kTypeSinaWeibo);
    // The callback sets this local, so the test waits for it before going on.
    bool answered = false;
    ShareSDK::getUserInfo(ShareSDK::kTypeSinaWeibo,
                          [&](bool, const std::optional<ShareSDK::PlatformUser>&, const std::optional<ShareSDK::Error>&) {
                              answered = true;
                          });
    ASSERT_TRUE(runUntil([&] { return answered; }, 10));
    // Makes sure the setup worked: the authorisation now holds a different token from the one the
    // user still carries.
    ASSERT_NE(ShareSDK::credential(ShareSDK::kTypeSinaWeibo).value_or(""), user().accessToken());

    signOut(1);
    ASSERT_TRUE(runUntil([&] { return message(page->view()) == "操作失败，请稍后重试"; }, 10));
    // Unlike the full disk case, the request does go out here, and it is the server that turns it
    // down.
    EXPECT_EQ(lastLogin()->body["islogout"], "0");
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(user().isLogin());
    EXPECT_EQ(user().loginToken(), loginToken);
    // A refused sign-out must leave the login token valid on the server too, so both ends still
    // agree.
    EXPECT_TRUE(state->isLoginValid(std::stoll(user().uid()), loginToken));
}

}  // namespace

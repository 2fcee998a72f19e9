/*
 * Runs the sign-in flow from the button tap through the platform's authorisation to the server's
 * "userlogin" action, and checks what the request carried and what the user's stored state holds
 * afterwards. An attempt ends in one of two visible ways: the screen pops on success, or a toast
 * appears on failure, and the helpers wait for either. Tests that sign in repeatedly must let the
 * toast go and return to the root screen between attempts. Further groups cover the guest sign-in,
 * which runs without a screen, and the registration that connects both to the rest of the
 * application.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/user/LoginReply.h"
#include "account/user/UserLogin.h"
#include "account/user/UserScreens.h"
#include "account/user/V3LoginVC.h"
#include "core/net/NetworkService.h"
#include "core/net/EncryptionManager.h"
#include "frame/StartupServices.h"
#include "core/log/Log.h"
#include "core/log/LoggerManager.h"
#include "core/util/ConfigDefine.h"
#include "core/util/PListUtils.h"
#include "core/util/SystemInfo.h"
#include "platform/foundation/JsonParse.h"
#include "platform/ui/ScrollView.h"
#include "platform/foundation/Log.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "tests/account/LoginFixture.h"

namespace {

using minetest::LoginFixture;
using platform::Value;
namespace ui = platform::ui;

class V3LoginVCTest : public LoginFixture {
protected:
    // The screen of the latest signInWith(), which popped() compares with the top one. Held here
    // so that it can still be examined once the navigation controller has let it go.
    std::shared_ptr<V3LoginVC> login;

    // Taps the platform's button and runs until the screen pops or a toast shows.
    void signInWith(long tag) {
        login = open<V3LoginVC>();
        tap(loginButton(login, tag));
        // A toast left over from an earlier attempt would end this wait at once, which is why the
        // loops below advance five seconds before the next one. Running out of time is not
        // reported here; the caller's check of popped() or of the toast shows it.
        runUntil([&] { return nav->topViewController() != login || !toast().empty(); }, 10);
    }
    bool popped() const { return nav->topViewController() != login; }

    // Replaces the stand-in's "userlogin" with a fixed reply.
    void answerLoginWith(apiserver::ApiReply reply) {
        // Registering under the same name takes the place of the previous action and lasts until
        // the name is registered again, so a test that needs the normal answer afterwards has to
        // install the catalogue actions anew.
        server.registerSealedAction("userlogin", [reply](const apiserver::ApiRequest&) { return reply; });
    }

    // Every stored part is checked separately, so that a failed sign-in which kept just the name
    // or the token is noticed too.
    void expectSignedOut() {
        EXPECT_FALSE(user().isLogin());
        EXPECT_EQ(user().uid(), "");
        EXPECT_EQ(user().loginToken(), "");
        EXPECT_EQ(user().name(), "");
    }
};

TEST_F(V3LoginVCTest, TheCardShowsWeiboAloneCentredOrBothButtonsWithTheScreensGap) {
    struct Case {
        const char* name;
        bool qq;
        double width, height;
        const char* model;
        // A button is 78 wide. Alone in a card of 341 it starts at 341 / 2 − 39 = 131.5. Two with
        // a gap of 20 start at (341 − 20 − 156) / 2 = 82.5 and, 78 + 20 = 98 further on, at 180.5;
        // with a gap of 30 the step is 108.
        std::vector<std::pair<long, double>> buttons;  // tag, x in the card
    };
    // Card width = screen width − 34.
    const std::vector<Case> cases = {
        {"weibo alone", false, 375, 667, "iPhone", {{1003, 341 / 2.0 - 39}}},
        {"both, gap 20", true, 375, 667, "iPhone", {{1001, (341 - 20 - 156) / 2.0}, {1003, (341 - 20 - 156) / 2.0 + 98}}},
        {"both on 736, gap 30", true, 414, 736, "iPhone", {{1001, (380 - 30 - 156) / 2.0}, {1003, (380 - 30 - 156) / 2.0 + 108}}},
        {"both on an iPad, gap 30", true, 768, 1024, "iPad", {{1001, (734 - 30 - 156) / 2.0}, {1003, (734 - 30 - 156) / 2.0 + 108}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The installed application, the screen size and the device model are global settings, so
        // they are set before view() builds the card from them.
        platform::QQSDK::setInstalled(c.qq);
        platform::Screen::setBounds(c.width, c.height);
        platform::Device::setModel(c.model);
        auto screen = std::make_shared<V3LoginVC>();
        screen->view();
        auto card = screen->btnView.lock();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->frame(), (ui::Rect{17, 16, c.width - 34, 135}));
        // Counting the buttons finds a QQ button that should be absent, which looking up the
        // expected tags alone would miss.
        std::size_t buttons = 0;
        for (const auto& sub : card->subviews())
            if (std::dynamic_pointer_cast<ui::Button>(sub)) ++buttons;
        EXPECT_EQ(buttons, c.buttons.size());
        for (const auto& [tag, x] : c.buttons) {
            auto button = loginButton(screen, tag);
            ASSERT_TRUE(button) << tag;
            EXPECT_EQ(button->frame(), (ui::Rect{x, 43, 78, 78})) << tag;
        }
        EXPECT_EQ(screen->navigationItem().title(), "登录");
        EXPECT_EQ(screen->scrollView.lock()->frame().y(), 64);
        EXPECT_EQ(screen->anchorView.lock()->frame().size, (platform::Size{c.width, 672}));
    }
}

TEST_F(V3LoginVCTest, WeiboSignInStoresTheServersUserAndTheTokenItAccepts) {
    signInWith(V3LoginVC::kTagSinaWeibo);
    ASSERT_TRUE(popped()) << toast();

    // The sample Weibo account is the catalogue's chief moderator, so the id the server should
    // return is known in advance.
    const long long chief = state->catalogue().chiefModeratorId();
    EXPECT_TRUE(user().isLogin());
    EXPECT_EQ(user().uid(), std::to_string(chief));
    EXPECT_EQ(user().loginPlatform(), "2");
    EXPECT_EQ(user().name(), "读者001");
    EXPECT_FALSE(user().loginToken().empty());
    EXPECT_EQ(user().rotateArgs(), "r" + std::to_string(chief));
    // The fallback "?" makes a missing credential fail the comparison; an empty fallback would
    // match an empty stored token.
    EXPECT_EQ(user().accessToken(), ShareSDK::credential(ShareSDK::kTypeSinaWeibo).value_or("?"));
    // Moderation accepts the login token.
    EXPECT_TRUE(state->isLoginValid(chief, user().loginToken()));

    auto request = lastLogin();
    ASSERT_TRUE(request);
    // The device's sealed channel now belongs to the user who signed in on it.
    auto session = server.sessions().findByToken(request->param("token"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userid, chief);
    const Value& body = request->body;
    // Signing in sends "1" under this key despite its name, and so does the guest sign-in.
    EXPECT_EQ(body["islogout"], "1");
    EXPECT_EQ(body["platform"], "2");
    EXPECT_EQ(body["uid"], user().netUid());
    EXPECT_EQ(body["access_token"], user().accessToken());
    EXPECT_EQ(body["gender"], "0");
    EXPECT_EQ(body["logininfo"], "");
    EXPECT_EQ(body["lastlogindevicename"], SystemInfo::sharedInstance().deviceName());
    EXPECT_EQ(body["lastloginsystemversion"], SystemInfo::sharedInstance().applicationVersion().value_or("?"));
    EXPECT_EQ(body["screen_name"], "读者001");
    EXPECT_EQ(body["profile_image_url"], user().avatar());
    EXPECT_FALSE(user().avatar().empty());
    // The authorisation of Weibo was cancelled first, and the tap was counted.
    ASSERT_FALSE(ShareSDK::cancelledPlatforms().empty());
    EXPECT_EQ(ShareSDK::cancelledPlatforms().front(), ShareSDK::kTypeSinaWeibo);
    // Other events may have been recorded as well, so one match anywhere in the list is enough.
    bool counted = false;
    for (const auto& e : platform::AnalyticsSDK::recordedEvents())
        counted |= e.eventId == "sina_login" && e.label == std::optional<std::string>("新浪登陆");
    EXPECT_TRUE(counted);
}

TEST_F(V3LoginVCTest, WhenTheServerNoLongerKnowsTheDeviceTheUserIsSignedInAgainOrShownSignedOut) {
    struct Case {
        const char* name;
        bool serverTakesTheSignIn;
    };
    for (const Case c : {Case{"signed in again", true}, Case{"signed out", false}}) {
        SCOPED_TRACE(c.name);
        // Connects a renewed device token to the repeated sign-in. It has to be in place before
        // the session is dropped, because the post below is what runs into the expired token.
        EncryptionManager::setTokenRenewedHandler(V3LoginVC::signInAgain);
        signInWith(V3LoginVC::kTagSinaWeibo);
        ASSERT_TRUE(popped()) << toast();
        const long long chief = state->catalogue().chiefModeratorId();
        // The server forgets the device's session (evicted, or a server that lost it): the next
        // sealed call hears "token expired", and the device gets a new token acting for nobody.
        server.sessions().clear();
        // Replaced after the first sign-in, which it would otherwise refuse as well. The
        // replacement stays registered, so the refusing case comes last in the loop.
        if (!c.serverTakesTheSignIn) answerLoginWith(apiserver::ApiReply::failure(401, "登录已失效，请重新登录"));
        const long long topic = state->topicList({.isgood = 0})[0]["id"].get<long long>();
        const std::string content = std::string("再次登录之后 ") + c.name;
        bool answered = false;
        std::optional<std::string> error;
        NetworkService::postReplyWithDiscussId(std::to_string(topic), content, "0", 1,
                                               [&](const Value&, const std::optional<std::string>& e) {
                                                   answered = true;
                                                   error = e;
                                               });
        // The checks below read the user's state as soon as the post is answered, so the repeated
        // sign-in must have finished by then, whichever way it went.
        ASSERT_TRUE(runUntil([&] { return answered; }, 20));
        if (c.serverTakesTheSignIn) {
            EXPECT_FALSE(error) << *error;
            EXPECT_TRUE(user().isLogin());
            auto replies = state->replies(topic, 1, 20);
            ASSERT_TRUE(replies);
            ASSERT_FALSE(replies->empty());
            EXPECT_EQ((*replies)[0]["content"], content);
            // The author shows that the new token acts for the signed-in user again and not for
            // nobody.
            EXPECT_EQ((*replies)[0]["userid"], chief);
            EXPECT_TRUE(state->isLoginValid(chief, user().loginToken()));
        } else {
            EXPECT_TRUE(error);
            expectSignedOut();
            EXPECT_EQ(toast(), "登录失败，请重试");
        }
        advance(5);
        nav->popToRootViewControllerAnimated(false);
        // The next pass starts signed out. Logging out also reports success in the second case,
        // where the failed sign-in has already cleared the user.
        EXPECT_TRUE(user().logout());
    }
}

TEST_F(V3LoginVCTest, QQSignInTakesTheLargerAvatarAndKeepsTheNicknameAsGiven) {
    // Without the QQ application the card has no QQ button to tap.
    platform::QQSDK::setInstalled(true);
    signInWith(V3LoginVC::kTagQQ);
    ASSERT_TRUE(popped()) << toast();
    EXPECT_EQ(user().uid(), std::to_string(state->catalogue().boutiqueModeratorId()));
    EXPECT_EQ(user().loginPlatform(), "1");
    EXPECT_EQ(user().name(), "\"小鱼\" 🐟 的'漫画'时间");
    // "figureurl_qq_2", not the platform's small profile picture.
    EXPECT_EQ(user().avatar().find("?size="), std::string::npos);
    EXPECT_NE(user().avatar().find("images/avatar/"), std::string::npos);
    auto request = lastLogin();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body["platform"], "1");
    EXPECT_EQ(request->body["gender"], "1");
    EXPECT_EQ(request->body["profile_image_url"], user().avatar());
}

TEST_F(V3LoginVCTest, ARefusedOrCancelledAuthorisationShowsThePlatformsToastAndSendsNothing) {
    struct Case {
        long tag;
        int type;
        Answer answer;
        const char* toast;
    };
    const std::vector<Case> cases = {
        {V3LoginVC::kTagSinaWeibo, ShareSDK::kTypeSinaWeibo, {Answer::Kind::Cancel, ""}, "微博登陆失败"},
        {V3LoginVC::kTagSinaWeibo, ShareSDK::kTypeSinaWeibo, {Answer::Kind::Refuse, ""}, "微博登陆失败"},
        {V3LoginVC::kTagQQ, ShareSDK::kTypeQQ, {Answer::Kind::Cancel, ""}, "QQ登陆失败"},
        // An account the platform does not know: the stand-in answers 404.
        {V3LoginVC::kTagQQ, ShareSDK::kTypeQQ, {Answer::Kind::Account, "nobody"}, "QQ登陆失败"},
    };
    // Set once for all the cases: the QQ ones need the button, and the Weibo ones are not affected
    // by it.
    platform::QQSDK::setInstalled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        ShareSDK::setAuthorizeAnswer(c.type, c.answer);
        signInWith(c.tag);
        EXPECT_FALSE(popped());
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(message(login->view()), "");  // the loading display went
        // The count runs on through the loop, so 0 means that neither this case nor an earlier one
        // reached the server.
        EXPECT_EQ(loginRequests(), 0);
        expectSignedOut();
        advance(5);  // the toast goes
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(V3LoginVCTest, AServerReplyThatIsNoSignInFailsAndStoresNothing) {
    struct Case {
        const char* name;
        apiserver::ApiReply reply;
    };
    // Each reply breaks one condition of a sign-in: the server's consent, a dictionary, a usable
    // id or a login token. 10^30 lies far beyond a 64-bit integer, whose largest value is about
    // 9.2 × 10^18, and is parsed from text because no integer literal could hold it. The last
    // reply wraps its dictionary in an array.
    const std::vector<Case> cases = {
        {"refused", apiserver::ApiReply::failure(401, "登录已失效，请重新登录")},
        {"empty dictionary", apiserver::ApiReply::ok(Value::object())},
        {"no id", apiserver::ApiReply::ok({{"logintoken", "t"}})},
        {"id 12a", apiserver::ApiReply::ok({{"id", "12a"}, {"logintoken", "t"}})},
        {"id an array", apiserver::ApiReply::ok({{"id", Value::array({1})}, {"logintoken", "t"}})},
        {"id 10^30", apiserver::ApiReply::ok(platform::parseJson(R"({"id": 1000000000000000000000000000000, "logintoken": "t"})"))},
        {"no login token", apiserver::ApiReply::ok({{"id", 5}})},
        {"an array", apiserver::ApiReply::ok(Value::array({Value{{"id", 5}}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerLoginWith(c.reply);
        signInWith(V3LoginVC::kTagSinaWeibo);
        EXPECT_FALSE(popped());
        EXPECT_EQ(toast(), "登录失败，请重试");
        EXPECT_EQ(message(login->view()), "");
        // The case without a login token matters most here: its id 5 is readable, yet it must not
        // be stored.
        expectSignedOut();
        advance(5);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(V3LoginVCTest, ReplyValuesAreReadLeniently) {
    struct Case {
        const char* name;
        Value info;
        std::string uid;
        long long count;
    };
    // An id may be a number or text and comes out as text. A count given as the text "12" is read
    // as 12, while the unreadable "x" and the negative −5 both become 0 without spoiling the
    // sign-in.
    const std::vector<Case> cases = {
        {"numeric id", {{"id", 123}, {"logintoken", "t"}}, "123", 0},
        {"text id and count", {{"id", "77"}, {"discusscount", "12"}, {"logintoken", "t"}}, "77", 12},
        {"count x", {{"id", 8}, {"discusscount", "x"}, {"logintoken", "t"}}, "8", 0},
        {"negative count", {{"id", 8}, {"discusscount", -5}, {"logintoken", "t"}}, "8", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument demands a login token, as an ordinary sign-in does.
        auto reply = LoginReply::read(c.info, true);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->uid, c.uid);
        EXPECT_EQ(reply->commentsCount, c.count);
    }
    // The guest sign-in needs no login token.
    EXPECT_TRUE(LoginReply::read({{"id", 9}}, false));
}

TEST_F(V3LoginVCTest, ALongNicknameIsKeptAsGiven) {
    std::string longName;
    // Each of these characters takes 3 bytes in UTF-8, so the name is 6000 bytes long, and a cut
    // at some byte limit would show in the comparison.
    for (int i = 0; i < 2000; ++i) longName += "名";
    auto request = UserLogin::netObj();
    request->in_screen_name = longName;
    request->in_uid = "u1";
    request->in_platform = "2";
    // The reply holds just an id and a token, so the name and the platform's uid that are stored
    // must come from the request.
    EXPECT_TRUE(LoginReply::read({{"id", 1}, {"logintoken", "t"}}, true)->store(*request, false));
    GlobalUserInfo::resetForTesting();  // read back as a new process would
    EXPECT_EQ(user().name(), longName);
    EXPECT_EQ(user().netUid(), "u1");
}

TEST_F(V3LoginVCTest, ANilFieldLeavesItsKeyOutAndTheAccessTokenIsNeverNil) {
    auto request = UserLogin::netObj();
    Value params = request->params();
    EXPECT_EQ(params.size(), 10u);
    EXPECT_EQ(params["islogout"], "1");
    // Two of the ten fields are emptied and leave the dictionary, while the access token, also set
    // to nil, stays as empty text: 10 − 2 = 8 keys.
    request->in_gender.reset();
    request->in_profile_image_url.reset();
    request->setIn_access_token(std::nullopt);
    params = request->params();
    EXPECT_FALSE(params.contains("gender"));
    EXPECT_FALSE(params.contains("profile_image_url"));
    EXPECT_EQ(params["access_token"], "");
    EXPECT_EQ(params.size(), 8u);
}

TEST_F(V3LoginVCTest, NoTokenReachesTheLogsOverARefusedSignInAndAGoodOne) {
    // A refused sign-in first (the server's error is logged), then a good one.
    server.registerSealedAction("userlogin", [](const apiserver::ApiRequest&) {
        return apiserver::ApiReply::failure(401, "登录已失效，请重新登录");
    });
    signInWith(V3LoginVC::kTagSinaWeibo);
    ASSERT_FALSE(popped());
    // The platform authorised the user although the server refused the sign-in, so the SDK holds a
    // token. It is read now because the next attempt cancels this authorisation and obtains
    // another.
    const std::string refusedToken = ShareSDK::credential(ShareSDK::kTypeSinaWeibo).value_or("");
    advance(5);
    nav->popToRootViewControllerAnimated(false);
    apiserver::installCatalogueActions(server);  // the stand-in's own "userlogin" again
    signInWith(V3LoginVC::kTagSinaWeibo);
    ASSERT_TRUE(popped());
    const std::string accessToken = user().accessToken();
    const std::string loginToken = user().loginToken();
    // Empty text is found at position 0 of any line, so an empty token would make the searches
    // below fail for the wrong reason.
    ASSERT_FALSE(refusedToken.empty());
    ASSERT_FALSE(accessToken.empty());

    // Gathers the platform's captured lines and the text fields of the stored log records, since a
    // token could end up in either place.
    std::vector<std::string> lines = platform::Log::captured();
    for (const auto& record : LoggerManager::storedLogs())
        for (const std::string* field : {&record->message, &record->partname, &record->userUNID})
            lines.push_back(*field);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(refusedToken), std::string::npos) << line;
        EXPECT_EQ(line.find(accessToken), std::string::npos) << line;
        EXPECT_EQ(line.find(loginToken), std::string::npos) << line;
    }
}

// The guest sign-in, which runs from a static call without a screen or a platform's authorisation.
// It depends on the online configuration, so each test chooses the review mode before calling it.
class GuestLoginTest : public LoginFixture {
protected:
    // Review mode is on when the configured version equals the application's own; the other value
    // is one that it does not equal.
    void reviewMode(bool on) {
        platform::AnalyticsSDK::setOnlineConfigForTesting(
            {{"appstore_review_version", on ? ConfigDefine::appVersionName() : std::string("0.0.0-other")}});
    }
    void autoLoginAndSettle() {
        V3LoginVC::autoLogin();
        // Ends on success or on the failure toast. The user must be signed out beforehand, or the
        // wait ends before anything has been sent.
        runUntil([&] { return user().isLogin() || !toast().empty(); }, 10);
    }
};

TEST_F(GuestLoginTest, InReviewModeAGuestIsSignedInOnceWithAStableRandomUid) {
    reviewMode(true);
    user().setLoginToken("kept");
    autoLoginAndSettle();
    ASSERT_EQ(loginRequests(), 1);
    auto request = lastLogin();
    ASSERT_TRUE(request);
    const Value& body = request->body;
    const std::string uid = body["uid"].get<std::string>();
    const std::string token = body["access_token"].get<std::string>();
    // Sixteen hexadecimal digits, which is 64 bits. The access token has the same length but must
    // differ from the uid, so one is not a copy of the other.
    EXPECT_EQ(uid.size(), 16u);
    EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(token.size(), 16u);
    EXPECT_NE(token, uid);
    EXPECT_EQ(body["screen_name"], "qvl" + token);
    EXPECT_EQ(body["gender"], "0");
    EXPECT_EQ(body["platform"], "1");
    EXPECT_EQ(body["islogout"], "1");
    // The uid is kept in the property list under this key, which is how a later guest sign-in can
    // send the same one.
    EXPECT_EQ(PListUtils::valueForKey(V3LoginVC::kGuestUidKey).value_or(Value()), uid);
    EXPECT_TRUE(user().isLogin());
    EXPECT_FALSE(user().uid().empty());
    EXPECT_EQ(user().loginToken(), "kept");  // the guest sign-in leaves the login token alone

    // Signed in: nothing more is sent.
    V3LoginVC::autoLogin();
    // There is no event to wait for when nothing should happen, so the loop runs for a while and
    // any request already sent is given time to arrive before the count is compared.
    settle();
    EXPECT_EQ(loginRequests(), 1);

    // Signed out and started again: the same uid, a new token.
    EXPECT_TRUE(user().logout());
    GlobalUserInfo::resetForTesting();
    autoLoginAndSettle();
    ASSERT_EQ(loginRequests(), 2);
    EXPECT_EQ(lastLogin()->body["uid"], uid);
    EXPECT_NE(lastLogin()->body["access_token"], token);
}

TEST_F(GuestLoginTest, OutsideReviewModeNoGuestSignsIn) {
    // The first pass has no configured version at all, the second has one that differs from the
    // application's; neither may start a sign-in.
    for (bool set : {false, true}) {
        if (set) reviewMode(false);
        V3LoginVC::autoLogin();
        settle();
        EXPECT_EQ(loginRequests(), 0);
        EXPECT_FALSE(user().isLogin());
    }
}

TEST_F(GuestLoginTest, AFailedGuestSignInShowsTheToastAndSignsNobodyIn) {
    reviewMode(true);
    // A guest needs no login token but does need an id, and the empty dictionary has none.
    server.registerSealedAction("userlogin", [](const apiserver::ApiRequest&) { return apiserver::ApiReply::ok(Value::object()); });
    autoLoginAndSettle();
    EXPECT_EQ(toast(), "登录失败，请重试");
    EXPECT_FALSE(user().isLogin());
}

}  // namespace

namespace {

// Checks that registration makes the login screen and the guest sign-in reachable through the
// registry and the start-up services, without callers naming the classes behind them.
class UserScreensTest : public minetest::LoginFixture {};

TEST_F(UserScreensTest, TheLoginScreenAndTheGuestSignInAreRegistered) {
    registerUserScreens();
    // The cast gives null both when no screen was made and when it is of another type, so this
    // covers both.
    EXPECT_TRUE(std::dynamic_pointer_cast<V3LoginVC>(ScreenRegistry::makeScreen(ScreenKind::Login, platform::Value::object())));
    EXPECT_STREQ(ScreenRegistry::kindName(ScreenKind::Login), "Login");
    // Start-up's guest sign-in is the real one now: in review mode it reaches the server.
    platform::AnalyticsSDK::setOnlineConfigForTesting({{"appstore_review_version", ConfigDefine::appVersionName()}});
    // Called through the start-up hook rather than on the login screen's class, so that it proves
    // what registration installed.
    StartupServices::guestLogin()->autoLogin();
    EXPECT_TRUE(runUntil([&] { return user().isLogin(); }, 10));
    EXPECT_EQ(requests("/comic_v2/userlogin"), 1);
    // Removes the installed hook so that it does not outlast this test; the fixture's tear-down
    // clears the screen registry.
    StartupServices::resetForTesting();
}

}  // namespace

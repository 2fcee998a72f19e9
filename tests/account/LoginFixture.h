#pragma once
// The account screens against the stand-in: the sign-in SDK authorises at the stand-in's
// "/sdk/authorize" with the sample accounts (Weibo as the first sample user, QQ as the second),
// QQ not installed unless a test says so.
#include <memory>
#include <string>

#include "core/store/GlobalUserInfo.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/Button.h"
#include "tests/account/MineFixture.h"
#include "tools/apiserver/AccountStore.h"

namespace minetest {

class LoginFixture : public MineFixture {
protected:
    using ShareSDK = platform::ShareSDK;
    using Answer = platform::ShareSDK::AuthorizeAnswer;

    void SetUp() override {
        MineFixture::SetUp();
        ShareSDK::resetForTesting();
        platform::QQSDK::resetForTesting();
        ShareSDK::setAuthorizeUrl(server.baseUrl() + "sdk/authorize");
        ShareSDK::setAuthorizeAnswer(ShareSDK::kTypeSinaWeibo,
                                     {Answer::Kind::Account, apiserver::AccountStore::kSampleWeiboAccount});
        ShareSDK::setAuthorizeAnswer(ShareSDK::kTypeQQ, {Answer::Kind::Account, apiserver::AccountStore::kSampleQQAccount});
    }

    void TearDown() override {
        MineFixture::TearDown();
        ShareSDK::resetForTesting();
        platform::QQSDK::resetForTesting();
    }

    static GlobalUserInfo& user() { return GlobalUserInfo::sharedInstance(); }

    static void tap(const std::shared_ptr<platform::ui::Button>& button) {
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(platform::ui::ControlEvent::TouchDown | platform::ui::ControlEvent::TouchUpInside);
    }

    // The button of that tag on the login screen's card.
    template <class Login>
    static std::shared_ptr<platform::ui::Button> loginButton(const Login& login, long tag) {
        auto card = login->btnView.lock();
        return card ? std::dynamic_pointer_cast<platform::ui::Button>(card->viewWithTag(tag)) : nullptr;
    }

    // Runs until the login screen is gone from the navigation stack or `seconds` passed.
    bool waitForPop(const std::shared_ptr<platform::ui::ViewController>& screen, double seconds = 10) {
        return runUntil([&] { return nav->topViewController() != screen; }, seconds);
    }

    std::optional<apiserver::ApiRequest> lastLogin() { return server.script().lastRequest("/comic_v2/userlogin"); }
    int loginRequests() { return requests("/comic_v2/userlogin"); }
};

}  // namespace minetest

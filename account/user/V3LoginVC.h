#pragma once
#include <functional>
// The login screen "登录": a card with a button per platform (QQ when the QQ application is
// installed, then Sina Weibo). A tap authorises the platform in the sign-in SDK, registers the
// platform user with the server ("userlogin") and fills GlobalUserInfo; the screen then pops
// itself. Failures leave the signed-in user as it was and show a toast.
#include <memory>

#include "frame/BaseVC.h"

namespace platform::ui {
class Button;
class ScrollView;
class View;
}  // namespace platform::ui

class UserLogin;

class V3LoginVC : public BaseVC {
public:
    static constexpr long kTagQQ = 1001;
    static constexpr long kTagSinaWeibo = 1003;
    // The settings key of the guest account's uid, made once per installation.
    static constexpr const char* kGuestUidKey = "GuestLogin_Uid";

    void viewDidLoad() override;

    // The guest sign-in of review mode (start-up): only while nobody is signed in.
    static void autoLogin();
    // After the device got a new token (on which nobody is signed in): signs the signed-in user in
    // again with what GlobalUserInfo holds, or, when the server refuses, signs the user out with
    // the toast "登录失败，请重试"; then calls `done`. Nobody signed in: calls `done` at once.
    static void signInAgain(std::function<void()> done);

    void selectBtnAction(platform::ui::Button& button);
    void doStartShareSDKAuth(int platformType);
    void doStartServerLogin(std::shared_ptr<UserLogin> login);

    std::weak_ptr<platform::ui::View> btnView;
    std::weak_ptr<platform::ui::ScrollView> scrollView;
    std::weak_ptr<platform::ui::View> contentView;
    std::weak_ptr<platform::ui::View> anchorView;

private:
    void createView();
    void failServerLogin();
};

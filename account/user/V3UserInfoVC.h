#pragma once
// The account page "我的": the signed-in user's avatar, nickname and platform as they were when the
// page loaded, and the sign-out. "确定" in the confirmation sends "userlogin" with "islogout" "0";
// once the server agrees GlobalUserInfo is emptied and the page closes. A refused sign-out keeps
// the user signed in. The emptied user is made ready to keep before the server is asked, so that
// the phone and the server agree whatever fails: a phone that can't keep it asks nothing.
#include <memory>

#include "frame/BaseVC.h"
#include "platform/ui/AlertView.h"

class GlobalUserInfo;

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class V3UserInfoVC : public BaseVC, public platform::ui::AlertViewDelegate {
public:
    void viewDidLoad() override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

    // The platform's name for a platform code: "腾讯QQ" for "1", "微信" for "3", else "新浪微博".
    static std::string platformName(const std::string& loginPlatform);

    void doLogout();
    // The sign-out failed: the loading display goes and "操作失败，请稍后重试" shows; the user stays.
    void fail();

    GlobalUserInfo* userInfo = nullptr;
    std::shared_ptr<platform::ui::AlertView> alertView;
    std::weak_ptr<platform::ui::View> contentView;
    std::weak_ptr<platform::ui::ImageView> iconImageView;
    std::weak_ptr<platform::ui::Label> userNmaeLabel;
    std::weak_ptr<platform::ui::Label> sourceNameLabel;
    std::weak_ptr<platform::ui::Button> logoutButton;

private:
    void showConfirmation();
};

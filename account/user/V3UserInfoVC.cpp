/*
 * Builds the account page once from GlobalUserInfo and runs the sign-out from its button. A tap
 * leads to the confirmation alert, whose answer comes back through the delegate method and, if
 * confirmed, starts doLogout. That prepares the local change, asks the server, then either applies
 * the change and pops the page or ends in fail. The reply may arrive after the page is gone, so
 * the stored user is dealt with first and the views only if the page still exists.
 */
#include "account/user/V3UserInfoVC.h"

#include "account/user/AvatarAddress.h"
#include "account/user/UserLogout.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

// Code "2" has no test of its own: it takes the last return, as does an empty or unknown code.
std::string V3UserInfoVC::platformName(const std::string& loginPlatform) {
    if (loginPlatform == "1") return "腾讯QQ";
    if (loginPlatform == "3") return "微信";
    return "新浪微博";
}

void V3UserInfoVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("我的");
    userInfo = &GlobalUserInfo::sharedInstance();

    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));
    auto content = ui::make<ui::View>(ui::Rect{0, 64, W, H - 64});
    view()->addSubview(content);

    auto header = ui::make<ui::View>(ui::Rect{0, 15, W, 90});
    header->setBackgroundColor(Color::white());
    content->addSubview(header);
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 15, 60, 60});
    // Half of the 60-point side makes the avatar a circle; the clipping below is what cuts the
    // picture to it.
    icon->layer().setCornerRadius(30);
    icon->setClipsToBounds(true);
    header->addSubview(icon);
    // The width keeps a 15-point right margin: on a screen 375 wide the label runs from 90 over
    // 270 to 360.
    auto name = ui::make<ui::Label>(ui::Rect{90, 20, W - 105, 24});
    name->setFont(platform::Font::systemFontOfSize(17));
    name->setTextColor(Color::rgb(53, 53, 53));
    name->setText(userInfo->name());
    header->addSubview(name);
    auto source = ui::make<ui::Label>(ui::Rect{90, 50, W - 105, 20});
    source->setFont(platform::Font::systemFontOfSize(14));
    source->setTextColor(Color::rgb(150, 150, 150));
    source->setText(platformName(userInfo->loginPlatform()));
    header->addSubview(source);

    auto logout = ui::make<ui::Button>(ui::Rect{15, 135, W - 30, 44});
    logout->setTitle("退出登录", ui::ControlStates::Normal);
    logout->setTitleColor(Color::white(), ui::ControlStates::Normal);
    logout->setBackgroundColor(Color::rgb(237, 85, 101));
    logout->layer().setCornerRadius(5);
    content->addSubview(logout);
    // A strong reference here would let the page's own button keep the page alive.
    std::weak_ptr<V3UserInfoVC> weak = std::static_pointer_cast<V3UserInfoVC>(shared_from_this());
    handleControlEvent(*logout, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->showConfirmation();
    });

    const platform::Image placeholder = platform::Image::named("mine_icon_small");
    const std::string avatar = userInfo->avatar();
    // An address that isn't a web one, such as an empty one, is never requested; the placeholder
    // stands alone.
    if (isWebAvatarAddress(avatar)) platform::net::setImageWithURL(icon, avatar, placeholder);
    else icon->setImage(placeholder);

    contentView = content;
    iconImageView = icon;
    userNmaeLabel = name;
    sourceNameLabel = source;
    logoutButton = logout;
}

void V3UserInfoVC::showConfirmation() {
    // The first cast goes down to this class because AlertViewDelegate is a separate base,
    // reachable only from here. The member keeps the alert until it is answered.
    alertView = ui::AlertView::create("Pellivar", "您确定要注销登录吗？",
                                      std::static_pointer_cast<ui::AlertViewDelegate>(
                                          std::static_pointer_cast<V3UserInfoVC>(shared_from_this())),
                                      std::string("取消"), {"确定"});
    alertView->show();
}

void V3UserInfoVC::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // This may free the alert passed in, so the parameter must not be used afterwards. Button 0 is
    // "取消" and 1 is "确定".
    alertView.reset();
    if (buttonIndex > 0) doLogout();
}

void V3UserInfoVC::doLogout() {
    CLMsgBox::sharedInstance().showHUDLoading(view());
    // The signed-out user is made ready to keep before the server is asked: once the server has
    // signed the device out, the phone can't be left showing a user the server no longer knows on
    // it. When it can't be made ready (a full disk), the server is not asked at all.
    std::shared_ptr<platform::PreparedSettingsChange> prepared = GlobalUserInfo::sharedInstance().prepareLogout();
    if (!prepared) {
        fail();
        return;
    }
    auto logout = UserLogout::netObj();
    std::weak_ptr<V3UserInfoVC> weak = std::static_pointer_cast<V3UserInfoVC>(shared_from_this());
    NetHTTPServer::requestWithURLString(
        "userlogin", logout->params(), "POST", NetHTTPServer::kEncryptOptionSealed,
        [weak, prepared](const Value& result, const std::optional<std::string>& error) {
            // No error is not enough: an empty object or a reply that isn't an object also counts
            // as a refusal.
            const bool accepted = !error && result.is_object() && !result.empty();
            if (!accepted) prepared->discard();
            // Runs before the page is looked up, so the sign-out is stored even when the page has
            // closed. The && keeps a discarded change from being applied.
            const bool done = accepted && GlobalUserInfo::sharedInstance().logout(*prepared);
            auto s = weak.lock();
            if (!s) return;
            // Also reached when the server accepted but the local sign-out returned false.
            if (!done) {
                s->fail();
                return;
            }
            CLMsgBox::sharedInstance().hideHUDInView(s->view());
            if (auto nav = s->navigationController()) nav->popViewControllerAnimated(true);
        });
}

void V3UserInfoVC::fail() {
    CLMsgBox::sharedInstance().hideHUDInView(view());
    CLMsgBox::sharedInstance().showHUDTextOnly("操作失败，请稍后重试", 1.5, view());
}

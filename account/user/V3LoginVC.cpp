#include "account/user/V3LoginVC.h"

#include "account/user/LoginReply.h"
#include "account/user/ReviewMode.h"
#include "account/user/UserLogin.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/PListUtils.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ViewUtils.h"
#include "platform/crypto/RandomText.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::ShareSDK;
using platform::Value;

namespace {

constexpr const char* kLoginFailed = "登录失败，请重试";
constexpr const char* kGuestAvatar = "https://q.qlogo.cn/qqapp/100000000/guest/100";
constexpr std::size_t kGuestDigits = 16;

// Sends the request as "userlogin" and hands the sign-in reply (or nothing) to `done`.
void sendLogin(const UserLogin& login, bool needsLoginToken, std::function<void(std::optional<LoginReply>)> done) {
    NetHTTPServer::requestWithURLString(
        "userlogin", login.params(), "POST", NetHTTPServer::kEncryptOptionSealed,
        [needsLoginToken, done = std::move(done)](const Value& result, const std::optional<std::string>& error) {
            done(error ? std::nullopt : LoginReply::read(result, needsLoginToken));
        });
}

// The guest account's uid: made once from the random source and kept in the settings store.
std::string guestUid() {
    auto stored = PListUtils::valueForKey(V3LoginVC::kGuestUidKey);
    if (stored && stored->is_string() && stored->get<std::string>().size() == kGuestDigits)
        return stored->get<std::string>();
    std::string uid = platform::crypto::randomHex(kGuestDigits);
    // An id not kept is drawn anew at the next guest sign-in; this sign-in is kept only by its own
    // write of the settings store, which answers for itself.
    (void)PListUtils::setValue(uid, V3LoginVC::kGuestUidKey);
    return uid;
}

}  // namespace

void V3LoginVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("登录");
    createView();
}

void V3LoginVC::createView() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, 64, W, H - 64});
    scroll->setContentSize({W, 672});
    view()->addSubview(scroll);
    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, 672});
    scroll->addSubview(content);
    auto anchor = ui::make<ui::View>(ui::Rect{0, 0, W, 672});
    content->addSubview(anchor);

    const double cardWidth = W - 34;
    auto card = ui::make<ui::View>(ui::Rect{17, 16, cardWidth, 135});
    card->setBackgroundColor(Color::white());
    auto label = ui::make<ui::Label>(ui::Rect{cardWidth / 2 - 100, 15, 200, 21});
    label->setText("可以用以下方式登录");
    label->setFont(platform::Font::systemFontOfSize(17));
    label->setTextColor(Color::rgb(53, 53, 53));
    label->setTextAlignment(ui::TextAlignment::Center);
    card->addSubview(label);
    scroll->addSubview(card);

    std::vector<long> entries;
    if (platform::QQSDK::isInstalled()) entries.push_back(kTagQQ);
    entries.push_back(kTagSinaWeibo);
    const double gap = M2DeviceHelper::isIpadSeries() || M2DeviceHelper::isIphone6PlusScreen() ? 30 : 20;
    const double firstX = entries.size() == 2 ? (cardWidth - gap - 156) / 2 : cardWidth / 2 - 39;
    std::weak_ptr<V3LoginVC> weak = std::static_pointer_cast<V3LoginVC>(shared_from_this());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{firstX + (gap + 78) * static_cast<double>(i), 43, 78, 78});
        const bool qq = entries[i] == kTagQQ;
        button->setImage(platform::Image::named(qq ? "mine_login_qq" : "mine_login_sina"), ui::ControlStates::Normal);
        button->setTag(entries[i]);
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
            if (auto s = weak.lock()) s->selectBtnAction(static_cast<ui::Button&>(control));
        });
        card->addSubview(button);
    }

    scrollView = scroll;
    contentView = content;
    anchorView = anchor;
    btnView = card;
}

void V3LoginVC::selectBtnAction(ui::Button& button) {
    if (button.tag() == kTagQQ) {
        doStartShareSDKAuth(ShareSDK::kTypeQQ);
        platform::AnalyticsSDK::event("qq_login", "QQ登陆");
    } else if (button.tag() == kTagSinaWeibo) {
        doStartShareSDKAuth(ShareSDK::kTypeSinaWeibo);
        platform::AnalyticsSDK::event("sina_login", "新浪登陆");
    }
}

void V3LoginVC::doStartShareSDKAuth(int platformType) {
    ShareSDK::cancelAuthorize(platformType);
    CLMsgBox::sharedInstance().showHUDLoading(view());
    std::weak_ptr<V3LoginVC> weak = std::static_pointer_cast<V3LoginVC>(shared_from_this());
    ShareSDK::getUserInfo(platformType, [weak, platformType](bool success, const std::optional<ShareSDK::PlatformUser>& user,
                                                             const std::optional<ShareSDK::Error>&) {
        auto s = weak.lock();
        if (!s) return;
        if (!success || !user) {
            CLMsgBox::sharedInstance().hideHUDInView(s->view());
            ViewUtils::showToast(platformType == ShareSDK::kTypeSinaWeibo ? "微博登陆失败" : "QQ登陆失败");
            return;
        }
        auto login = UserLogin::netObj();
        login->setIn_access_token(ShareSDK::credential(platformType));
        login->in_uid = user->uid;
        login->in_gender = std::to_string(user->gender);
        login->in_screen_name = user->nickname;
        login->in_profile_image_url = user->profileImage;
        if (platformType == ShareSDK::kTypeQQ) {
            auto figure = user->rawData.find("figureurl_qq_2");
            login->in_profile_image_url =
                figure != user->rawData.end() && figure->is_string() ? std::optional(figure->get<std::string>()) : std::nullopt;
        }
        login->in_platform = platformType == ShareSDK::kTypeSinaWeibo ? UserLogin::kPlatformSinaWeibo : UserLogin::kPlatformQQ;
        s->doStartServerLogin(std::move(login));
    });
}

void V3LoginVC::doStartServerLogin(std::shared_ptr<UserLogin> login) {
    std::weak_ptr<V3LoginVC> weak = std::static_pointer_cast<V3LoginVC>(shared_from_this());
    sendLogin(*login, true, [weak, login](std::optional<LoginReply> reply) {
        auto s = weak.lock();
        // A sign-in the settings store could not keep (a full disk) is a failed one: the screen
        // stays to try again, and the user stays as the next start will find them.
        if (!reply || !reply->store(*login, false)) {
            if (s) s->failServerLogin();
            return;
        }
        if (!s) return;
        CLMsgBox::sharedInstance().hideHUDInView(s->view());
        if (auto nav = s->navigationController()) nav->popViewControllerAnimated(true);
    });
}

void V3LoginVC::failServerLogin() {
    CLMsgBox::sharedInstance().hideHUDInView(view());
    ViewUtils::showToast(kLoginFailed);
}

void V3LoginVC::signInAgain(std::function<void()> done) {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        done();
        return;
    }
    auto login = UserLogin::netObj();
    login->copySignedInUser();
    sendLogin(*login, true, [login, done = std::move(done)](std::optional<LoginReply> reply) {
        if (reply) {
            // Not kept (a full disk): the user stays as stored, the store's failure logged, and the
            // screens show the user stored.
            (void)reply->store(*login, false);
        } else {
            // The server no longer takes the sign-in: the user is shown signed out, and the next
            // action that needs a user opens the login screen.
            // A sign-out not kept leaves the user signed in, in memory and in the store alike, and
            // the next renewal asks the server again.
            (void)GlobalUserInfo::sharedInstance().logout();
            ViewUtils::showToast(kLoginFailed);
        }
        done();
    });
}

void V3LoginVC::autoLogin() {
    if (GlobalUserInfo::sharedInstance().isLogin() || !isReviewMode()) return;
    const std::string token = platform::crypto::randomHex(kGuestDigits);
    auto login = UserLogin::netObj();
    login->setIn_access_token(token);
    login->in_uid = guestUid();
    login->in_gender = "0";
    login->in_screen_name = "qvl" + token;
    login->in_profile_image_url = kGuestAvatar;
    login->in_platform = UserLogin::kPlatformQQ;
    sendLogin(*login, false, [login](std::optional<LoginReply> reply) {
        if (!reply || !reply->store(*login, true)) ViewUtils::showToast(kLoginFailed);
    });
}

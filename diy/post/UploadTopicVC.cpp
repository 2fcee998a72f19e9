/*
 * Shows the form for a post with one picture, sends it and leaves when the server has taken it.
 * viewDidLoad observes the keyboard and builds the form, whose lower edge keyboardUp then moves.
 * finishButtonClick checks the login, locks the form, fills the shared request and posts it; the
 * answer comes back to uploadFinished, which either unlocks the form for another try or returns to
 * the home screen. The views are held weakly and locked before each use.
 */
#include "diy/post/UploadTopicVC.h"

#include <algorithm>
#include <utility>

#include "community/post/PostHome.h"
#include "community/post/PublishItem.h"
#include "core/net/CommunityNetworkHelper.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"

namespace ui = platform::ui;
using platform::Color;

namespace {
// How long the failure message stays.
constexpr double kMessageSeconds = 1.0;
// The text view's height inside the container; the picture fills the rest.
constexpr double kTextHeight = 120;
constexpr double kMargin = 10;
}  // namespace

UploadTopicVC::UploadTopicVC() = default;

UploadTopicVC::~UploadTopicVC() = default;

void UploadTopicVC::setRightNavigationBarItem() {
    // The publish item is kept by the page, so its action holds the page weakly to avoid a cycle.
    std::weak_ptr<UploadTopicVC> weak = std::static_pointer_cast<UploadTopicVC>(shared_from_this());
    auto item = composer::installPublishItem(*this, [weak] {
        if (auto s = weak.lock()) s->finishButtonClick();
    });
    finishButton = std::move(item.button);
    activityView = std::move(item.spinner);
}

void UploadTopicVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle(kTitle);
    std::weak_ptr<UploadTopicVC> weak = std::static_pointer_cast<UploadTopicVC>(shared_from_this());
    keyboardObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        "UIKeyboardWillShowNotification", [weak](const platform::Notification& n) {
            if (auto s = weak.lock()) s->keyboardUp(n);
        });
    buildForm();
}

// The keyboard opens with the page, once the text view is on screen.
void UploadTopicVC::viewDidAppear(bool animated) {
    BaseVC::viewDidAppear(animated);
    // Only the first appearance opens the keyboard; coming back from the login screen, for
    // example, leaves it as it is.
    if (auto text = textView.lock(); text && !opened_) {
        opened_ = true;
        text->becomeFirstResponder();
    }
}

// The container from 64 points down to the bottom of the screen (until the keyboard rises), the
// text at its top and the picture under it.
void UploadTopicVC::buildForm() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    auto container = ui::make<ui::View>(ui::Rect{0, kContainerTop, W, H - kContainerTop});
    view()->addSubview(container);

    auto text = ui::make<ui::TextView>(ui::Rect{kMargin, kMargin, W - 2 * kMargin, kTextHeight});
    text->setPlaceholder(kPlaceholder);
    text->setPlaceholderColor(Color::rgb(150, 150, 150));
    text->setFont(platform::Font::systemFontOfSize(16));
    text->layer().setCornerRadius(5);
    container->addSubview(text);

    // The picture starts at 10 + 120 + 10 = 140 points in the container and ends one margin above
    // its bottom. A container 603 points high leaves it 603 - 140 - 10 = 453.
    const double pictureTop = kMargin + kTextHeight + kMargin;
    auto picture = ui::make<ui::ImageView>(
        ui::Rect{kMargin, pictureTop, W - 2 * kMargin, std::max(0.0, container->frame().height() - pictureTop - kMargin)});
    // The picture is read once, here, so uploadImage has to be set before the view loads.
    picture->setImage(uploadImage);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    container->addSubview(picture);

    containerView = container;
    textView = text;
    imageView = picture;
}

void UploadTopicVC::keyboardUp(const platform::Notification& notification) {
    auto container = containerView.lock();
    if (!container || !notification.userInfo) return;
    const auto& info = *notification.userInfo;
    const auto frame = info.find("UIKeyboardFrameEndUserInfoKey");
    // A notification without a keyboard frame changes nothing.
    if (frame == info.end() || !frame->is_object()) return;
    const double keyboard = frame->value("height", 0.0);
    const double H = platform::Screen::bounds().height;
    auto f = container->frame();
    // The container keeps its top and ends where the keyboard begins. On a screen 667 points high
    // with the container at 64, a keyboard of 258 leaves 667 - 258 - 64 = 345, and the picture
    // below gets 345 - 140 - 10 = 195. Both heights stop at zero.
    f.size.height = std::max(0.0, H - keyboard - f.y());
    container->setFrame(f);
    if (auto picture = imageView.lock()) {
        auto p = picture->frame();
        p.size.height = std::max(0.0, f.height() - p.y() - kMargin);
        picture->setFrame(p);
    }
}

// While a post is under way the spinner takes the button's place, which also prevents a second tap
// from sending it again, and the form takes no touches.
void UploadTopicVC::setSending(bool sending) {
    if (finishButton) finishButton->setHidden(sending);
    if (activityView) sending ? activityView->startAnimating() : activityView->stopAnimating();
    if (auto container = containerView.lock()) container->setUserInteractionEnabled(!sending);
}

void UploadTopicVC::finishButtonClick() {
    // Without a login nothing is sent and the form stays as typed; the user publishes again after
    // logging in.
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        if (auto nav = navigationController())
            nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, platform::Value::object()), true);
        return;
    }
    if (!request) return;
    setSending(true);
    auto text = textView.lock();
    request->content = text ? text->text() : std::string();
    // The same request object is used again after a failed try, so the earlier picture must go or
    // it would be sent twice.
    request->images.clear();
    if (auto jpeg = platform::ImageCodec::encodeJPEG(uploadImage, 0.0)) request->images.push_back(std::move(*jpeg));
    // The answer can arrive after the page has been closed, so the callback must not assume that
    // it still exists.
    std::weak_ptr<UploadTopicVC> weak = std::static_pointer_cast<UploadTopicVC>(shared_from_this());
    CommunityNetworkHelper::postTopicWithRequest(*request, [weak](const platform::Value&,
                                                                  const std::optional<std::string>& error) {
        // Only an error text is a failure: an answer without a result (a 200 with empty info)
        // is a post the server took.
        const bool posted = !error;
        if (auto s = weak.lock()) {
            s->uploadFinished(posted);
        } else if (!posted) {
            // The page has gone: the message shows over the key window.
            CLMsgBox::sharedInstance().showHUDTextOnly(kUploadFailed, kMessageSeconds, nullptr);
        }
    });
}

void UploadTopicVC::uploadFinished(bool posted) {
    if (auto text = textView.lock()) text->resignFirstResponder();
    if (!posted) {
        // The request and the typed text are kept, so unlocking the form is all that another try
        // needs.
        setSending(false);
        CLMsgBox::sharedInstance().showHUDTextOnly(kUploadFailed, kMessageSeconds, view());
        return;
    }
    // The page keeps itself until it has finished leaving.
    auto self = shared_from_this();
    // The opener's callback runs before the page starts to leave.
    if (finishedUpload) finishedUpload();
    // The request can't be null here, because finishButtonClick returns before posting without
    // one.
    if (composer::returnToHome(*this, *request, true)) {
        // The home screen is held weakly and may be gone or of another kind; only a living
        // PictureUploadHome is told of the new post.
        if (auto home = std::dynamic_pointer_cast<PictureUploadHome>(request->homeVC.lock())) home->uploadTopicSuccess();
    }
}

#include "community/circle/ReplyView.h"

#include "core/net/CommunityItem.h"
#include "core/net/NetworkService.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIImageButtonBgColor.h"
#include "core/util/UIViewCO.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Color;

namespace {
const Color kWithText = Color::rgb(231, 55, 12);
const Color kWithoutText = Color::rgb(184, 184, 184);
const Color kPressed = Color::rgb(161, 38, 8);
const Color kPlaceholderColor = Color::rgb(150, 150, 150);
const Color kBarColor = Color::rgb(245, 245, 245);
const Color kBarLine = Color::rgb(218, 218, 218);
constexpr double kSendWidth = 60, kFieldHeight = 34, kBarMargin = 8;
}  // namespace

void ReplyView::registerNib() {
    if (ui::Nib::exists("ReplyView")) return;
    // The layout: the text view across the bar, the send button at its right end with the spinner
    // over it.
    ui::Nib::registerNib("ReplyView", [] {
        auto view = std::make_shared<ReplyView>();
        const double w = platform::Screen::bounds().width;
        view->setFrame({0, 0, w, kHeight});
        const double top = (kHeight - kFieldHeight) / 2;

        auto text = ui::make<ui::TextView>(ui::Rect{kBarMargin, top, w - kSendWidth - 3 * kBarMargin, kFieldHeight});
        text->setBackgroundColor(Color::white());
        text->setFont(platform::Font::systemFontOfSize(14));
        text->setTextViewDelegate(std::weak_ptr<ui::TextViewDelegate>(view));
        view->addSubview(text);
        view->textView_ = text;

        auto send = ui::make<ui::Button>(ui::Rect{w - kSendWidth - kBarMargin, top, kSendWidth, kFieldHeight});
        send->setTitle("发送", ui::ControlStates::Normal);
        send->setTitleColor(Color::white(), ui::ControlStates::Normal);
        view->addSubview(send);
        view->sendButton_ = send;

        auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
        spinner->setFrame({send->x() + (kSendWidth - 20) / 2, top + (kFieldHeight - 20) / 2, 20, 20});
        spinner->setHidesWhenStopped(true);
        view->addSubview(spinner);
        view->activityView_ = spinner;

        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

std::shared_ptr<ReplyView> ReplyView::inputReplyView() {
    registerNib();
    return ::createWithXib<ReplyView>();
}

std::shared_ptr<ReplyView> ReplyView::installInputReplyView(ui::View& host, double coverTop,
                                                          std::function<void()> coverTapped) {
    const auto screen = platform::Screen::bounds();
    auto cover = ui::make<ui::View>(ui::Rect{0, coverTop, screen.width, screen.height});
    cover->setHidden(true);
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [coverTapped = std::move(coverTapped)](ui::GestureRecognizer&) {
            if (coverTapped) coverTapped();
        }));
    host.addSubview(cover);
    auto input = inputReplyView();
    input->setFrame({0, screen.height, screen.width, kHeight});
    input->coverView_ = cover;
    host.addSubview(input);
    return input;
}

void ReplyView::setReplyTarget(std::shared_ptr<CommunityItem> target, bool toPost) {
    replyTarget_ = std::move(target);
    replyToPost_ = toPost;
}

void ReplyView::sendReply(const std::string& text,
                          std::function<void(const std::optional<std::string>&, const std::string&)> done) {
    if (!replyTarget_) return;
    if (auto send = sendButton()) send->setHidden(true);
    if (auto spinner = activityView()) spinner->startAnimating();
    std::weak_ptr<ReplyView> weak = std::static_pointer_cast<ReplyView>(shared_from_this());
    std::string targetId = std::to_string(replyTarget_->identifer);
    NetworkService::postReplyWithDiscussId(
        targetId, text, std::to_string(replyTarget_->userid), replyToPost_ ? 1 : 0,
        [weak, targetId, done = std::move(done)](const platform::Value&, const std::optional<std::string>& error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                if (auto spinner = self->activityView()) spinner->stopAnimating();
                if (auto send = self->sendButton()) send->setHidden(false);
            }
            if (done) done(error, targetId);
        });
}

void ReplyView::awakeFromNib() {
    if (auto send = sendButton()) {
        send->layer().setCornerRadius(5);
        send->setClipsToBounds(true);
        send->setBackgroundImage(buttonImageFromColor(kPressed), ui::ControlStates::Highlighted);
        // The bar reaches its button's owner through the superview: the button never owns it.
        handleControlEvent(*send, ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
            auto* self = dynamic_cast<ReplyView*>(c.superviewPtr());
            if (!self || !self->replyDiscuss) return;
            auto text = self->textView();
            self->replyDiscuss(text ? text->text() : std::string());
        });
    }
    if (auto text = textView()) {
        text->layer().setCornerRadius(5);
        text->setPlaceholder(kPlaceholder);
        text->setPlaceholderColor(kPlaceholderColor);
    }
    refreshSendButton();
}

void ReplyView::riseAboveKeyboard(const platform::Notification& willShow, double screenHeight) {
    double keyboard = 0;
    if (willShow.userInfo && willShow.userInfo->contains("UIKeyboardFrameEndUserInfoKey"))
        keyboard = realOfValue((*willShow.userInfo)["UIKeyboardFrameEndUserInfoKey"].value("height", platform::Value(0))).value_or(0);
    if (auto cover = coverView()) cover->setHidden(false);
    std::weak_ptr<ReplyView> weak = std::static_pointer_cast<ReplyView>(shared_from_this());
    ui::View::animateWithDuration(0.25, [weak, keyboard, screenHeight] {
        if (auto self = weak.lock()) {
            auto frame = self->frame();
            frame.origin.y = screenHeight - keyboard - kHeight;
            self->setFrame(frame);
        }
    });
}

void ReplyView::dropBelowScreen(double screenHeight) {
    if (auto cover = coverView()) cover->setHidden(true);
    std::weak_ptr<ReplyView> weak = std::static_pointer_cast<ReplyView>(shared_from_this());
    ui::View::animateWithDuration(0.25, [weak, screenHeight] {
        if (auto self = weak.lock()) {
            auto frame = self->frame();
            frame.origin.y = screenHeight;
            self->setFrame(frame);
            if (auto send = self->sendButton()) send->setHidden(false);
            if (auto spinner = self->activityView()) spinner->stopAnimating();
        }
    });
}

void ReplyView::textViewDidChange(ui::TextView&) { refreshSendButton(); }

void ReplyView::refreshSendButton() {
    auto send = sendButton();
    auto text = textView();
    if (!send) return;
    send->setBackgroundColor(text && !text->text().empty() ? kWithText : kWithoutText);
}

void ReplyView::drawRect(platform::GraphicsContext& context, const ui::Rect& rect) {
    (void)rect;
    context.fillRect({0, 0, width(), height()}, kBarColor);
    context.fillRect({0, 0, width(), 0.5}, kBarLine);
}

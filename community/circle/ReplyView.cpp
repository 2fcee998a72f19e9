/*
 * Builds the reply bar once as a registered layout block and lets `inputReplyView` instantiate it
 * from there. The block creates the three subviews, stores weak references to them and only then
 * runs `awakeFromNib`, which styles them and wires the tap. From then on data flows two ways: text
 * changes recolour the button, and a tap passes the current text to `replyDiscuss`. The subview
 * list keeps the pieces alive, so the accessors can return null and their callers check for it.
 */
#include "community/circle/ReplyView.h"

#include "core/util/UIControlBlock.h"
#include "core/util/UIImageButtonBgColor.h"
#include "core/util/UIViewCO.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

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
    // Registration happens at the first bar; later calls find the name and leave the existing
    // block in place.
    if (ui::Nib::exists("ReplyView")) return;
    // The layout: the text view across the bar, the send button at its right end with the spinner
    // over it.
    ui::Nib::registerNib("ReplyView", [] {
        auto view = std::make_shared<ReplyView>();
        const double w = platform::Screen::bounds().width;
        view->setFrame({0, 0, w, kHeight});
        // Centres the field vertically: (48 − 34) / 2 leaves 7 points above and below.
        const double top = (kHeight - kFieldHeight) / 2;

        // Three margins are taken off: left of the text, between text and button, and right of the
        // button. On a 320-point screen the text spans 8 to 244 and the button 252 to 312.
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
        // Centres a 20-point spinner on the button. It is added after the button, so it lies on
        // top of it.
        spinner->setFrame({send->x() + (kSendWidth - 20) / 2, top + (kFieldHeight - 20) / 2, 20, 20});
        spinner->setHidesWhenStopped(true);
        view->addSubview(spinner);
        view->activityView_ = spinner;

        // Must come after the three references are stored, because it reaches the subviews through
        // them and skips those that are null.
        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

std::shared_ptr<ReplyView> ReplyView::inputReplyView() {
    registerNib();
    return ::createWithXib<ReplyView>();
}

void ReplyView::awakeFromNib() {
    if (auto send = sendButton()) {
        send->layer().setCornerRadius(5);
        // Without clipping, the square highlight image would cover the rounded corners.
        send->setClipsToBounds(true);
        send->setBackgroundImage(buttonImageFromColor(kPressed), ui::ControlStates::Highlighted);
        // The bar reaches its button's owner through the superview: the button never owns it.
        handleControlEvent(*send, ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
            // The lookup goes exactly one level up, so the button has to stay a direct child of
            // the bar; inside a wrapper view the cast gives null and taps do nothing.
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

void ReplyView::textViewDidChange(ui::TextView&) { refreshSendButton(); }

void ReplyView::refreshSendButton() {
    auto send = sendButton();
    auto text = textView();
    if (!send) return;
    // Only the colour depends on the text. The button stays tappable when the field is empty, so
    // `replyDiscuss` must cope with an empty string.
    send->setBackgroundColor(text && !text->text().empty() ? kWithText : kWithoutText);
}

void ReplyView::drawRect(platform::GraphicsContext& context, const ui::Rect& rect) {
    (void)rect;
    context.fillRect({0, 0, width(), height()}, kBarColor);
    // Drawn after the fill, which would otherwise cover this hairline along the top edge.
    context.fillRect({0, 0, width(), 0.5}, kBarLine);
}

/*
 * Shows a short message over a view and takes it away again without further calls.
 * Tool::showMessage adds the label, fades it in and schedules hideView, which fades it out and
 * schedules the removal; the delayed blocks hold the label by shared pointer, so it lives until
 * they have run.
 */
#include "core/util/MessageView.h"

#include "core/util/NSObjectBlock.h"
#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Font;

namespace {

constexpr double kFadeSeconds = 0.2;

// Falls back to the screen's size when there is no application delegate or it has no window.
platform::Size windowSize() {
    auto delegate = platform::ui::Application::shared().delegate();
    if (auto window = delegate ? delegate->window() : nullptr) return window->bounds().size;
    auto screen = platform::Screen::bounds();
    return {screen.width, screen.height};
}

}  // namespace

MessageView::MessageView(const std::string& text) {
    Font font = Font::boldSystemFontOfSize(16);
    platform::TextMeasurer::Options options;
    platform::Size s = platform::TextMeasurer::shared().measure(text, font, {280, 400}, options);
    platform::Size window = windowSize();
    // A text measured as 100 × 20 in a 320 × 480 window gives a label of 130 × 60 at x 95, y 190.
    setFrame({(window.width - (s.width + 30)) / 2, window.height / 2 - 50, s.width + 30, s.height + 40});
    layer().setCornerRadius(6);
    setClipsToBounds(true);
    setTextAlignment(platform::ui::TextAlignment::Center);
    setTextColor(Color::white());
    setFont(font);
    setNumberOfLines(0);
    setBackgroundColor(Color::black());
    setAlpha(0.8);
    setText(text);
}

void MessageView::hideView(bool animate) {
    if (animate) animateWithDuration(kFadeSeconds, [this] { setAlpha(0); });
    else setAlpha(0);
    auto self = shared_from_this();
    // The delay outlasts the 0.2 s fade, so the label is transparent before it is removed.
    performBlock(self, [self] { self->removeFromSuperview(); }, 0.3);
}

bool MessageView::pointInside(platform::Point, const platform::ui::TouchEvent*) const { return false; }

void Tool::showMessage(const std::string& text, const std::shared_ptr<platform::ui::View>& inView) {
    if (!inView) return;
    auto message = std::make_shared<MessageView>(text);
    inView->addSubview(message);
    // The constructor leaves alpha at 0.8, so the fade-in needs this starting point.
    message->setAlpha(0);
    platform::ui::View::animateWithDuration(kFadeSeconds, [message] { message->setAlpha(0.8); });
    performBlock(message, [message] { message->hideView(true); }, 2.0);
}

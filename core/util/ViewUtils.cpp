/*
 * Shows alerts and toasts on behalf of code that has no view of its own at hand. Both alert
 * methods store the caller's callback in the shared instance, clear the other kind of callback and
 * present an alert whose delegate is that instance; a tap then comes back through the delegate
 * method to the stored callback. The toast keeps no state here: it finds its predecessors among
 * the window's subviews.
 */
#include "core/util/ViewUtils.h"

#include "core/util/NSObjectBlock.h"
#include "platform/device/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Font;
using platform::ui::AlertView;
using platform::ui::Label;

std::shared_ptr<ViewUtils> ViewUtils::getIntance() {
    static const std::shared_ptr<ViewUtils> instance = std::make_shared<ViewUtils>();
    return instance;
}

std::shared_ptr<AlertView> ViewUtils::currentAlert() const {
    // The last alert stays stored after it has closed, so its visibility decides whether it
    // counts.
    return alert_ && alert_->isVisible() ? alert_ : nullptr;
}

void ViewUtils::present(std::shared_ptr<AlertView> alert) {
    auto self = getIntance();
    self->alert_ = alert;
    alert->show();
}

void ViewUtils::showAlertWithMsg(const std::string& msg, std::function<void()> event) {
    auto self = getIntance();
    // One alert at a time: the one on show goes as if its first button were chosen, silently.
    if (auto shown = self->currentAlert()) shown->dismissWithClickedButtonIndex(0, false);
    self->onClickConfrim = std::move(event);
    // Must be cleared: the click handler tries the index callback first, so one left from an
    // earlier alert would take this alert's tap.
    self->onClickIndex = nullptr;
    present(AlertView::create("Pellivar", msg, self, std::string("确定")));
}

void ViewUtils::showAlertWithTitle(const std::string& title, const std::string& msg,
                                   const std::vector<std::string>& btns, std::function<void(long)> event) {
    auto self = getIntance();
    // One alert at a time: the one on show goes as if its first button were chosen, silently.
    if (auto shown = self->currentAlert()) shown->dismissWithClickedButtonIndex(0, false);
    self->onClickIndex = std::move(event);
    self->onClickConfrim = nullptr;
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    if (!btns.empty()) cancel = btns[0];
    // At most two titles follow the cancel button: "A", "B", "C", "D" gives cancel "A" and others
    // "B" and "C". An empty list gives neither.
    for (std::size_t i = 1; i < btns.size() && i < 3; ++i) others.push_back(btns[i]);
    present(AlertView::create(title, msg, self, cancel, others));
}

void ViewUtils::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex) {
    // The callbacks stay: the next alert replaces them.
    if (onClickIndex) onClickIndex(buttonIndex);
    else if (onClickConfrim) onClickConfrim();
}

void ViewUtils::showToast(const std::string& text) {
    getIntance();
    auto delegate = platform::ui::Application::shared().delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    // Loops over a copy, because removing a label changes the window's own list of subviews.
    for (const auto& sub : std::vector<std::shared_ptr<platform::ui::View>>(window->subviews()))
        if (std::dynamic_pointer_cast<Label>(sub)) sub->removeFromSuperview();

    auto label = std::make_shared<Label>();
    label->setBackgroundColor(Color{0, 0, 0, 0.8});
    label->setTextColor(Color::white());
    label->setFont(Font::systemFontOfSize(15));
    label->setNumberOfLines(1);
    label->layer().setCornerRadius(10);
    label->setClipsToBounds(true);
    // The spaces act as side padding: sizeToFit measures them with the text. The vertical padding
    // is the 18 added to the height below.
    label->setText("   " + text + "   ");
    label->sizeToFit();
    label->setHeight(label->height() + 18);
    auto screen = platform::Screen::bounds();
    // Needs the final size, so it follows sizeToFit. On a 320 wide screen a 120 wide label starts
    // at x 100; at a height of 600 its top edge is at 400.
    label->setOrigin({(screen.width - label->width()) / 2, screen.height * 4 / 6});
    window->addSubview(label);
    window->bringSubviewToFront(label.get());
    // The timer must not keep a label alive that a newer toast has already removed. It refers to
    // its own label, so it never cuts a later toast short.
    std::weak_ptr<Label> weak = label;
    performBlock([weak] {
        if (auto l = weak.lock()) l->removeFromSuperview();
    }, 3.0);
}

std::shared_ptr<platform::ui::ShapeLayer> ViewUtils::roundCornerLayerWithSize(platform::Size size, double cornerRadius,
                                                                              const Color& color) {
    auto layer = std::make_shared<platform::ui::ShapeLayer>();
    // The path starts at (0, 0) and the layer's frame is not set here, so placing the layer is
    // left to the caller.
    layer->setPath(platform::BezierPath::roundedRect({0, 0, size.width, size.height}, cornerRadius));
    layer->setFillColor(color);
    return layer;
}

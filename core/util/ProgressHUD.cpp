/*
 * Draws a box, a spinner and two text lines over a view and fades them together through the
 * display's own alpha. The setters change a part and request a layout; layoutSubviews then
 * measures the visible parts and sizes the box around them. show and hide record the wanted state
 * in showing_, which done consults once a fade-out has ended, before it removes the display.
 */
#include "core/util/ProgressHUD.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"
#include "platform/runtime/MainLoop.h"

using platform::Color;
using platform::Font;
using platform::Rect;
using platform::Size;
using platform::ui::ActivityIndicatorView;
using platform::ui::Label;
using platform::ui::TextAlignment;
using platform::ui::View;

namespace {
// The margin counts four times in the width available to text: inside and outside the box, on both
// sides. In a view 320 wide, text gets at most 240 and the box around it at most 280.
constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kMinBoxSide = 60;
}  // namespace

// Starts transparent, so nothing is seen until show is called. The parts are added from back to
// front: the box has to come first to lie behind the spinner and the text.
ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    setAlpha(0);
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color{0, 0, 0, 0.8});
    box_->layer().setCornerRadius(10);
    box_->setUserInteractionEnabled(false);
    addSubview(box_);
    indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge);
    indicator_->startAnimating();
    addSubview(indicator_);
    label_ = std::make_shared<Label>();
    label_->setFont(Font::boldSystemFontOfSize(16));
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    addSubview(label_);
    details_ = std::make_shared<Label>();
    details_->setFont(Font::boldSystemFontOfSize(12));
    details_->setTextColor(Color::white());
    details_->setTextAlignment(TextAlignment::Center);
    details_->setNumberOfLines(0);
    addSubview(details_);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
    // The frame is the view's bounds at this moment. The display stays among the subviews after
    // hiding unless setRemoveFromSuperViewOnHide(true) is called on it.
    auto hud = std::make_shared<ProgressHUD>(view.bounds());
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& view) {
    const auto& subs = view.subviews();
    // Later subviews lie on top, hence the search from the end. A hidden display that was not
    // removed is found too.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
    return nullptr;
}

void ProgressHUD::setMode(Mode m) {
    mode_ = m;
    indicator_->setHidden(m != Mode::Indeterminate);
    setNeedsLayout();
}

void ProgressHUD::setLabelText(const std::string& t) {
    label_->setText(t);
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(const std::string& t) {
    details_->setText(t);
    setNeedsLayout();
}

void ProgressHUD::setLabelFont(const Font& f) {
    label_->setFont(f);
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelFont(const Font& f) {
    details_->setFont(f);
    setNeedsLayout();
}

void ProgressHUD::setDimBackground(bool d) {
    dimBackground_ = d;
    setBackgroundColor(d ? Color{0, 0, 0, 0.5} : Color::clear());
}

void ProgressHUD::layoutSubviews() {
    Rect b = bounds();
    double maxWidth = std::max(0.0, b.width() - 4 * kMargin);
    const auto& measurer = platform::TextMeasurer::shared();
    Size indicatorSize = mode_ == Mode::Indeterminate ? indicator_->bounds().size : Size{0, 0};
    Size labelSize = label_->text().empty() ? Size{0, 0}
                                            : measurer.measure(label_->text(), label_->font(), {0, 0}, {});
    // The main line is cut to the available width after measuring, whereas the details are
    // measured within that width so that they can wrap.
    labelSize.width = std::min(labelSize.width, maxWidth);
    Size detailsSize = details_->text().empty()
                           ? Size{0, 0}
                           : measurer.measure(details_->text(), details_->font(), {maxWidth, 0}, {});
    double contentWidth = std::max({indicatorSize.width, labelSize.width, detailsSize.width});
    double contentHeight = indicatorSize.height;
    // Padding goes only between parts that have a height. With no spinner and lines of 20 and 15
    // the content is 20 + 4 + 15 = 39 high and the box 79.
    for (double h : {labelSize.height, detailsSize.height})
        if (h > 0) contentHeight += (contentHeight > 0 ? kPadding : 0) + h;
    double boxWidth = std::max(kMinBoxSide, contentWidth + 2 * kMargin);
    double boxHeight = std::max(kMinBoxSide, contentHeight + 2 * kMargin);
    Rect boxRect{(b.width() - boxWidth) / 2, (b.height() - boxHeight) / 2, boxWidth, boxHeight};
    box_->setFrame(boxRect);
    // Centres the content when the minimum side makes the box larger than needed: content 18 high
    // in a box of 60 starts 21 below the box's top.
    double y = boxRect.y() + (boxHeight - contentHeight) / 2;
    // Places a part centred across the view and moves y down past it. An empty part leaves y
    // alone, which matches the height summed above.
    auto place = [&](View& v, Size s) {
        v.setFrame({b.width() / 2 - s.width / 2, y, s.width, s.height});
        if (s.height > 0) y += s.height + kPadding;
    };
    place(*indicator_, indicatorSize);
    place(*label_, labelSize);
    place(*details_, detailsSize);
}

void ProgressHUD::show(bool animated) {
    showing_ = true;
    setNeedsLayout();
    if (animated) animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
    else setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
    showing_ = false;
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // The completion holds the display weakly, so a pending fade does not prolong its life. The
    // display must be owned by a shared_ptr, or the lock fails and done is not reached.
    std::weak_ptr<View> weak = weak_from_this();
    animateWithDuration(kFadeSeconds, [this] { setAlpha(0); },
                        [weak](bool) {
                            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->done();
                        });
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    std::weak_ptr<View> weak = weak_from_this();
    platform::MainLoop::instance().postAfter(afterDelay, [weak, animated] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hide(animated);
    });
}

void ProgressHUD::done() {
    // A show during the fade-out sets showing_ again, and the late completion then leaves the
    // display in its view.
    if (removeOnHide_ && !showing_) removeFromSuperview();
}

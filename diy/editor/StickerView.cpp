/*
 * Shows a content view that can be dragged, turned, resized and closed by touch. A touch on the
 * sticker switches editing on; from then on one pan recognizer moves the centre, and another on
 * the turn handle changes bounds and transform together. Both compute from values stored when the
 * gesture began, so nothing accumulates between events. After any change of size or angle,
 * placeParts fits the content and handles to the new geometry. The sticker must be owned by a
 * shared_ptr before it is put on a view, because its handlers are made then.
 */
#include "diy/editor/StickerView.h"

#include <algorithm>
#include <cmath>

#include "core/util/UIControlBlock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace ui = platform::ui;
using platform::AffineTransform;
using platform::Color;
using platform::Point;

namespace {

constexpr double kFrameWidth = 1;

}  // namespace

StickerView::StickerView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(Color::clear());
    closeHandle_ = ui::make<ui::Button>(ui::Rect{0, 0, kHandleSide, kHandleSide});
    closeHandle_->setImage(platform::Image::named("diy_sticker_close"), ui::ControlStates::Normal);
    turnHandle_ = ui::make<ui::ImageView>(ui::Rect{0, 0, kHandleSide, kHandleSide});
    turnHandle_->setImage(platform::Image::named("diy_sticker_turn"));
    // Image views ignore touches by default, and the turn gesture needs them.
    turnHandle_->setUserInteractionEnabled(true);
    addSubview(closeHandle_);
    addSubview(turnHandle_);
    hideEditingHandles();
}

void StickerView::setContentView(std::shared_ptr<ui::View> content) {
    if (content_) content_->removeFromSuperview();
    content_ = std::move(content);
    if (!content_) return;
    content_->setTransform(AffineTransform::identity());
    // Taken from the bounds, which a transform does not affect, so this is the unscaled size that
    // placeParts divides by.
    contentSize_ = content_->bounds().size;
    insertSubview(content_, 0);
    placeParts();
}

void StickerView::showEditingHandles() {
    editing_ = true;
    closeHandle_->setHidden(false);
    turnHandle_->setHidden(false);
    layer().setBorderWidth(kFrameWidth);
    layer().setBorderColor(Color{1, 1, 1, 0.8});
}

void StickerView::hideEditingHandles() {
    editing_ = false;
    closeHandle_->setHidden(true);
    turnHandle_->setHidden(true);
    layer().setBorderWidth(0);
}

// The margin is 12 points on every side, not just at the corners: a 100-point sticker being edited
// accepts points from -12 to 112 on both axes.
bool StickerView::pointInside(Point p, const ui::TouchEvent* event) const {
    if (!editing_) return ui::View::pointInside(p, event);
    const double reach = kHandleSide / 2;
    const ui::Rect b = bounds();
    return ui::Rect{b.x() - reach, b.y() - reach, b.width() + 2 * reach, b.height() + 2 * reach}.contains(p);
}

void StickerView::touchesBegan(const ui::TouchList&, const ui::TouchEvent&) {
    // Told before the handles show, so a delegate that hides the handles of all its stickers here
    // still leaves this one with its own.
    if (auto delegate = delegate_.lock()) delegate->stickerViewDidBeginEditing(*this);
    if (auto parent = superview()) parent->bringSubviewToFront(this);
    showEditingHandles();
}

// The gestures and the close handler hold the sticker weakly, so they are made once it is shared:
// when it is first put on a view.
void StickerView::didMoveToSuperview() {
    // This also runs when the sticker leaves a view, and again if it is placed on another; the
    // flag keeps a second set of recognizers from being added.
    if (gesturesMade_ || !superviewPtr()) return;
    gesturesMade_ = true;
    std::weak_ptr<StickerView> weak = std::static_pointer_cast<StickerView>(shared_from_this());
    auto mover = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->move(g);
    });
    // Without this, dragging the turn handle would move the sticker as well as turn it.
    mover->setShouldReceiveTouch([weak](ui::GestureRecognizer&, const ui::Touch& touch) {
        auto self = weak.lock();
        auto view = touch.view.lock();
        return self && !self->isOnHandle(view.get());
    });
    addGestureRecognizer(mover);
    turnHandle_->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->turn(g);
    }));
    handleControlEvent(*closeHandle_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->close();
    });
}

bool StickerView::isOnHandle(const ui::View* view) const {
    return view && (view->isDescendantOfView(closeHandle_.get()) || view->isDescendantOfView(turnHandle_.get()));
}

void StickerView::close() {
    // The superview may hold the last reference, and the delegate still receives the sticker after
    // it has been removed.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (auto delegate = delegate_.lock()) delegate->stickerViewDidClose(*this);
}

void StickerView::move(ui::GestureRecognizer& gesture) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&gesture);
    if (!pan) return;
    if (gesture.state() == ui::GestureRecognizer::State::Began) startCenter_ = center();
    // The translation is the whole way since the gesture began, so it is added to the starting
    // centre and not to the current one. Measuring in the superview keeps the direction right when
    // the sticker is turned.
    const Point by = pan->translationInView(superviewPtr());
    setCenter({startCenter_.x + by.x, startCenter_.y + by.y});
}

// The corner follows the finger: the sticker turns by the angle the finger has swept about the
// centre and scales by how much farther from the centre it is than where it went down.
void StickerView::turn(ui::GestureRecognizer& gesture) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&gesture);
    const ui::View* parent = superviewPtr();
    if (!pan || !parent) return;
    const Point c = center();
    if (gesture.state() == ui::GestureRecognizer::State::Began) {
        // Where the finger went down (the finger's place is gone once it lifts; its way is kept).
        const Point at = pan->locationInView(parent), moved = pan->translationInView(parent);
        // Current place less the way moved gives the touch-down point, here as a vector from the
        // centre.
        startVector_ = {at.x - moved.x - c.x, at.y - moved.y - c.y};
        startSide_ = bounds().width();
        startAngle_ = transform().angle();
    }
    const double startLength = std::hypot(startVector_.x, startVector_.y);
    // This close to the centre, the division below would blow up and the angle would mean little.
    if (startLength < 1) return;
    const Point moved = pan->translationInView(parent);
    const Point now{startVector_.x + moved.x, startVector_.y + moved.y};
    // With a side of 100 and a start vector of (50, 50), moving by (50, 50) doubles the distance
    // and gives 200. Moving by (-40, -40) would give 20 and is raised to 30. Moving by (-100, 0)
    // keeps 100 and adds a quarter turn.
    const double side = std::max(kMinimumSide, startSide_ * std::hypot(now.x, now.y) / startLength);
    const double angle =
        startAngle_ + std::atan2(now.y, now.x) - std::atan2(startVector_.y, startVector_.x);
    // Bounds, not frame: the frame of a rotated view is only its enclosing box. Changing the
    // bounds leaves the centre where it is.
    setBounds({0, 0, side, side});
    setTransform(AffineTransform::rotation(angle));
    placeParts();
}

void StickerView::layoutSubviews() {
    ui::View::layoutSubviews();
    placeParts();
}

// The content fills the bounds (scaled from its own size); the handles sit on two corners.
void StickerView::placeParts() {
    const ui::Rect b = bounds();
    if (content_ && contentSize_.width > 0 && contentSize_.height > 0) {
        content_->setCenter({b.x() + b.width() / 2, b.y() + b.height() / 2});
        // Content of 200 × 200 in bounds of 100 × 100 is scaled by 0.5; its own bounds stay
        // unchanged, so repeated calls give the same result.
        content_->setTransform(AffineTransform::scale(b.width() / contentSize_.width, b.height() / contentSize_.height));
    }
    // The handles stay upright however the sticker is turned.
    const AffineTransform upright = AffineTransform::rotation(-transform().angle());
    closeHandle_->setTransform(upright);
    turnHandle_->setTransform(upright);
    closeHandle_->setCenter({b.x(), b.y()});
    turnHandle_->setCenter({b.maxX(), b.maxY()});
    bringSubviewToFront(closeHandle_.get());
    bringSubviewToFront(turnHandle_.get());
}

/*
 * Moves text labels leftwards across a see-through view. `receive` builds a label, picks a lane
 * and parks it at the right edge; `tick`, run by a repeating timer, shifts the labels by speed
 * times elapsed time and drops those past the left edge. Both work on `walkers_`, which stays in
 * arrival order because new texts are appended and `std::remove_if` keeps the order of the rest.
 * Pausing discards only the timer, so the walkers wait in place until `start` or `stop`.
 */
#include "platform/ui/BulletCommentRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Label.h"

namespace platform::ui {

std::shared_ptr<BulletCommentRenderer> BulletCommentRenderer::create() {
    return std::shared_ptr<BulletCommentRenderer>(new BulletCommentRenderer());
}

BulletCommentRenderer::BulletCommentRenderer() : view_(make<View>()) {
    view_->setBackgroundColor(Color::clear());
    view_->setOpaque(false);
    view_->setUserInteractionEnabled(false);
    view_->setClipsToBounds(true);
}

BulletCommentRenderer::~BulletCommentRenderer() {
    if (timer_) timer_->invalidate();
}

void BulletCommentRenderer::start() {
    if (running_) return;
    running_ = true;
    scheduleFrames();
}

void BulletCommentRenderer::pause() {
    running_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void BulletCommentRenderer::stop() {
    pause();
    for (auto& w : walkers_) w.label->removeFromSuperview();
    walkers_.clear();
}

void BulletCommentRenderer::setSpeedFactor(double factor) {
    if (std::isfinite(factor) && factor > 0) speedFactor_ = factor;
}

void BulletCommentRenderer::scheduleFrames() {
    // Restarting the clock here keeps paused time out of the next step; otherwise the texts would
    // jump ahead on resuming.
    lastTick_ = Clock::monotonic();
    std::weak_ptr<BulletCommentRenderer> weak = weak_from_this();
    // The callback holds a weak pointer, so the timer does not keep the renderer alive.
    timer_ = Timer::scheduled(kFrameInterval, true, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
}

int BulletCommentRenderer::chooseLane(double laneHeight) const {
    // The last lane needs no gap below it, hence the added spacing: a height of 100 and lanes of
    // 24 give floor(106 / 24) = 4 lanes. A view without height still gets one.
    int lanes = std::max(1, static_cast<int>(std::floor((view_->bounds().size.height + kSpacing) / laneHeight)));
    // The right edge of each lane's last text (how far in the lane is taken).
    std::vector<double> taken(static_cast<std::size_t>(lanes), -1e300);
    for (const auto& w : walkers_) {
        // A walker may sit in a lane beyond the present count, after the view shrank or for a
        // taller text; the check keeps the index in range.
        if (w.lane < lanes) taken[w.lane] = std::max(taken[w.lane], w.label->frame().maxX());
    }
    const double edge = view_->bounds().size.width - kSpacing;
    for (int lane = 0; lane < lanes; ++lane) {
        if (taken[lane] <= edge) return lane;
    }
    return static_cast<int>(std::min_element(taken.begin(), taken.end()) - taken.begin());
}

void BulletCommentRenderer::receive(const WalkingTextItem& item) {
    // Written as a negation so that a NaN speed is refused too.
    if (item.text.empty() || !(item.speed > 0) || !std::isfinite(item.speed)) return;
    auto label = make<Label>();
    label->setText(item.text);
    label->setFont(Font::systemFontOfSize(item.fontSize > 0 ? item.fontSize : 15));
    label->setTextColor(item.textColor);
    label->setBackgroundColor(Color::clear());
    label->setOpaque(false);
    label->sizeToFit();
    double laneHeight = label->height() + kSpacing;
    int lane = chooseLane(laneHeight);
    label->setOrigin({view_->bounds().size.width, lane * laneHeight});
    view_->addSubview(label);
    walkers_.push_back({label, item.speed, lane});
}

void BulletCommentRenderer::tick() {
    double now = Clock::monotonic();
    double elapsed = std::max(0.0, now - lastTick_) * speedFactor_;
    lastTick_ = now;
    for (auto& w : walkers_) w.label->setX(w.label->x() - w.speed * elapsed);
    auto gone = std::remove_if(walkers_.begin(), walkers_.end(), [](const Walker& w) {
        if (w.label->frame().maxX() > 0) return false;
        w.label->removeFromSuperview();
        return true;
    });
    walkers_.erase(gone, walkers_.end());
}

std::vector<std::shared_ptr<Label>> BulletCommentRenderer::items() const {
    std::vector<std::shared_ptr<Label>> out;
    for (const auto& w : walkers_) out.push_back(w.label);
    return out;
}

int BulletCommentRenderer::laneOf(const Label& label) const {
    for (const auto& w : walkers_) {
        if (w.label.get() == &label) return w.lane;
    }
    return -1;
}

}  // namespace platform::ui

/*
 * Draws a still picture or the current frame of an animation, placed by the content mode. No frame
 * counter is stored: animationFrameNow derives the frame from the time since the start, and
 * drawRect falls back to the still picture when it returns null. rectFor does the placing for
 * both.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/Clock.h"

namespace platform::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : View(Rect{{0, 0}, image.size()}), image_(image) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(Image image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

// A highlighted view without a highlighted picture goes on showing the normal one.
const Image& ImageView::displayedImage() const {
    return highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
}

Rect ImageView::imageRect() const { return rectFor(displayedImage().size()); }

Rect ImageView::rectFor(Size s) const {
    Rect b = bounds();
    // An empty picture takes the whole bounds, which also keeps the scale factors below from
    // dividing by zero.
    if (s.isEmpty()) return b;
    switch (contentMode()) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            double kx = b.size.width / s.width, ky = b.size.height / s.height;
            // Fit takes the smaller scale, fill the larger. For a 200 by 200 picture in bounds of
            // 100 by 50 the scales are 0.5 and 0.25: fit gives 50 by 50 at x 25, fill gives 100 by
            // 100 reaching 25 beyond the top and bottom.
            double k = contentMode() == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
            double w = s.width * k, h = s.height * k;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default:
            break;
    }
    // The remaining modes keep the picture's own size. It starts centred, and each case moves only
    // the axes it names, so Top stays centred across.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (contentMode()) {
        case ContentMode::Top: y = b.minY(); break;
        case ContentMode::Bottom: y = b.maxY() - s.height; break;
        case ContentMode::Left: x = b.minX(); break;
        case ContentMode::Right: x = b.maxX() - s.width; break;
        case ContentMode::TopLeft: x = b.minX(); y = b.minY(); break;
        case ContentMode::TopRight: x = b.maxX() - s.width; y = b.minY(); break;
        case ContentMode::BottomLeft: x = b.minX(); y = b.maxY() - s.height; break;
        case ContentMode::BottomRight: x = b.maxX() - s.width; y = b.maxY() - s.height; break;
        default: break;
    }
    return {x, y, s.width, s.height};
}

// Measures the normal picture, even while highlighted or animating, and ignores the size offered.
Size ImageView::sizeThatFits(Size) const { return image_.size(); }

Size ImageView::intrinsicContentSize() const {
    // -1 on both axes stands for no intrinsic size, as distinct from a size of zero.
    return image_.isNull() ? Size{-1, -1} : image_.size();
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // A repeated call during an animation keeps the first start time, so the sequence doesn't jump
    // back to its first frame.
    if (!animating_) animationStart_ = platform::Clock::monotonic();
    animating_ = true;
}

// The pointer refers into animationImages_, so it must not be kept across a change of the frames.
const Image* ImageView::animationFrameNow() const {
    if (!animating_ || animationImages_.empty()) return nullptr;
    const auto n = animationImages_.size();
    // The frames share the duration equally; without one, 30 frames a second.
    const double cycle = animationDuration_ > 0 ? animationDuration_ : static_cast<double>(n) / 30;
    const double elapsed = std::max(0.0, platform::Clock::monotonic() - animationStart_);
    // After its repeats the animation is over and the picture shows again.
    if (repeatCount_ > 0 && elapsed >= cycle * repeatCount_) return nullptr;
    // Four frames over 2 seconds, 3.1 seconds in: 1.1 into the cycle, 1.1 / 2 * 4 = 2.2, so index
    // 2. The cap at n - 1 guards against rounding up past the last frame.
    const double inCycle = std::fmod(elapsed, cycle);
    const auto index = std::min(n - 1, static_cast<std::size_t>(inCycle / cycle * static_cast<double>(n)));
    return &animationImages_[index];
}

// While animating, the frame of the current time; else the picture. Placed by the content mode; a
// template picture in the view's tint colour.
void ImageView::drawRect(platform::GraphicsContext& ctx, const Rect&) {
    if (const Image* frame = animationFrameNow()) {
        // The frame is placed by its own size, which may differ from that of the still picture.
        ctx.drawImage(*frame, rectFor(frame->size()), tintColor());
        return;
    }
    ctx.drawImage(displayedImage(), imageRect(), tintColor());
}

}  // namespace platform::ui

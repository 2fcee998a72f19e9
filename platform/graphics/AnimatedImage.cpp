/*
 * Settles every frame's delay at construction, so that finding a frame only wraps the time and
 * walks the delays.
 */
#include "platform/graphics/AnimatedImage.h"

#include <cmath>

namespace platform {
namespace {
constexpr double kDefaultDelay = 0.1;
}

AnimatedImage::AnimatedImage(std::vector<Image> frames, std::vector<double> delays) : frames_(std::move(frames)) {
    delays_.reserve(frames_.size());
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        double d = i < delays.size() ? delays[i] : 0;
        // Negated so that NaN takes the default too.
        if (!(d > 0)) d = kDefaultDelay;
        delays_.push_back(d);
        duration_ += d;
    }
}

const Image& AnimatedImage::frameAt(double seconds) const {
    static const Image none;
    if (frames_.empty()) return none;
    // With delays 0.1 and 0.2, 0.35 s wraps to 0.05: the first frame.
    double t = std::isfinite(seconds) && seconds > 0 ? std::fmod(seconds, duration_) : 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        if (t < delays_[i]) return frames_[i];
        t -= delays_[i];
    }
    // Rounding can leave t at the last delay.
    return frames_.back();
}

}  // namespace platform

#pragma once
#include <cstddef>
#include <vector>

#include "platform/graphics/Image.h"

namespace platform {

// A picture that moves: its frames in order, each shown for its own delay in seconds, played in a
// loop. An animation without frames is the null animation.
class AnimatedImage {
public:
    AnimatedImage() = default;
    // Frames and delays pair up by position; a missing or non-positive delay counts as 0.1 s.
    AnimatedImage(std::vector<Image> frames, std::vector<double> delays);

    bool isNull() const { return frames_.empty(); }
    std::size_t frameCount() const { return frames_.size(); }
    const std::vector<Image>& frames() const { return frames_; }
    const std::vector<double>& delays() const { return delays_; }
    // The still picture: the first frame (the null picture for the null animation).
    Image firstFrame() const { return frames_.empty() ? Image() : frames_.front(); }
    // One pass through every frame, in seconds.
    double duration() const { return duration_; }
    // The frame on show `seconds` after the animation began (looping).
    const Image& frameAt(double seconds) const;

private:
    std::vector<Image> frames_;
    std::vector<double> delays_;
    double duration_ = 0;
};

}  // namespace platform

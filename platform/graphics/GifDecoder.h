#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/AnimatedImage.h"
#include "platform/graphics/Image.h"

namespace platform {

// Turns GIF bytes (giflib) into a still picture (the first frame) or an animation (every frame
// composed on the picture's canvas, with its delay). The bytes may come from anywhere, so a damaged,
// truncated or oversized file is an error text, never a crash: the canvas, every frame's rectangle
// and the frames taken together (frames × canvas pixels) must stay within the pixel budget, checked
// before the pixels of the next frame are taken. Only the part of a frame on the screen is decoded
// (its data up to its last pixel on the screen; a frame wholly off the screen is passed over); a
// frame whose data can't make the pixels it declares is refused before it is decoded, and so is one
// whose work, with the frames' before it, passes the allowance of the pixels the frames put on the
// screen (DecodeWork): a frame far larger than its screen costs nothing, and one far wider than its
// screen costs what its rows reaching past the screen cost, within that allowance.
class GifDecoder {
public:
    struct Options {
        // Frames × canvas pixels above this are refused (about 30 megapixels, 120 MB decoded).
        std::uint64_t maxPixels = 30'000'000;
        // Pixels per point of the pictures made.
        double scale = 1.0;
    };

    struct Result {
        AnimatedImage animation;  // the null animation on failure
        std::string error;        // empty on success
        bool ok() const { return !animation.isNull(); }
    };

    // True when the bytes start with a GIF signature ("GIF87a" or "GIF89a").
    static bool isGif(std::string_view bytes);
    // Every frame with its delay.
    static Result decodeAnimated(std::string_view bytes, const Options& options);
    static Result decodeAnimated(std::string_view bytes) { return decodeAnimated(bytes, Options{}); }
    // Only the first frame (the animation holds that one frame).
    static Result decodeStill(std::string_view bytes, const Options& options);
    static Result decodeStill(std::string_view bytes) { return decodeStill(bytes, Options{}); }
    // The application's resource "name.gif", animated; an error text when it is missing or damaged.
    static Result animatedResource(const std::string& name, const Options& options);
    static Result animatedResource(const std::string& name) { return animatedResource(name, Options{}); }
};

}  // namespace platform

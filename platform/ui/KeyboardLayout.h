#pragma once
// Where the on-screen keyboard's keys lie and how they look, in the points of a keyboard picture
// `width` wide and 216 high: the pictures are drawn from it, and the screen draws the return key of
// the input being edited over the picture's own.
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace platform::ui::keyboardlayout {

inline constexpr double kHeight = 216;
inline constexpr double kKeyHeight = 42, kRowGap = 12, kTop = 10, kKeyGap = 6, kSide = 3;
inline constexpr double kKeyRadius = 5;

inline Color backdrop() { return Color::rgb(210, 213, 219); }
inline Color letterKey() { return Color::white(); }
inline Color functionKey() { return Color::rgb(171, 178, 189); }
inline Color keyShadow() { return Color::rgb(137, 140, 145); }
inline Color keyInk() { return Color::black(); }
// The return key of an action (send, search, go, done): blue with white ink.
inline Color actionKey() { return Color::rgb(0, 122, 255); }

// The top of the letter keyboard's row (0 to 3).
inline double rowY(int row) { return kTop + row * (kKeyHeight + kRowGap); }
// The width of the bottom row's wide keys (the return key).
inline double wideKeyWidth(double width) { return (width - 2 * kSide - 4 * kKeyGap) * 0.22; }
// The letter keyboard's return key, at the right end of the bottom row.
inline Rect returnKey(double width) { return {width - kSide - wideKeyWidth(width), rowY(3), wideKeyWidth(width), kKeyHeight}; }

// The number pad's keys: four rows of three, 1 to 9, then the lower left key, 0 and delete.
inline constexpr double kPadGap = 6, kPadTop = 6;
inline Rect padKey(double width, int row, int column) {
    const double w = (width - 2 * kSide - 2 * kPadGap) / 3;
    const double h = (kHeight - kPadTop - 3 * kPadGap - kSide) / 4;
    return {kSide + column * (w + kPadGap), kPadTop + row * (h + kPadGap), w, h};
}

}  // namespace platform::ui::keyboardlayout

/*
 * Gives the picture builders one shared set of colours, so that changing a value here changes it
 * wherever the function is used. Components passed to rgb run from 0 to 255, unlike the 0 to 1
 * range of colours written as Color{...}.
 */
#pragma once
#include "platform/graphics/Color.h"

// The colours of the application's pictures: its green tint on white and light greys.
namespace imagegen::palette {

inline platform::Color tint() { return platform::Color::rgb(161, 199, 24); }
inline platform::Color tintDark() { return platform::Color::rgb(131, 166, 12); }
inline platform::Color tintLight() { return platform::Color::rgb(238, 245, 214); }
// Used for the sunburst over a tint background, so it has to stay distinguishable from tint.
inline platform::Color tintBright() { return platform::Color::rgb(175, 210, 44); }
inline platform::Color ink() { return platform::Color::rgb(51, 51, 51); }
inline platform::Color grey() { return platform::Color::rgb(150, 150, 150); }
inline platform::Color iconGrey() { return platform::Color::rgb(128, 128, 128); }
inline platform::Color line() { return platform::Color::rgb(221, 221, 221); }
inline platform::Color placeholder() { return platform::Color::rgb(236, 236, 236); }
inline platform::Color placeholderGlyph() { return platform::Color::rgb(204, 204, 204); }
inline platform::Color pageBackground() { return platform::Color::rgb(247, 245, 248); }
inline platform::Color orange() { return platform::Color::rgb(250, 150, 40); }

}  // namespace imagegen::palette

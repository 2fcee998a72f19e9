/*
 * Gives UI code its shared vocabulary: geometry, colour, font and image names brought into this
 * namespace, a row address for tables and collections, layout and text modes, and orientations. An
 * orientation's numeric value is also its bit position in a mask, so the enum, maskFor and the
 * OrientationMask constants must change together.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform::ui {

using platform::AffineTransform;
using platform::Color;
using platform::EdgeInsets;
using platform::Font;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

// A row (item) in a section of a table or collection view.
struct IndexPath {
    // Section is declared before row, so the defaulted comparison orders by section first: {0, 9}
    // comes before {1, 0}.
    int section = 0;
    int row = 0;
    int item() const { return row; }
    // Callers pass the row first but the braces fill section first: forRow(3, 1) gives section 1,
    // row 3.
    static IndexPath forRow(int row, int section) { return {section, row}; }
    static IndexPath forItem(int item, int section) { return {section, item}; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

// Sets of orientations, as bit masks of (1 << orientation).
namespace OrientationMask {
constexpr unsigned Portrait = 1u << 1;
constexpr unsigned PortraitUpsideDown = 1u << 2;
constexpr unsigned LandscapeRight = 1u << 3;
constexpr unsigned LandscapeLeft = 1u << 4;
constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;
constexpr unsigned AllButUpsideDown = Portrait | Landscape;
}  // namespace OrientationMask

// Unknown gives 1, a bit that no mask above holds, so testing it against All (30) yields zero.
inline unsigned maskFor(InterfaceOrientation o) { return 1u << static_cast<unsigned>(o); }

}  // namespace platform::ui

#pragma once
// Views a screen places over the ends of a text input (a magnifier over a search field's right end,
// an icon at its left), which the input's text and caret keep clear of.
#include "platform/graphics/Geometry.h"

namespace platform::ui {

class View;

class SideCovers {
public:
    // How far, in points from the input's left and right edges, the views drawn over its ends reach
    // within the band `top`–`bottom` of its bounds: the siblings that come after the input in its
    // superview (drawn over it), shown, and no wider over it than half its width (a view over most
    // of the input is no end accessory). Only `left` and `right` are set.
    static EdgeInsets of(const View& input, double top, double bottom);
};

}  // namespace platform::ui

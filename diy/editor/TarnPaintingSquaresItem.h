#pragma once
// One colour of the painting panel's strip, and whether it is the chosen one.
#include "platform/graphics/Color.h"

struct TarnPaintingSquaresItem {
    platform::Color squareColor;
    bool checking = false;

    bool isChecking() const { return checking; }
};

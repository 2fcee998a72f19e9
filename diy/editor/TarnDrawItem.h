#pragma once
// One stroke of the painting layer: its width in points, its colour, its points joined by straight
// lines, and whether it erases.
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

struct TarnDrawItem {
    double lineNewWidth = 1;
    platform::Color lineNewColor = platform::Color::clear();
    platform::BezierPath path;
    bool erasering = false;

    bool isErasering() const { return erasering; }
};

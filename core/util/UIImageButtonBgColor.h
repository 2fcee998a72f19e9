#pragma once
// Pictures made from a colour, and a picture drawn once ahead of its first showing.
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// A picture of the main screen's size filled with the colour (button backgrounds).
platform::Image buttonImageFromColor(const platform::Color& color);
// A picture of `size` points at scale 1, not opaque, filled with the colour (bar backgrounds). An
// empty size gives the null picture.
platform::Image imageWithColor(const platform::Color& color, platform::Size size);
// An opaque copy of the picture at scale 1, drawn over the whole of its size (the page cells decode
// each page once this way before showing it). An opaque picture at scale 1 (a decoded JPEG, a PNG
// without alpha) is that already and comes back as it is, whatever its size. The null picture
// stays null.
platform::Image preRenderedImage(const platform::Image& image);

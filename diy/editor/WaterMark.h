#pragma once
// Stamps a mark into a picture's bottom-right corner.
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// The background at its size in points, at the main screen's scale and not opaque, with the mark
// drawn at its own size so that `waterImagePosition` is the margin between the mark and the
// background's right and bottom edges. The null picture for an empty background.
platform::Image imageWaterMarkWithBgImage(const platform::Image& bgImage, const platform::Image& waterImage,
                                          platform::Point waterImagePosition);

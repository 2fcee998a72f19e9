#pragma once
#include "platform/graphics/Geometry.h"

namespace platform {
class GraphicsContext;
}

// The launch screen's art, drawn into any area so that the strips, the built-in pictures and the
// full-screen placeholders of every screen size agree.
namespace imagegen::launchart {

// The white bottom strip with the application's mark, name and tagline.
void bottomStrip(platform::GraphicsContext& ctx, const platform::Rect& area);
// The built-in picture above the strip: a green comic burst with a speech bubble.
void builtInPicture(platform::GraphicsContext& ctx, const platform::Rect& area);

}  // namespace imagegen::launchart

#pragma once
#include <string>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform {
class GraphicsContext;
}

// Shapes the pictures share, drawn in points on the project's graphics context.
namespace imagegen::drawing {

// A five-pointed star, one point straight up, inside a circle of `outer` radius.
platform::BezierPath star(platform::Point centre, double outer, double inner);

// Text centred in the box, both ways (lines wrap at the box's width).
void centredText(platform::GraphicsContext& ctx, const std::string& text, const platform::Font& font,
                 const platform::Color& color, const platform::Rect& box, double lineSpacing = 0);

// The size the text takes on one line (or wrapped at `width` when it is above 0).
platform::Size textSize(const std::string& text, const platform::Font& font, double width = 0,
                        double lineSpacing = 0);

// A comic speech bubble: an oval body with a tail ending at `tip`.
void speechBubble(platform::GraphicsContext& ctx, const platform::Rect& body, platform::Point tip,
                  const platform::Color& color);

// Alternating rays from `centre` filling `area`, the comic-book burst behind the launch picture.
void sunburst(platform::GraphicsContext& ctx, const platform::Rect& area, platform::Point centre, int rays,
              const platform::Color& color);

// The application's mark: a green rounded square with a white speech bubble holding a book.
void brandMark(platform::GraphicsContext& ctx, const platform::Rect& square);

}  // namespace imagegen::drawing

#pragma once
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/UITypes.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

// Text as the views draw it: the view layer's alignment, line breaks and attributed runs turned into
// a Pango text style, and the two placements the views use.
class TextDrawing {
public:
    static platform::TextStyle::Alignment alignment(TextAlignment alignment);
    // Wrapping or truncation by the line break mode.
    static void applyLineBreak(LineBreakMode mode, platform::TextStyle& style);

    // Text centred vertically in the rectangle, as labels and text fields show it; a one-line text
    // that should shrink to fit is drawn in a smaller font (down to the minimum scale) when too wide.
    static void drawCentred(platform::GraphicsContext& context, const std::string& text, Font font,
                            const Color& color, const Rect& rect, platform::TextStyle style,
                            bool shrinkToFit = false, double minimumScale = 0);
    // Text from the top-left corner of the rectangle down, wrapped at word boundaries, in the style
    // `fromTopStyle` gives.
    static void drawFromTop(platform::GraphicsContext& context, const std::string& text, const Font& font,
                            const Color& color, const Rect& rect, TextAlignment alignment);
    static platform::TextStyle fromTopStyle(TextAlignment alignment);
};

}  // namespace platform::ui

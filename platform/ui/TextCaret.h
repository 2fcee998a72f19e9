#pragma once
// The insertion point of a text being edited, as every text input draws it: a bar two points wide
// and a line high in the input's tint colour, steady (it shows whenever the input is the first
// responder). Typing always inserts at the end of the text, so the caret stands after its last
// character: on the last line of a wrapped text, at the start of a new line after a line break, and
// at the line's start by its alignment while the text is empty.
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/UITypes.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

class TextCaret {
public:
    static constexpr double kWidth = 2;

    // The caret's rectangle at the end of `text` laid out from the top of `box` down within its
    // width in the style (wrapped as the style says), with the same lines as the text is drawn.
    static Rect afterText(const std::string& text, const Font& font, const Rect& box, const platform::TextStyle& style);
    // Draws the caret in `rect`, kept inside `within` horizontally.
    static void draw(platform::GraphicsContext& context, Rect rect, const Rect& within, const Color& tint);
};

}  // namespace platform::ui

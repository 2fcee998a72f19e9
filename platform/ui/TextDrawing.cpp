/*
 * Turns the view layer's text settings into Pango styles and draws text either centred vertically
 * or from the top down. Both drawing methods first measure the text in the style they then draw
 * with, and pass on a height no smaller than the measured one. Empty text and clear colours are
 * skipped before any measuring.
 */
#include "platform/ui/TextDrawing.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/AttributedString.h"

namespace platform::ui {
platform::TextStyle::Alignment TextDrawing::alignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return platform::TextStyle::Alignment::Center;
        case TextAlignment::Right: return platform::TextStyle::Alignment::Right;
        case TextAlignment::Justified: return platform::TextStyle::Alignment::Justified;
        default: return platform::TextStyle::Alignment::Left;
    }
}

void TextDrawing::applyLineBreak(LineBreakMode mode, platform::TextStyle& style) {
    using platform::TextStyle;
    switch (mode) {
        case LineBreakMode::WordWrapping: style.wrap = TextStyle::Wrap::Word; break;
        case LineBreakMode::CharWrapping: style.wrap = TextStyle::Wrap::Char; break;
        // Clipping leaves the style as the caller passed it. The truncating modes likewise leave
        // its wrap setting alone.
        case LineBreakMode::Clipping: break;
        case LineBreakMode::TruncatingHead: style.truncation = TextStyle::Truncation::Head; break;
        case LineBreakMode::TruncatingMiddle: style.truncation = TextStyle::Truncation::Middle; break;
        case LineBreakMode::TruncatingTail: style.truncation = TextStyle::Truncation::Tail; break;
    }
}

void TextDrawing::drawCentred(platform::GraphicsContext& ctx, const std::string& text, Font font, const Color& color,
                              const Rect& r, platform::TextStyle style, bool shrinkToFit, double minimumScale) {
    if (text.empty() || color.isClear()) return;
    Size box{r.width(), r.height()};
    if (shrinkToFit && style.numberOfLines == 1) {
        // This measures the width the text would like, before the box limits it.
        Size wide = platform::PangoText::measure(text, font, {0, 0}, style);
        if (wide.width > box.width && wide.width > 0) {
            // Text 200 wide in a 150 box gives 0.75, so a 20-point font becomes 15. A minimum
            // scale of 0.8 would stop at 16, leaving the text still too wide. Without a minimum
            // the floor is 0.1.
            double factor = std::max(minimumScale > 0 ? minimumScale : 0.1, box.width / wide.width);
            font = font.withSize(font.size * factor);
        }
    }
    Size used = platform::PangoText::measure(text, font, box, style);
    // Text taller than the rectangle sticks out equally above and below: 30 points of text in a
    // 20-point rectangle start 5 points above it.
    double y = r.y() + (r.height() - used.height) / 2;
    ctx.drawText(text, font, color, {r.x(), y, r.width(), std::max(r.height(), used.height)}, style);
}

platform::TextStyle TextDrawing::fromTopStyle(TextAlignment alignment) {
    platform::TextStyle style;
    style.alignment = TextDrawing::alignment(alignment);
    style.numberOfLines = 0;
    style.wrap = platform::TextStyle::Wrap::Word;
    return style;
}

void TextDrawing::drawFromTop(platform::GraphicsContext& ctx, const std::string& text, const Font& font,
                              const Color& color, const Rect& r, TextAlignment alignment) {
    if (text.empty() || color.isClear() || r.width() <= 0) return;
    const platform::TextStyle style = fromTopStyle(alignment);
    // Only the width limits this measurement, so long text can run on below the rectangle.
    Size used = platform::PangoText::measure(text, font, {r.width(), 0}, style);
    ctx.drawText(text, font, color, {r.x(), r.y(), r.width(), std::max(r.height(), used.height)}, style);
}

}  // namespace platform::ui

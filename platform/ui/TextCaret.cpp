/*
 * Finds the caret's place by laying the text out again and taking the end of its last line, then
 * fills a bar there.
 */
#include "platform/ui/TextCaret.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"

namespace platform::ui {

Rect TextCaret::afterText(const std::string& text, const Font& font, const Rect& box, const platform::TextStyle& style) {
    // An empty text has no line: a space's line gives the height and, by the alignment, the start.
    const platform::TextFrame frame = PangoText::frame(text.empty() ? std::string(" ") : text, font, box.width(), style);
    if (frame.lines().empty()) return {box.x(), box.y(), kWidth, font.size * 1.2};
    const auto& first = frame.lines().front();
    const auto& last = frame.lines().back();
    // Heights count from the first line's top: with baselines at 12 and 30 and ascents of 12, the
    // caret starts 18 points below the box's top.
    const double top = first.origin.y - first.ascent;
    double x = last.origin.x + last.width;
    if (text.empty()) {
        using Alignment = platform::TextStyle::Alignment;
        x = style.alignment == Alignment::Center  ? last.origin.x + last.width / 2
            : style.alignment == Alignment::Right ? x
                                                  : last.origin.x;
    }
    return {box.x() + x, box.y() + last.origin.y - last.ascent - top, kWidth, last.height()};
}

void TextCaret::draw(platform::GraphicsContext& ctx, Rect rect, const Rect& within, const Color& tint) {
    // The left limit is applied last, so it wins when `within` is narrower than the caret.
    rect.origin.x = std::max(within.minX(), std::min(rect.x(), within.maxX() - rect.width()));
    ctx.fillRect(rect, tint);
}

}  // namespace platform::ui

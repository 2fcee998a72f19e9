#include "platform/ui/TextDrawing.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/AttributedString.h"

namespace platform::ui {
namespace {

// The UTF-8 byte offset of a position counted in UTF-16 units.
std::size_t byteOffset(const std::string& text, std::size_t utf16) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < utf16) {
        auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        units += length == 4 ? 2 : 1;
        i = std::min(text.size(), i + length);
    }
    return i;
}

}  // namespace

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
        case LineBreakMode::Clipping: break;
        case LineBreakMode::TruncatingHead: style.truncation = TextStyle::Truncation::Head; break;
        case LineBreakMode::TruncatingMiddle: style.truncation = TextStyle::Truncation::Middle; break;
        case LineBreakMode::TruncatingTail: style.truncation = TextStyle::Truncation::Tail; break;
    }
}

void TextDrawing::addRuns(const AttributedString& attributed, platform::TextStyle& style) {
    const std::string& text = attributed.string();
    for (const auto& run : attributed.runs()) {
        platform::TextRun r;
        r.start = byteOffset(text, run.range.location);
        r.length = byteOffset(text, run.range.location + run.range.length) - r.start;
        r.font = run.attributes.font;
        r.color = run.attributes.foregroundColor;
        if (r.length > 0 && (r.font || r.color)) style.runs.push_back(r);
    }
}

void TextDrawing::drawCentred(platform::GraphicsContext& ctx, const std::string& text, Font font, const Color& color,
                              const Rect& r, platform::TextStyle style, bool shrinkToFit, double minimumScale) {
    if (text.empty() || color.isClear()) return;
    Size box{r.width(), r.height()};
    if (shrinkToFit && style.numberOfLines == 1) {
        Size wide = platform::PangoText::measure(text, font, {0, 0}, style);
        if (wide.width > box.width && wide.width > 0) {
            double factor = std::max(minimumScale > 0 ? minimumScale : 0.1, box.width / wide.width);
            font = font.withSize(font.size * factor);
        }
    }
    Size used = platform::PangoText::measure(text, font, box, style);
    double y = r.y() + (r.height() - used.height) / 2;
    ctx.drawText(text, font, color, {r.x(), y, r.width(), std::max(r.height(), used.height)}, style);
}

void TextDrawing::drawFromTop(platform::GraphicsContext& ctx, const std::string& text, const Font& font,
                              const Color& color, const Rect& r, TextAlignment alignment) {
    if (text.empty() || color.isClear() || r.width() <= 0) return;
    platform::TextStyle style;
    style.alignment = TextDrawing::alignment(alignment);
    style.numberOfLines = 0;
    style.wrap = platform::TextStyle::Wrap::Word;
    Size used = platform::PangoText::measure(text, font, {r.width(), 0}, style);
    ctx.drawText(text, font, color, {r.x(), r.y(), r.width(), std::max(r.height(), used.height)}, style);
}

}  // namespace platform::ui

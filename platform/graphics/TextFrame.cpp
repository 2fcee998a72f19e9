/*
 * Answers height and caret questions from lines that are already laid out, and draws those lines
 * one at a time through a graphics context. Lines and clusters count UTF-16 units while style runs
 * and substr count bytes, so drawing converts each line's range first.
 */
#include "platform/graphics/TextFrame.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform {

TextFrame::TextFrame(std::string text, Font font, TextStyle style, double width, std::vector<Line> lines)
    : text_(std::move(text)), font_(std::move(font)), style_(std::move(style)), width_(width), lines_(std::move(lines)) {}

double TextFrame::height() const {
    if (lines_.empty()) return 0;
    const Line& first = lines_.front();
    const Line& last = lines_.back();
    return (last.origin.y + last.descent) - (first.origin.y - first.ascent);
}

std::size_t TextFrame::stringIndexForPosition(std::size_t line, double x) const {
    if (line >= lines_.size()) return utf16Length(text_);
    const Line& l = lines_[line];
    // Relies on clusters running left to right. One at x 10 with width 8 splits at 14: 13 gives
    // its start, while 14 passes on to the next cluster or the line's end.
    for (const Cluster& c : l.clusters)
        if (x < c.x + c.width / 2) return c.location;
    return l.location + l.length;
}

void TextFrame::draw(GraphicsContext& context, const Rect& bounds, const Color& color) const {
    if (lines_.empty()) return;
    const double top = lines_.front().origin.y - lines_.front().ascent;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        const double lineTop = l.origin.y - l.ascent - top;
        // The first line is exempt, so a box that is too low still shows one; the 0.01 absorbs
        // rounding in the sums.
        if (i > 0 && lineTop + l.height() > bounds.height() + 0.01) break;
        // Each line is drawn on its own, with the runs that fall on it, so that it shows exactly
        // the characters of its range.
        const std::size_t start = utf8OffsetOfUtf16(text_, l.location);
        const std::size_t end = utf8OffsetOfUtf16(text_, l.location + l.length);
        // An empty line draws nothing, but the lines below it keep their places.
        if (end <= start) continue;
        TextStyle lineStyle;
        lineStyle.wrap = TextStyle::Wrap::None;
        for (const TextRun& run : style_.runs) {
            // Cuts the run to the line and counts it from the line's start: for a line of bytes 10
            // to 20, a run from 15 to 30 becomes start 5, length 5.
            const std::size_t runStart = std::max(run.start, start), runEnd = std::min(run.start + run.length, end);
            if (runEnd <= runStart) continue;
            TextRun shifted = run;
            shifted.start = runStart - start;
            shifted.length = runEnd - runStart;
            lineStyle.runs.push_back(shifted);
        }
        context.drawText(text_.substr(start, end - start), font_, color,
                         {bounds.x() + l.origin.x, bounds.y() + lineTop, 0, 0}, lineStyle);
    }
}

}  // namespace platform

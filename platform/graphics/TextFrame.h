#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextStyle.h"

namespace platform {

class GraphicsContext;

// A text laid out in lines within a width, from the top down: what a view that draws, measures and
// hit-tests its own text works with. Made by a measurer (`TextMeasurer::shared().layoutFrame(…)`):
// the application's real font metrics, or the fixed advances that tests use. Positions in the text
// count UTF-16 units, the unit of the platform's string ranges; a character made of a surrogate
// pair, or with combining marks, is one cluster that no position falls inside.
class TextFrame {
public:
    // One character with its marks, `x` and `width` along its line from the line's origin.
    struct Cluster {
        std::size_t location = 0, length = 0;
        double x = 0, width = 0;
    };
    struct Line {
        Point origin;  // the start of the baseline, from the frame's top-left corner (y down)
        double width = 0;  // typographic width
        double ascent = 0, descent = 0;
        std::size_t location = 0, length = 0;  // the line's characters (a line break it ends is not one)
        std::vector<Cluster> clusters;         // in order along the line
        double height() const { return ascent + descent; }
    };

    TextFrame() = default;
    TextFrame(std::string text, Font font, TextStyle style, double width, std::vector<Line> lines);

    const std::string& text() const { return text_; }
    const Font& font() const { return font_; }
    // The width the text was laid out within (0: unbounded).
    double width() const { return width_; }
    // From the top of the first line to the bottom of the last (line spacing between lines): the
    // height drawing uses; 0 without lines.
    double height() const;
    const std::vector<Line>& lines() const { return lines_; }

    // The caret position nearest `x` (from the line's origin) on the line: the start of the cluster
    // under x when x lies on its left half, its end on the right half; the line's start left of it
    // and its end right of it. The text's length for a line that does not exist.
    std::size_t stringIndexForPosition(std::size_t line, double x) const;

    // Draws the lines that fit in `bounds` (at least the first), the first line's top at the top of
    // `bounds`, in the style's colour runs over `color`.
    void draw(GraphicsContext& context, const Rect& bounds, const Color& color = Color::black()) const;

private:
    std::string text_;
    Font font_;
    TextStyle style_;
    double width_ = 0;
    std::vector<Line> lines_;
};

}  // namespace platform

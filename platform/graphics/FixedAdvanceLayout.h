#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"

namespace platform {

class TextFrame;
struct TextStyle;

// Text broken into lines with the default measurer's fixed advances: a character of a wide script
// (CJK, emoji) one em wide, any other half an em, combining marks, variation selectors and what a
// joiner attaches nothing. Words wrap at spaces; a wide character may start a line anywhere. A space
// that meets the end of a line stays on it with no width; a line break ends a line and belongs to
// none. Positions count UTF-16 units, and a cluster (a character with its marks) is never split.
class FixedAdvanceLayout {
public:
    struct Cluster {
        std::size_t location = 0, length = 0;  // UTF-16 units
        double width = 0;
    };
    struct Line {
        std::size_t location = 0, length = 0;  // UTF-16 units
        std::vector<Cluster> clusters;
        double width = 0;
    };

    // The lines of `text` within `maxWidth` (infinity: unbounded); an empty text has one empty line.
    static std::vector<Line> lines(const std::u32string& text, const Font& font, double maxWidth);
    // The frame of these lines: each `font.lineHeight()` high (ascent one em), the style's line
    // spacing between them; the runs' fonts do not change the advances.
    static TextFrame frame(const std::string& text, const Font& font, double width, const TextStyle& style);

    static bool isWide(char32_t c);
    // True for a character drawn onto the one before it.
    static bool attachesToPrevious(char32_t c);
};

}  // namespace platform

#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

// A stretch of a text with a font or colour of its own; `start` and `length` count UTF-8 bytes.
struct TextRun {
    std::size_t start = 0;
    std::size_t length = 0;
    std::optional<Font> font;
    std::optional<Color> color;
};

// How a block of text is laid out in its box: alignment, wrapping, truncation of what does not fit,
// extra space between lines, a limit on the lines (0: as many as the box allows), and runs of other
// fonts and colours.
struct TextStyle {
    enum class Alignment { Left, Center, Right, Justified };
    enum class Wrap { Word, Char, None };
    enum class Truncation { None, Head, Middle, Tail };

    Alignment alignment = Alignment::Left;
    Wrap wrap = Wrap::Word;
    Truncation truncation = Truncation::None;
    double lineSpacing = 0;
    int numberOfLines = 0;
    std::vector<TextRun> runs;
};

}  // namespace platform

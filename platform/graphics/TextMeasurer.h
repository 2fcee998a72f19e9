#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform {

class TextFrame;
struct TextStyle;

// How text is measured for layout: labels size themselves to their text, screens ask for the size a
// text needs within a box. The default measurer is a simple estimate (each character of a wide
// script one em wide, other characters half an em, lines of 1.2 em, words wrapped at the box's
// width); a measurer with real font metrics replaces it through `setShared`.
class TextMeasurer {
public:
    struct Options {
        double lineSpacing = 0;    // extra space between lines
        int numberOfLines = 0;     // 0: as many as the box allows
    };

    virtual ~TextMeasurer() = default;
    // The size of `text` laid out within `box` (a side of 0 or less means unbounded).
    virtual Size measure(const std::string& text, const Font& font, Size box, const Options& options) const = 0;
    // The text laid out in lines within `width` (0 or less: unbounded) in the style's line spacing and
    // runs, with this measurer's metrics; the default lays it out with the fixed advances of
    // `SimpleTextMeasurer`.
    virtual TextFrame layoutFrame(const std::string& text, const Font& font, double width,
                                  const TextStyle& style) const;

    static const TextMeasurer& shared();
    // Installs another measurer; an empty pointer puts back the default.
    static void setShared(std::shared_ptr<const TextMeasurer> measurer);
};

// The default estimate described above.
class SimpleTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, const Font& font, Size box, const Options& options) const override;
    // The width of one character (a Unicode code point) in the font.
    static double advance(char32_t ch, const Font& font);
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
// The length of a text in UTF-16 code units, the unit of the platform's string ranges.
std::size_t utf16Length(const std::string& text);
// The UTF-8 byte offset of a position counted in UTF-16 units (a position inside a character's
// surrogate pair moves past the character; past the end: the text's size).
std::size_t utf8OffsetOfUtf16(const std::string& text, std::size_t utf16);

}  // namespace platform

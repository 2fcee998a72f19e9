/*
 * Keeps the application's shared measurer behind a mutex, starting with an estimate from fixed
 * advances, and converts text between UTF-8, code points and UTF-16 positions. The estimate
 * decodes the text, has it broken into lines, limits their number and takes the widest of those
 * left.
 */
#include "platform/graphics/TextMeasurer.h"

#include "platform/graphics/FixedAdvanceLayout.h"
#include "platform/graphics/TextFrame.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& measurerMutex() {
    static std::mutex m;
    return m;
}

// Made on first use, so it is ready even for callers that run during static initialisation. Hold
// measurerMutex() while touching the pointer.
std::shared_ptr<const TextMeasurer>& installed() {
    static std::shared_ptr<const TextMeasurer> current = std::make_shared<SimpleTextMeasurer>();
    return current;
}

}  // namespace

const TextMeasurer& TextMeasurer::shared() {
    std::lock_guard<std::mutex> lock(measurerMutex());
    // The lock covers the lookup alone, and the reference shares no ownership: a measurer must
    // stay alive for as long as callers use it, also across setShared.
    return *installed();
}

void TextMeasurer::setShared(std::shared_ptr<const TextMeasurer> measurer) {
    std::lock_guard<std::mutex> lock(measurerMutex());
    installed() = measurer ? std::move(measurer) : std::make_shared<SimpleTextMeasurer>();
}

TextFrame TextMeasurer::layoutFrame(const std::string& text, const Font& font, double width,
                                   const TextStyle& style) const {
    return FixedAdvanceLayout::frame(text, font, width, style);
}

double SimpleTextMeasurer::advance(char32_t ch, const Font& font) {
    // A mark that joins the character before it adds no width. At size 20, a bold wide character
    // takes 21 and a bold narrow one 10.5.
    if (FixedAdvanceLayout::attachesToPrevious(ch)) return 0;
    double em = font.size * (font.isBold() ? 1.05 : 1.0);
    return FixedAdvanceLayout::isWide(ch) ? em : em * 0.5;
}

Size SimpleTextMeasurer::measure(const std::string& text, const Font& font, Size box, const Options& options) const {
    std::u32string chars = decodeUtf8(text);
    if (chars.empty()) return {0, 0};
    double maxWidth = box.width > 0 ? box.width : INFINITY;
    std::vector<FixedAdvanceLayout::Line> lines = FixedAdvanceLayout::lines(chars, font, maxWidth);
    std::size_t count = lines.size();
    if (options.numberOfLines > 0) count = std::min<std::size_t>(count, options.numberOfLines);
    double lineHeight = font.lineHeight();
    if (box.height > 0) {
        // n lines have n - 1 gaps, so one extra spacing is added to the box before dividing. With
        // lines of 24, spacing 6 and a box of 80, 86 / 30 gives 2 lines. At least one line is
        // counted, however low the box.
        auto fit = static_cast<std::size_t>(std::max(1.0, std::floor((box.height + options.lineSpacing) /
                                                                       (lineHeight + options.lineSpacing))));
        count = std::min(count, fit);
    }
    double width = 0;
    for (std::size_t i = 0; i < count; ++i) width = std::max(width, lines[i].width);
    double height = count * lineHeight + (count > 1 ? (count - 1) * options.lineSpacing : 0);
    // The width is capped before rounding up, so a box 100.5 wide can be answered with 101.
    return {std::ceil(std::min(width, maxWidth)), std::ceil(height)};
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The negative case is tested first, so it never enters the sum. A character cut off by
        // the end of the text gives one U+FFFD for each of its bytes.
        if (extra < 0 || i + extra >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) { ok = false; break; }
            // Each following byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 gives 233,
            // "é".
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so an intact character right after a broken one is
            // still read.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+4E2D takes this branch and becomes E4 B8 AD: four bits, then six and six.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::size_t utf16Length(const std::string& text) {
    std::size_t n = 0;
    for (char32_t c : decodeUtf8(text)) n += c >= 0x10000 ? 2 : 1;
    return n;
}

std::size_t utf8OffsetOfUtf16(const std::string& text, std::size_t utf16) {
    std::size_t units = 0, i = 0;
    while (i < text.size() && units < utf16) {
        auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // Four-byte characters lie above U+FFFF and take a surrogate pair. In "a😀b", position 2
        // falls inside the pair, and the answer is 5, the offset of "b".
        units += length == 4 ? 2 : 1;
        // Keeps a character cut short at the end from carrying the offset past the text.
        i = std::min(text.size(), i + static_cast<std::size_t>(length));
    }
    return i;
}

}  // namespace platform

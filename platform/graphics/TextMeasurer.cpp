#include "platform/graphics/TextMeasurer.h"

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

std::shared_ptr<const TextMeasurer>& installed() {
    static std::shared_ptr<const TextMeasurer> current = std::make_shared<SimpleTextMeasurer>();
    return current;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

const TextMeasurer& TextMeasurer::shared() {
    std::lock_guard<std::mutex> lock(measurerMutex());
    return *installed();
}

void TextMeasurer::setShared(std::shared_ptr<const TextMeasurer> measurer) {
    std::lock_guard<std::mutex> lock(measurerMutex());
    installed() = measurer ? std::move(measurer) : std::make_shared<SimpleTextMeasurer>();
}

double SimpleTextMeasurer::advance(char32_t ch, const Font& font) {
    double em = font.size * (font.isBold() ? 1.05 : 1.0);
    return isWide(ch) ? em : em * 0.5;
}

Size SimpleTextMeasurer::measure(const std::string& text, const Font& font, Size box, const Options& options) const {
    std::u32string chars = decodeUtf8(text);
    if (chars.empty()) return {0, 0};
    double maxWidth = box.width > 0 ? box.width : INFINITY;
    std::vector<double> lines;
    double line = 0;
    double lastBreak = -1;  // width of the line up to the last space, for word wrapping
    for (char32_t c : chars) {
        if (c == U'\n') {
            lines.push_back(line);
            line = 0;
            lastBreak = -1;
            continue;
        }
        double w = advance(c, font);
        if (line + w > maxWidth && line > 0) {
            if (c != U' ' && lastBreak > 0 && !isWide(c)) {
                lines.push_back(lastBreak);
                line = line - lastBreak;
            } else {
                lines.push_back(line);
                line = 0;
            }
            lastBreak = -1;
            if (c == U' ') continue;
        }
        line += w;
        if (c == U' ' || isWide(c)) lastBreak = line;
    }
    lines.push_back(line);
    std::size_t count = lines.size();
    if (options.numberOfLines > 0) count = std::min<std::size_t>(count, options.numberOfLines);
    double lineHeight = font.lineHeight();
    if (box.height > 0) {
        auto fit = static_cast<std::size_t>(std::max(1.0, std::floor((box.height + options.lineSpacing) /
                                                                       (lineHeight + options.lineSpacing))));
        count = std::min(count, fit);
    }
    double width = 0;
    for (std::size_t i = 0; i < count; ++i) width = std::max(width, lines[i]);
    double height = count * lineHeight + (count > 1 ? (count - 1) * options.lineSpacing : 0);
    return {std::ceil(std::min(width, maxWidth)), std::ceil(height)};
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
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
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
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

}  // namespace platform

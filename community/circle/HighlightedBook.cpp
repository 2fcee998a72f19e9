#include "community/circle/HighlightedBook.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"

namespace {

constexpr char32_t kOpen = U'\u300A';   // 《
constexpr char32_t kClose = U'\u300B';  // 》

// The characters a pattern's "." does not match.
bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028' ||
           c == U'\u2029';
}

std::size_t utf16Units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

std::vector<HighlightedBook> HighlightedBook::findInContent(const std::string& content, std::size_t* steps) {
    const std::u32string text = platform::decodeUtf8(content);
    // UTF-16 offset of every code point, and one past the end.
    std::vector<std::size_t> offsets(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i) offsets[i + 1] = offsets[i] + utf16Units(text[i]);

    std::vector<HighlightedBook> books;
    std::size_t examined = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        ++examined;
        if (text[i] != kOpen) {
            ++i;
            continue;
        }
        // At least one character of the name, then the first closing bracket on the same line.
        std::size_t j = i + 1;
        bool found = false;
        if (j < text.size() && !isLineBreak(text[j])) {
            for (++j; j < text.size() && !isLineBreak(text[j]); ++j) {
                ++examined;
                if (text[j] == kClose) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            // No closing bracket from i + 2 to the line's end (j): every later opening bracket
            // of the line would find none either. Go on at the line break (or the end).
            i = std::max(j, i + 1);
            continue;
        }
        HighlightedBook book;
        book.location = offsets[i];
        book.length = offsets[j + 1] - offsets[i];
        book.name = platform::encodeUtf8(text.substr(i + 1, j - i - 1));
        books.push_back(std::move(book));
        i = j + 1;
    }
    if (steps) *steps = examined;
    return books;
}

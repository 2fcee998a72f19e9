#pragma once
// A comic title that a writer put between 《 and 》 in a post or reply: its name without the
// brackets and where the whole match, brackets included, lies in the text (UTF-16 units, the unit
// of the platform's string ranges, so that emoji and CJK before a title never shift it).
#include <cstddef>
#include <string>
#include <vector>

struct HighlightedBook {
    std::string name;
    std::size_t location = 0;  // UTF-16 units
    std::size_t length = 0;    // UTF-16 units

    bool contains(std::size_t index) const { return location <= index && index < location + length; }

    // The titles of `content` as the pattern "(《.+?》)" finds them: an opening 《, one or more
    // characters other than a line break (as few as possible), then the first 》 after them; the
    // search goes on after each match. Content that is not valid UTF-8 is read as U+FFFD per byte.
    // Linear in the content: an opening bracket without its closing one on its line means none of
    // that line's later opening brackets has one either, so the search goes on after the line.
    // `steps`, when given, receives the number of characters examined.
    static std::vector<HighlightedBook> findInContent(const std::string& content, std::size_t* steps = nullptr);
};

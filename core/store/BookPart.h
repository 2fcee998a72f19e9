#pragma once
// A chapter of a station book.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class BookPart {
public:
    float partsize = 0;                                  // megabytes
    std::optional<std::string> part_id = std::string();  // decimal text
    long long partnumber = 0;
    long long totalpage = 0;
    std::optional<std::string> partName = std::string();
    std::optional<std::string> partUrl;
    std::optional<std::string> partVersion;  // set by callers
    long long finishedPage = 0;              // set by the download table
    // Set by the reading: `totalpage` is a 1 standing in for a count not known (no page list at
    // hand, or a chapter far from the one read), so that the chapter takes one page's place. No
    // screen shows it as the chapter's count. Never stored.
    bool totalpageStandsIn = false;

    // A chapter from one entry of a chapter list (or a stored last read chapter). An absent or
    // empty dictionary gives a chapter whose texts are absent and whose numbers are 0.
    static BookPart initWithDictionay(const nlohmann::json* dictionary);
    static BookPart initWithDictionay(const nlohmann::json& dictionary);
    // One chapter per element, in order; empty when the argument is not an array.
    static std::vector<BookPart> bookPartArrayWithArray(const nlohmann::json& array);

    // The page a position of this chapter can name: at least page 1 and, once the chapter's count
    // is known (not a stand-in), at most its last page. A position kept from before the count
    // changed (a page list shorter than the chapter list said, a chapter that became shorter) lies
    // within the chapter again; a count not known yet leaves the page as it is above 1.
    long long pageWithinChapter(long long page) const;

    // Chapters are equal when their ids are.
    bool isEqual(const BookPart& other) const { return part_id == other.part_id; }
    bool operator==(const BookPart& other) const { return isEqual(other); }
};

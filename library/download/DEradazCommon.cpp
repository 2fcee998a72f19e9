/*
 * Joins book, chapter and page ids with underscores, a page's id extending its chapter's, and
 * orders pages by number, not text.
 */
#include "library/download/DEradazCommon.h"

#include <algorithm>
#include <charconv>

namespace {

// The numeric value of a page id; 0 when it does not start with a number.
long long pageNumberOf(const std::string& pageID) {
    long long value = 0;
    // Parsing stops at the first non-digit, so "12a" gives 12; with no leading number, or one too
    // large, the initial 0 stays.
    std::from_chars(pageID.data(), pageID.data() + pageID.size(), value);
    return value;
}

}  // namespace

std::string DEradazCommon::downloadIDByBookID(long long bookID, long long partID, const std::string& pageID) {
    // Book 7, chapter 12, page "3" give "7_12_3".
    return partFullIDByBookID(bookID, partID) + "_" + pageID;
}

std::string DEradazCommon::partFullIDByBookID(long long bookID, long long partID) {
    return std::to_string(bookID) + "_" + std::to_string(partID);
}

void DEradazCommon::sortPages(std::vector<DPageModel>& pages) { sortPages(pages, true); }

void DEradazCommon::sortPages(std::vector<DPageModel>& pages, bool isAsc) {
    // Stable, so pages with equal numbers keep their incoming order in both directions.
    std::stable_sort(pages.begin(), pages.end(), [isAsc](const DPageModel& a, const DPageModel& b) {
        const long long x = pageNumberOf(a.pageID);
        const long long y = pageNumberOf(b.pageID);
        // Both comparisons are strict, as the sort requires: equal pages must not precede each
        // other.
        return isAsc ? x < y : x > y;
    });
}

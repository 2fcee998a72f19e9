/*
 * Turns integers into text and orders dotted version strings. compareVersionString cuts both texts
 * at the dots, pads the shorter list with "0" parts, then lets compareNumeric decide pair by pair
 * until one pair differs.
 */
#include "core/util/CommonFunctions.h"

#include <vector>

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part.
std::vector<std::string> splitAtDots(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Texts compared character by character, except that runs of digits compare by numeric value.
int compareNumeric(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            // The skip stops at the last digit of a run, so "000" still keeps one "0" to compare.
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;  // leading zeros do not count
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            std::size_t li = ei - si, lj = ej - sj;
            // Without leading zeros the longer run is the larger number, so "10" beats "9" by
            // length alone. Runs are never converted to integers, so long ones cannot overflow.
            if (li != lj) return li < lj ? -1 : 1;
            int c = a.compare(si, li, b, sj, lj);
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Unsigned values keep the order the same whether or not char is signed.
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything compared so far was equal, so the text with characters left comes later: "1b"
    // follows "1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

std::string stringFromLong(long long value) { return std::to_string(value); }

ComparisonResult compareVersionString(const std::string& a, const std::string& b) {
    auto left = splitAtDots(a);
    auto right = splitAtDots(b);
    while (left.size() < right.size()) left.push_back("0");
    while (right.size() < left.size()) right.push_back("0");
    for (std::size_t k = 0; k < left.size(); ++k) {
        int c = compareNumeric(left[k], right[k]);
        if (c < 0) return ComparisonResult::Ascending;
        if (c > 0) return ComparisonResult::Descending;
    }
    return ComparisonResult::Same;
}

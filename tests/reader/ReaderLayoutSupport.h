#pragma once
// Helpers of the reader view tests: a chapter list of given page counts (oldest chapter first, as
// the readers' sections run) opened at one of its chapters, and a data source answering the
// chapters' counts as the reading screen does.
#include <memory>
#include <vector>

#include "tests/reader/ReaderStateSupport.h"

namespace readertest {

// Fills the reading state with chapters of these counts (section order) and the current chapter
// at `currentSection`.
inline void fillChapters(const std::vector<long long>& counts, long long currentSection) {
    auto& info = manager().bookInfo();
    info.bookPartList.clear();
    const long long n = static_cast<long long>(counts.size());
    for (long long p = 0; p < n; ++p) {
        const long long s = n - 1 - p;
        auto part = std::make_shared<BookPart>();
        part->part_id = std::to_string(5000 + s);
        part->totalpage = counts[static_cast<std::size_t>(s)];
        info.bookPartList.push_back(part);
    }
    info.currentBookId = kBookText;
    info.currentBookPart = n > 0 ? info.bookPartList[static_cast<std::size_t>(n - 1 - currentSection)] : nullptr;
}

// The chapters' counts in section order, as they stand now.
inline std::vector<long long> chapterCounts() {
    std::vector<long long> counts;
    const auto& list = manager().bookInfo().bookPartList;
    for (auto it = list.rbegin(); it != list.rend(); ++it) counts.push_back((*it)->totalpage);
    return counts;
}

}  // namespace readertest

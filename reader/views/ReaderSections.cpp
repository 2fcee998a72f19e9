/*
 * Holds the page counts of the reader's sections and their running sums, and prepares those counts
 * from the book's chapter list. `table_` remembers slots beyond the live sections, while `counts_`
 * is the live prefix of it. Each change writes both and then calls `rebuildFrom`, since
 * `pagesBefore` and `pathOfPlace` answer from the sums alone. `reduceFarChapters` stands apart: it
 * works on the shared book and returns counts for a caller to install.
 */
#include "reader/views/ReaderSections.h"

#include <algorithm>
#include <string>
#include <optional>

#include "reader/state/CurrentBookInfo.h"

void ReaderSections::setSectionCount(long long count) {
    if (count < 0) count = 0;
    if (static_cast<long long>(table_.size()) < count) table_.resize(static_cast<std::size_t>(count), 0);
    counts_.assign(table_.begin(), table_.begin() + count);
    sums_.assign(1, 0);
    rebuildFrom(0);
}

long long ReaderSections::count(long long section) const {
    if (section < 0 || section >= sectionCount()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// The table is written before the live counts because `setSectionCount` copies from it. Dropped
// sections on the way come back with their old counts: with table 5, 7, 9 and one live section,
// setting section 2 to 4 makes 5, 7, 4 live.
void ReaderSections::setCount(long long section, long long count) {
    if (section < 0) return;
    if (section >= static_cast<long long>(table_.size())) table_.resize(static_cast<std::size_t>(section) + 1, 0);
    table_[static_cast<std::size_t>(section)] = count;
    if (section >= sectionCount()) {
        setSectionCount(section + 1);
        return;
    }
    counts_[static_cast<std::size_t>(section)] = count;
    rebuildFrom(section);
}

// Table slots past the new counts stay as they were, for a later growth.
void ReaderSections::setCounts(const std::vector<long long>& counts) {
    if (table_.size() < counts.size()) table_.resize(counts.size(), 0);
    std::copy(counts.begin(), counts.end(), table_.begin());
    counts_ = counts;
    rebuildFrom(0);
}

// Only the live sections are turned round. Copying them back keeps `counts_` a prefix of the
// table.
void ReaderSections::reverse() {
    std::reverse(counts_.begin(), counts_.end());
    std::copy(counts_.begin(), counts_.end(), table_.begin());
    rebuildFrom(0);
}

// Sums up to `section` must already be right; only the later ones are redone.
void ReaderSections::rebuildFrom(long long section) {
    sums_.resize(counts_.size() + 1);
    sums_[0] = 0;
    for (std::size_t s = static_cast<std::size_t>(section); s < counts_.size(); ++s) sums_[s + 1] = sums_[s] + counts_[s];
}

long long ReaderSections::pagesBefore(long long section) const {
    if (section <= 0) return 0;
    if (section > sectionCount()) section = sectionCount();
    return sums_[static_cast<std::size_t>(section)];
}

ReaderSections::IndexPath ReaderSections::pathOfPlace(long long place) const {
    if (sectionCount() < 1 || place < 0) return {0, 0};
    if (place >= totalPages()) {
        for (long long s = sectionCount() - 1; s >= 0; --s)
            if (count(s) > 0) return {static_cast<int>(s), static_cast<int>(count(s) - 1)};
        return {0, 0};
    }
    // The first section whose pages reach beyond the place.
    auto it = std::upper_bound(sums_.begin() + 1, sums_.end(), place);
    // With counts 3, 0, 2 the sums are 0, 3, 3, 5, so place 3 lands on section 2, item 0. An empty
    // section has equal sums on both sides and is never chosen.
    const long long section = (it - sums_.begin()) - 1;
    return {static_cast<int>(section), static_cast<int>(place - pagesBefore(section))};
}

ReaderSections::IndexPath ReaderSections::previous(IndexPath path) const {
    if (path.row > 0) return {path.section, path.row - 1};
    if (path.section <= 0) return path;
    const long long last = std::max(0LL, count(path.section - 1) - 1);
    return {path.section - 1, static_cast<int>(last)};
}

ReaderSections::IndexPath ReaderSections::next(IndexPath path) const {
    if (path.row + 1 < count(path.section)) return {path.section, path.row + 1};
    if (path.section + 1 < sectionCount()) return {path.section + 1, 0};
    return path;
}

// The list runs opposite to the sections: section `s` is list place n - 1 - s. With totals 10, 20,
// 30, 40, 50 and the current chapter at place 1, places 0 to 2 keep their totals, the result is 1,
// 1, 30, 20, 10 and the sum is 62.
std::vector<long long> ReaderSections::reduceFarChapters(CurrentBookInfo& bookInfo) {
    const auto& list = bookInfo.bookPartList;
    const long long n = static_cast<long long>(list.size());
    auto idAt = [&](long long p) -> const std::optional<std::string>* {
        const auto& part = list[static_cast<std::size_t>(p)];
        return part ? &part->part_id : nullptr;
    };
    // A chapter's place is the first place of its id. Only the (at most three) places beside the
    // current chapter's keep their counts, so only their ids are looked for in the list: no table
    // of every id is made when a reader opens.
    auto firstPlaceOf = [&](const std::string& id) {
        for (long long p = 0; p < n; ++p) {
            if (const auto* other = idAt(p); other && other->value_or("") == id) return p;
        }
        // An unknown id falls back to the last place, as does a book without a current chapter.
        return std::max(0LL, n - 1);
    };
    const long long current =
        bookInfo.currentBookPart ? firstPlaceOf(bookInfo.currentBookPart->part_id.value_or("")) : std::max(0LL, n - 1);
    // The ids whose first place lies beside the current place.
    std::vector<std::string> near;
    for (long long p = std::max(0LL, current - 1); p <= std::min(n - 1, current + 1); ++p) {
        const auto* id = idAt(p);
        // A repeated id counts only at its first place, so a later copy beside the current chapter
        // does not make that id near.
        if (id && firstPlaceOf(id->value_or("")) == p) near.push_back(id->value_or(""));
    }
    auto isNear = [&](const std::string& id) { return std::find(near.begin(), near.end(), id) != near.end(); };
    std::vector<long long> counts;
    counts.reserve(static_cast<std::size_t>(n));
    bookInfo.sumTotalPages = 0;
    for (long long s = 0; s < n; ++s) {
        const auto& part = list[static_cast<std::size_t>(n - 1 - s)];
        if (!part) {
            // An empty entry still takes a section of one page, so section numbers stay in step
            // with the list.
            counts.push_back(1);
            bookInfo.sumTotalPages += 1;
            continue;
        }
        // The test goes by id, so each entry sharing a near id keeps its total.
        if (!isNear(part->part_id.value_or(""))) {
            part->totalpage = 1;
            part->totalpageStandsIn = true;
        }
        bookInfo.sumTotalPages += part->totalpage;
        counts.push_back(part->totalpage);
    }
    return counts;
}

#pragma once
// The page counts of a reader's sections with their running sums: a page's place among all pages,
// and the page at a place, without walking every section. The table grows with the sections it is
// given. Index paths are (section, item), both from 0.
#include <vector>

#include "platform/ui/UITypes.h"

class CurrentBookInfo;

class ReaderSections {
public:
    using IndexPath = platform::ui::IndexPath;

    long long sectionCount() const { return static_cast<long long>(counts_.size()); }
    // Sets the number of sections; new sections count 0 pages until set, dropped ones are kept in
    // the table (so the same count later brings them back).
    void setSectionCount(long long count);
    // The count of a section (0 outside the table).
    long long count(long long section) const;
    // Sets a count, growing the table when the section lies beyond it.
    void setCount(long long section, long long count);
    // Sets every section's count at once (as many sections as counts), summing them in one pass.
    void setCounts(const std::vector<long long>& counts);
    // Reverses the counts of the sections.
    void reverse();

    // The pages of every section before `section` (B(s)).
    long long pagesBefore(long long section) const;
    long long totalPages() const { return pagesBefore(sectionCount()); }
    // The place of a page among all pages, counted from 0.
    long long placeOf(IndexPath path) const { return pagesBefore(path.section) + path.row; }
    // The section holding place `place` (0-based) and the item there; past the last page: the last
    // page; before the first (or no pages at all): (0, 0).
    IndexPath pathOfPlace(long long place) const;

    IndexPath previous(IndexPath path) const;
    IndexPath next(IndexPath path) const;
    // Pages from `current` to `path`: positive when `path` is at or after `current`.
    long long distance(IndexPath current, IndexPath path) const { return placeOf(path) - placeOf(current); }

    // The chapters' page counts for a reader made now, oldest chapter first: chapters more than one
    // from the current chapter of the list count 1 page (their `totalpage` is set to 1, so every
    // user of the shared chapter sees it); `sumTotalPages` becomes the sum.
    static std::vector<long long> reduceFarChapters(CurrentBookInfo& bookInfo);

private:
    void rebuildFrom(long long section);

    std::vector<long long> table_;   // every slot ever given
    std::vector<long long> counts_;  // the live sections (a prefix of the table)
    std::vector<long long> sums_;    // sums_[s] = pages of sections 0..s-1; one more than counts_
};

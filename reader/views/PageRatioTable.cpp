/*
 * Keeps the ratios page by page for each section, plus two running sums over the sections, one of
 * ratios and one of pages, so that positions come from lookups. A change passes through three
 * layers in order: the count or slot, then `rebuildSection` for that section's own prefix sums,
 * then `rebuildSums` from the first section affected. The position queries trust those sums, so a
 * change that skipped a layer would leave them stale.
 */
#include "reader/views/PageRatioTable.h"

#include <algorithm>

long long PageRatioTable::count(long long section) const {
    if (section < 0 || section >= sectionCount()) return 0;
    return sections_[static_cast<std::size_t>(section)].count;
}

// Sections between the old end and `section` come into being with 0 pages. The sums must then be
// redone from the old end: with 2 sections and a count given for section 5, sections 2 to 4 are
// new as well. A negative count becomes 0.
void PageRatioTable::setCount(long long section, long long count) {
    if (section < 0) return;
    if (count < 0) count = 0;
    long long changedFrom = section;
    if (section >= sectionCount()) {
        const long long from = sectionCount();
        changedFrom = from;
        sections_.resize(static_cast<std::size_t>(section) + 1);
        for (long long s = from; s < section; ++s) rebuildSection(sections_[static_cast<std::size_t>(s)]);
    }
    auto& entry = sections_[static_cast<std::size_t>(section)];
    entry.count = count;
    rebuildSection(entry);
    rebuildSums(changedFrom);
}

// Sections that remain keep their slots, so ratios learnt earlier apply to the new counts.
// Sections cut off by a shorter list lose theirs.
void PageRatioTable::setCounts(const std::vector<long long>& counts) {
    sections_.resize(counts.size());
    for (std::size_t s = 0; s < counts.size(); ++s) {
        sections_[s].count = std::max(0LL, counts[s]);
        rebuildSection(sections_[s]);
    }
    rebuildSums(0);
}

double PageRatioTable::ratio(IndexPath path) const {
    if (path.section < 0 || path.section >= sectionCount() || path.row < 0) return initialRatio_;
    const auto& slots = sections_[static_cast<std::size_t>(path.section)].slots;
    return static_cast<std::size_t>(path.row) < slots.size() ? slots[static_cast<std::size_t>(path.row)] : initialRatio_;
}

void PageRatioTable::setRatio(IndexPath path, double ratio) {
    if (path.section < 0 || path.section >= sectionCount() || path.row < 0) return;
    auto& entry = sections_[static_cast<std::size_t>(path.section)];
    // A ratio may come in for a row beyond the count. It is stored, but joins the sums only once
    // the count reaches it.
    if (static_cast<std::size_t>(path.row) >= entry.slots.size()) entry.slots.resize(static_cast<std::size_t>(path.row) + 1, initialRatio_);
    entry.slots[static_cast<std::size_t>(path.row)] = ratio;
    rebuildSection(entry);
    rebuildSums(path.section);
}

double PageRatioTable::withinSection(const Section& section, long long item) const {
    // An empty `within` means at most one page at the initial ratio, so only items 0 and 1 occur
    // here.
    if (section.within.empty()) return item > 0 ? initialRatio_ : 0.0;
    return section.within[static_cast<std::size_t>(item)];
}

void PageRatioTable::rebuildSection(Section& section) {
    if (section.slots.empty() && section.count <= 1) {
        section.within.clear();
        return;
    }
    if (static_cast<long long>(section.slots.size()) < section.count)
        section.slots.resize(static_cast<std::size_t>(section.count), initialRatio_);
    // Slots 1.5 and 2.0 with a count of 2 give 0, 1.5, 3.5; the last entry is the whole section's
    // sum.
    section.within.assign(static_cast<std::size_t>(section.count) + 1, 0.0);
    for (long long i = 0; i < section.count; ++i)
        section.within[static_cast<std::size_t>(i) + 1] = section.within[static_cast<std::size_t>(i)] + section.slots[static_cast<std::size_t>(i)];
}

// Entries up to index `from` must already be right, because the loop builds on them.
void PageRatioTable::rebuildSums(long long from) {
    sums_.resize(sections_.size() + 1);
    pageSums_.resize(sections_.size() + 1);
    sums_[0] = 0;
    pageSums_[0] = 0;
    if (from < 0) from = 0;
    for (std::size_t s = static_cast<std::size_t>(from); s < sections_.size(); ++s) {
        sums_[s + 1] = sums_[s] + withinSection(sections_[s], sections_[s].count);
        pageSums_[s + 1] = pageSums_[s] + sections_[s].count;
    }
}

double PageRatioTable::ratiosBefore(IndexPath path) const {
    if (path.section < 0) return 0;
    if (path.section >= sectionCount()) return totalRatio();
    const auto& entry = sections_[static_cast<std::size_t>(path.section)];
    // A row equal to the count is accepted and gives the section's bottom edge.
    const long long item = std::clamp<long long>(path.row, 0, entry.count);
    return sums_[static_cast<std::size_t>(path.section)] + withinSection(entry, item);
}

PageRatioTable::IndexPath PageRatioTable::lastPath() const {
    for (long long s = sectionCount() - 1; s >= 0; --s)
        if (count(s) > 0) return {static_cast<int>(s), static_cast<int>(count(s) - 1)};
    return {0, 0};
}

PageRatioTable::IndexPath PageRatioTable::pathAtRatio(double r) const {
    // The section check has to come first: `pageSums_` is empty until the first rebuild.
    if (sectionCount() < 1 || pageSums_.back() == 0 || r < 0) return {0, 0};
    if (r >= totalRatio()) return lastPath();
    // Finds the first section whose end lies beyond `r`. With counts 2, 0, 1 and every ratio 1.5
    // the sums are 0, 3, 3, 4.5, so `r` = 3 gives section 2: the empty section ends where it
    // starts and is passed over.
    auto section = std::upper_bound(sums_.begin() + 1, sums_.end(), r) - sums_.begin() - 1;
    const auto& entry = sections_[static_cast<std::size_t>(section)];
    const double rest = r - sums_[static_cast<std::size_t>(section)];
    long long item = 0;
    if (!entry.within.empty())
        item = std::upper_bound(entry.within.begin() + 1, entry.within.end(), rest) - entry.within.begin() - 1;
    // The subtraction above can round `rest` up to the section's full sum, which would select an
    // item past the last.
    if (item >= entry.count) item = entry.count - 1;
    return {static_cast<int>(section), static_cast<int>(item)};
}

long long PageRatioTable::placeOf(IndexPath path) const {
    if (path.section <= 0) return path.row;
    const long long section = std::min<long long>(path.section, sectionCount());
    return pageSums_[static_cast<std::size_t>(section)] + path.row;
}

// Stepping back into an empty section gives its row 0, which is no page, so callers check the row
// against the count. At the very start the path comes back unchanged.
PageRatioTable::IndexPath PageRatioTable::previous(IndexPath path) const {
    if (path.row > 0) return {path.section, path.row - 1};
    if (path.section <= 0) return path;
    return {path.section - 1, static_cast<int>(std::max(0LL, count(path.section - 1) - 1))};
}

PageRatioTable::IndexPath PageRatioTable::next(IndexPath path) const {
    if (path.row + 1 < count(path.section)) return {path.section, path.row + 1};
    if (path.section + 1 < sectionCount()) return {path.section + 1, 0};
    return path;
}

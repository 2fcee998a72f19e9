#pragma once
// The height-to-width ratios of a strip reader's pages, with the running sums that place them:
// the sum of the ratios before a page, and the page at a sum, found by halving per section and
// within the section, never by walking every page. The slots of a section are kept when its count
// shrinks, so a count that grows again brings back the ratios learnt before; slots never given a
// ratio hold the initial one.
#include <vector>

#include "platform/ui/UITypes.h"

class PageRatioTable {
public:
    using IndexPath = platform::ui::IndexPath;

    explicit PageRatioTable(double initialRatio) : initialRatio_(initialRatio) { sums_.assign(1, 0.0); }

    long long sectionCount() const { return static_cast<long long>(sections_.size()); }
    long long count(long long section) const;
    void setCount(long long section, long long count);
    // Sets every section's count at once (as many sections as counts), summing them in one pass.
    void setCounts(const std::vector<long long>& counts);
    double ratio(IndexPath path) const;
    void setRatio(IndexPath path, double ratio);

    // R(s, i): the ratios of every page before the page.
    double ratiosBefore(IndexPath path) const;
    double totalRatio() const { return sums_.back(); }
    // The first page whose bottom lies beyond `r` (a sum of ratios); (0, 0) before the first page or
    // with no pages; the last page past the end.
    IndexPath pathAtRatio(double r) const;
    IndexPath lastPath() const;

    IndexPath previous(IndexPath path) const;
    IndexPath next(IndexPath path) const;
    long long distance(IndexPath from, IndexPath to) const { return placeOf(to) - placeOf(from); }

private:
    // A section of at most one page whose ratio was never set (every chapter but the current one
    // and its neighbours, in a long comic) keeps both vectors empty: its sums follow from the
    // initial ratio.
    struct Section {
        long long count = 0;
        std::vector<double> slots;   // empty, or at least `count` long
        std::vector<double> within;  // empty, or within[i] = ratios of items 0..i-1, count + 1 long
    };
    long long placeOf(IndexPath path) const;
    // The ratios of the section's items before `item` (0 to count).
    double withinSection(const Section& section, long long item) const;
    void rebuildSection(Section& section);
    void rebuildSums(long long from);

    double initialRatio_;
    std::vector<Section> sections_;
    std::vector<double> sums_;         // sums_[s]: ratios of sections 0..s-1
    std::vector<long long> pageSums_;  // pageSums_[s]: pages of sections 0..s-1
};

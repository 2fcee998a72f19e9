/*
 * Describes a change to a sectioned list as two things: the item count each section should have
 * afterwards, and a function from an item's old path to its new one, or to nothing when the old
 * item isn't carried over. The functions capture their data by value, so they outlive the
 * arguments they were built from.
 */
#include "platform/ui/IndexPathUpdate.h"

#include <algorithm>
#include <map>

namespace platform::ui {

IndexPathUpdate IndexPathUpdate::reloadingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths) {
    std::set<IndexPath> reload(paths.begin(), paths.end());
    return {counts, [reload](IndexPath p) -> std::optional<IndexPath> {
                if (reload.count(p)) return std::nullopt;
                return p;
            }};
}

IndexPathUpdate IndexPathUpdate::reloadingSections(const std::vector<int>& counts, const std::set<int>& sections,
                                                   const std::function<std::optional<int>(int)>& newCount) {
    std::vector<int> expected = counts;
    for (int s : sections) {
        if (s < 0 || s >= static_cast<int>(expected.size())) continue;
        // No new count leaves the old one in place, and a negative one becomes zero.
        if (auto n = newCount(s)) expected[s] = std::max(0, *n);
    }
    return {expected, [sections](IndexPath p) -> std::optional<IndexPath> {
                if (sections.count(p.section)) return std::nullopt;
                return p;
            }};
}

// Inserted paths are positions in the finished list, not in the old one; a path with an unknown
// section is skipped.
IndexPathUpdate IndexPathUpdate::insertingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths) {
    std::vector<int> expected = counts;
    std::map<int, std::vector<int>> added;
    for (auto& p : paths) {
        if (p.section < 0 || p.section >= static_cast<int>(expected.size())) continue;
        ++expected[p.section];
        added[p.section].push_back(p.row);
    }
    // The shift below relies on ascending order. With rows 1 and 2 inserted, old row 1 moves to 2
    // and then to 3; taken in descending order it would stop at 2, on top of a new item.
    for (auto& [s, rows] : added) std::sort(rows.begin(), rows.end());
    return {expected, [added](IndexPath p) -> std::optional<IndexPath> {
                int row = p.row;
                if (auto it = added.find(p.section); it != added.end())
                    for (int r : it->second)
                        if (r <= row) ++row;
                return IndexPath{p.section, row};
            }};
}

IndexPathUpdate IndexPathUpdate::deletingItems(const std::vector<int>& counts, const std::vector<IndexPath>& paths) {
    std::vector<int> expected = counts;
    std::set<IndexPath> gone;
    for (auto& p : paths) {
        // A path listed twice is counted once, or the section's count would fall too far.
        if (p.section < 0 || p.section >= static_cast<int>(expected.size()) || gone.count(p)) continue;
        --expected[p.section];
        gone.insert(p);
    }
    return {expected, [gone](IndexPath p) -> std::optional<IndexPath> {
                if (gone.count(p)) return std::nullopt;
                int before = 0;
                // Deleted rows are compared in the old numbering: with rows 1 and 3 gone, old row
                // 4 becomes 2.
                for (auto& g : gone)
                    if (g.section == p.section && g.row < p.row) ++before;
                return IndexPath{p.section, p.row - before};
            }};
}

}  // namespace platform::ui

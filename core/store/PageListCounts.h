#pragma once
// The element counts of one comic's cached page lists, kept in memory for the comic last asked
// about. The first time a comic's counts are asked for they are read in one pass over the comic's
// page-list entries (each entry's head only); after that a comic opened again reads nothing but the
// page lists stored or deleted since, each alone. A clear of the object cache, and a new home
// folder, drop the table.
#include <string>
#include <vector>

class PageListCounts {
public:
    PageListCounts() = delete;

    // For each chapter id, the element count of the comic's cached page list for that chapter; 0
    // for an empty id, a chapter without a list and an entry that holds no array.
    static std::vector<long long> countsFor(const std::string& bookId, const std::vector<std::string>& partIds);
};

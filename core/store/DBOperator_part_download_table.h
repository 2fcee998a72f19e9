#pragma once
// Table part_download_table: one row per chapter queued for download. Status codes: 0 queued,
// 1 paused (page list), 2 page list failed, 3 pages running, 4 paused (pages), 5 ended with failed
// pages, 6 finished.
#include <optional>
#include <string>
#include <vector>

class DBOperator_part_download_table {
public:
    static constexpr long long kPartFinished = 6;

    // The book's chapter ids as decimal texts, oldest queued first, whatever their state; nothing
    // when the book has no row.
    static std::optional<std::vector<std::string>> queryDownloadPartIDsByBookID(long long bookId);
    // True when the chapter's row is finished; false for another state or no row.
    static bool isPartFinishByBookID(long long bookId, long long partID);
};

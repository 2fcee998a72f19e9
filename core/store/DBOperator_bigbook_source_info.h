#pragma once
// Table bigbook_source_info: the source stations of each comic, in the server's order.
#include <vector>

#include "core/store/Book.h"
#include "platform/foundation/Value.h"

class DBOperator_bigbook_source_info {
public:
    // Replaces the comic's stations with the server's list, in one transaction. Elements that are
    // not non-empty dictionaries are skipped but use up their position. True when the delete and
    // every insert succeeded (always true for an empty list).
    [[nodiscard]] static bool tryUpdateBigBookSourceInfo(const platform::Value& sources, long long withBigBookId);
    // The comic's stations in order (only when the comic has a bigbook_info row).
    static std::vector<platform::Value> queryBigBookSourceInfoWithBigBookId(long long bigBookId);
    // One {"bookid", "updatetime"}: the station being read, else the first station; empty when none.
    static std::vector<platform::Value> queryBookIdsFromBigBookWithBigBookId(long long bigBookId, long long readBookId);
    static long long queryBigBookIdWithBookId(long long bookId);
    static long long queryBookPartsWithBookId(long long bookId);
    // Progress, chapter count and update time of one station book. False when its id is not decimal.
    [[nodiscard]] static bool updateBigSourceInfoWithBook(const Book& book);
};

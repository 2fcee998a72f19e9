#pragma once
// Table read_history: the chapter and page last read per station book, one row per book.
#include <optional>

#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

class DBOperator_read_history {
public:
    static bool isReadHistoryExistWithBookId(long long bookId);
    // {"histroy_id", "book_id", "part_id", "part_number", "create_time", "page_number"} as texts (a
    // NULL column as the empty text), or nothing when the book has no row.
    static std::optional<platform::Value> getRecentReadHistoryWithBookID(long long bookId);
    // Both writes store the page within the chapter's count (BookPart::pageWithinChapter).
    // Saves the position now: inserts the book's row, or updates it when the book already has one,
    // in one transaction (never two rows for a book). False when the chapter id is not a number.
    [[nodiscard]] static bool insertReadHistoryWithBookID(long long bookId, const BookPart& andBookPart, long long andPageNumber);
    // Updates the book's rows (true also when it has none).
    [[nodiscard]] static bool updateReadHistoryWithBookID(long long bookId, const BookPart& andBookPart, long long andPageNumber);
    [[nodiscard]] static bool deleteReadHistoryByBookID(long long bookId);
};

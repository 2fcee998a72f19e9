#pragma once
// Table book_info: one row per station book (one source station's edition of a comic).
#include <memory>
#include <optional>
#include <string>

#include "core/store/Book.h"

class DBOperator_book_info {
public:
    // The stored station book (NULL texts as empty texts), or nothing when there is no row.
    static std::shared_ptr<Book> bookInfoWithBookId(long long bookId);
    // Whole-row insert or update; the chapter-list version is written by the update only, and
    // only when the record has one (a record without keeps the stored version).
    // False when the model's book_id is not a decimal id.
    [[nodiscard]] static bool tryUpdateBookInfo(const Book& book);
    // The title / chapter-list version; nothing when there is no row or the column is NULL.
    static std::optional<std::string> getBookNameFromBookID(long long bookId);
    static std::optional<std::string> getPartVersionFromBookID(long long bookId);
    // The download run state of the book (3 running, 4 paused), kept in its download row.
    [[nodiscard]] static bool tryUpdateBookStatusForDownloaded(long long bookId, long long status);
};

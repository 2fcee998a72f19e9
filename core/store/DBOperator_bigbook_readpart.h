#pragma once
// Table bigbook_readpart: the chapter last read of each comic and the station book it belongs to.
#include <optional>
#include <string>

#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

class DBOperator_bigbook_readpart {
public:
    // Insert or update of the comic's row, in one transaction.
    [[nodiscard]] static bool tryUpdateBigBookReadPartInfo(const BookPart& part, long long withBigBookId, long long withBookId);
    // {"name", "part_id", "partnumber", "partsize", "totalpage", "book_id"} (keys of a chapter-list
    // entry, so BookPart::initWithDictionay rebuilds it), or nothing when there is no row.
    static std::optional<platform::Value> queryBigBookReadPartWithBigBookId(long long bigBookId);
    // The chapter's name (empty when NULL), or nothing when there is no row.
    static std::optional<std::string> queryReadPartWithBigBookId(long long bigBookId);
    [[nodiscard]] static bool deleteBigBookReadPartWithBigBookId(long long bigBookId);
};

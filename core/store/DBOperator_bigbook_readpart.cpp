/*
 * Remembers for each comic the chapter last read, replacing the earlier one on every write, and
 * gives it back as a dictionary or as its bare name. The write looks for the comic's row and then
 * updates or inserts in one transaction, which keeps it to one row per comic. The shelf queries on
 * bigbook_info join this table by bigbook_id.
 */
#include "core/store/DBOperator_bigbook_readpart.h"

#include "core/store/DB.h"
#include "core/store/OperatorSupport.h"
#include "core/util/ValuePath.h"

// An update replaces all columns but bigbook_id, so nothing of the previous chapter remains. An
// absent part_id is stored as 0.
bool DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(const BookPart& part, long long bigBookId, long long bookId) {
    const long long partId = part.part_id ? leadingInteger(*part.part_id) : 0;
    // A chapter without a name is stored without one and reads back as the empty text.
    const SqlValue name = part.partName ? SqlValue(*part.partName) : SqlValue(SqlNull{});
    const double size = static_cast<double>(part.partsize);
    return DB::instance().inTransaction([&] {
        auto n = dbop::count("select count(*) from bigbook_readpart where bigbook_id=?", {bigBookId});
        // A count without a value leads to the insert, as if there were no row.
        if (n && *n != 0) {
            return DB::instance().executeUpdate(
                "update bigbook_readpart set book_id=?,part_id=?, part_number=?, total_size=?, total_page=?, "
                "part_name=? where bigbook_id=?",
                {bookId, partId, part.partnumber, size, part.totalpage, name, bigBookId});
        }
        return DB::instance().executeUpdate(
            "insert into bigbook_readpart(bigbook_id, book_id, part_id, part_number, total_size, total_page, "
            "part_name) values (?, ?, ?, ?, ?, ?, ?)",
            {bigBookId, bookId, partId, part.partnumber, size, part.totalpage, name});
    });
}

// Some keys differ from their columns: part_number goes out as partnumber, total_size as partsize
// and total_page as totalpage.
std::optional<platform::Value> DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(long long bigBookId) {
    auto rs = DB::instance().executeQuery(
        "select book_id, part_id, part_number, total_size, total_page, part_name from bigbook_readpart "
        "where bigbook_id=?",
        {bigBookId});
    std::optional<platform::Value> chapter;
    while (rs && rs->next()) {
        chapter = platform::Value{
            {"name", dbop::textOrEmpty(*rs, "part_name")},
            {"part_id", rs->longForColumn("part_id")},
            {"partnumber", rs->longForColumn("part_number")},
            {"partsize", dbop::singlePrecision(rs->doubleForColumn("total_size"))},
            {"totalpage", rs->longForColumn("total_page")},
            {"book_id", rs->longForColumn("book_id")},
        };
    }
    return chapter;
}

// The name is set only inside the loop, so a failed query gives nothing, like a missing row.
std::optional<std::string> DBOperator_bigbook_readpart::queryReadPartWithBigBookId(long long bigBookId) {
    auto rs = DB::instance().executeQuery("select  part_name from bigbook_readpart where bigbook_id=?", {bigBookId});
    std::optional<std::string> name;
    while (rs && rs->next()) name = dbop::textOrEmpty(*rs, "part_name");
    return name;
}

// Once the row is gone, the shelf has no chapter name to fall back on, and a later history write
// stores "未看" again if the comic's readpart_name is empty too.
bool DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(long long bigBookId) {
    return DB::instance().executeUpdate("delete from bigbook_readpart where bigbook_id=?", {bigBookId});
}

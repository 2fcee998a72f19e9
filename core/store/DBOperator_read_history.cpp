/*
 * Keeps the reading position of a book in read_history. Both writes first turn the chapter's
 * textual id into the stored form, and stop there when it is not a number. They then meet in one
 * update helper, which the insert path takes only when the book already has a row. Each write also
 * renews create_time, the column by which the read picks the newest row.
 */
#include "core/store/DBOperator_read_history.h"

#include "core/store/DB.h"
#include "core/store/DBTime.h"
#include "core/store/ModelText.h"
#include "core/store/OperatorSupport.h"
#include "platform/foundation/Log.h"

namespace {

// The chapter id as stored: NULL when absent, its integer when decimal, nothing when not a number.
bool storedPartId(const BookPart& part, SqlValue& stored) {
    if (!part.part_id) {
        stored = SqlNull{};
        return true;
    }
    // For example, the text "12" is stored as the integer 12, while "abc" is refused and the
    // caller returns false before any statement runs.
    if (auto id = modeltext::decimalId(*part.part_id)) {
        stored = *id;
        return true;
    }
    platform::Log::line("read_history: chapter id is not a number");
    return false;
}

// Every write stores a page within the chapter's count as the chapter gives it: no row names a page
// the chapter does not have.
bool updateRows(long long bookId, const SqlValue& partId, const BookPart& part, long long page) {
    page = part.pageWithinChapter(page);
    // The values are bound by position, so they must follow the order of the question marks, with
    // the book id last for the where clause.
    return DB::instance().executeUpdate(
        "update read_history set part_id=?,part_number=?,page_number=?,create_time=? ,part_size=?,total_page=? "
        "where book_id=?",
        {partId, part.partnumber, page, dbTimeString(), static_cast<double>(part.partsize), part.totalpage, bookId});
}

}  // namespace

bool DBOperator_read_history::isReadHistoryExistWithBookId(long long bookId) {
    // A count that gives no value answers false, just as a count of zero does.
    auto n = dbop::count("select count(*) from read_history where book_id=?", {bookId});
    return n && *n != 0;
}

std::optional<platform::Value> DBOperator_read_history::getRecentReadHistoryWithBookID(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select a.id, a.book_id, a.part_id, a.part_number,a.page_number, a.create_time from read_history a "
        "where book_id=? order by a.create_time desc limit 0, 1",
        {bookId});
    if (!rs || !rs->next()) return std::nullopt;
    return platform::Value{
        {"histroy_id", dbop::textOrEmpty(*rs, "id")},
        {"book_id", dbop::textOrEmpty(*rs, "book_id")},
        {"part_id", dbop::textOrEmpty(*rs, "part_id")},
        {"part_number", dbop::textOrEmpty(*rs, "part_number")},
        {"create_time", dbop::textOrEmpty(*rs, "create_time")},
        {"page_number", dbop::textOrEmpty(*rs, "page_number")},
    };
}

bool DBOperator_read_history::insertReadHistoryWithBookID(long long bookId, const BookPart& part, long long page) {
    SqlValue partId;
    if (!storedPartId(part, partId)) return false;
    // The insert below binds this page directly, without passing through updateRows, so the page
    // has to be brought within the chapter here too.
    page = part.pageWithinChapter(page);
    // The table has no unique constraint on book_id, so one row per book rests on the check and
    // the write sharing this transaction.
    return DB::instance().inTransaction([&] {
        if (isReadHistoryExistWithBookId(bookId)) return updateRows(bookId, partId, part, page);
        return DB::instance().executeUpdate(
            "insert into read_history(book_id,part_id,part_number,page_number,create_time,part_size,total_page) "
            "values(?,?,?,?,?,?,?)",
            {bookId, partId, part.partnumber, page, dbTimeString(), static_cast<double>(part.partsize), part.totalpage});
    });
}

bool DBOperator_read_history::updateReadHistoryWithBookID(long long bookId, const BookPart& part, long long page) {
    SqlValue partId;
    if (!storedPartId(part, partId)) return false;
    return updateRows(bookId, partId, part, page);
}

bool DBOperator_read_history::deleteReadHistoryByBookID(long long bookId) {
    return DB::instance().executeUpdate("delete from read_history where book_id=?", {bookId});
}

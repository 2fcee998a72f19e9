/*
 * Reads and writes the catalogue record of a station book, and sets the run state in its download
 * row. tryUpdateBookInfo turns the model's text id into a number, then checks for the row and
 * updates or inserts it inside one transaction, so that check and write belong together.
 * bookInfoWithBookId leaves the chapter-list version out of the Book it builds;
 * getPartVersionFromBookID reads that column on its own.
 */
#include "core/store/DBOperator_book_info.h"

#include "core/store/DB.h"
#include "core/store/ModelText.h"
#include "core/store/OperatorSupport.h"
#include "platform/foundation/Log.h"

std::shared_ptr<Book> DBOperator_book_info::bookInfoWithBookId(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select book_id,book_name,grade_score,author,part_max,book_states,coverurl, update_time from book_info "
        "where book_id=?",
        {bookId});
    // Stays null when the query fails or finds no row, so callers have to test the pointer before
    // using it.
    std::shared_ptr<Book> book;
    while (rs && rs->next()) {
        book = std::make_shared<Book>();
        book->book_id = dbop::textOrEmpty(*rs, "book_id");
        book->book_name = dbop::storedTextOrEmpty(*rs, "book_name");
        book->gradescore = dbop::singlePrecision(rs->doubleForColumn("grade_score"));
        book->book_author = dbop::storedTextOrEmpty(*rs, "author");
        book->totalpart = rs->longForColumn("part_max");
        book->progresstype = rs->longForColumn("book_states");
        book->coverurl = dbop::storedTextOrEmpty(*rs, "coverurl");
        book->updatedate = dbop::storedTextOrEmpty(*rs, "update_time");
    }
    return book;
}

bool DBOperator_book_info::tryUpdateBookInfo(const Book& b) {
    // The id is tested before it is dereferenced; a missing id and a text that is not decimal both
    // end as nullopt.
    auto id = b.book_id ? modeltext::decimalId(*b.book_id) : std::nullopt;
    if (!id) {
        platform::Log::line("book_info: a station book without a decimal id is not stored");
        return false;
    }
    return DB::instance().inTransaction([&] {
        auto n = dbop::count("select count(*) from book_info where book_id=?", {*id});
        // In the update, coalesce takes its first non-NULL argument: with "7" stored, a record
        // without a version binds NULL and leaves "7", while a record with "8" replaces it.
        if (n && *n != 0) {
            // A record without a chapter-list version (a station book from a reply) keeps the
            // stored one.
            return DB::instance().executeUpdate(
                "update book_info set book_name=?,grade_score=?,author=?,part_max=?,book_states=?,coverurl=?,"
                "update_time=?,partversion=coalesce(?, partversion) where book_id=?",
                {textOrNull(b.book_name), b.gradescore, textOrNull(b.book_author), b.totalpart,
                 b.progresstype, textOrNull(b.coverurl), textOrNull(b.updatedate),
                 b.partVersion ? SqlValue(*b.partVersion) : SqlValue(SqlNull{}), *id});
        }
        return DB::instance().executeUpdate(
            "insert into book_info(book_id,book_name,grade_score,author,part_max,book_states,coverurl, update_time) "
            "values(?,?,?,?,?,?,?, ?)",
            {*id, textOrNull(b.book_name), b.gradescore, textOrNull(b.book_author), b.totalpart,
             b.progresstype, textOrNull(b.coverurl), textOrNull(b.updatedate)});
    });
}

namespace {
// The column name is joined into the SQL text because a name cannot be bound as a parameter, so it
// has to be a fixed name, as both callers pass; the book id is bound.
std::optional<std::string> lastText(const std::string& column, long long bookId) {
    auto rs = DB::instance().executeQuery("select " + column + " from book_info where book_id == ?", {bookId});
    // A failed query, a missing row and a NULL column look the same to the caller: no text.
    std::optional<std::string> text;
    while (rs && rs->next()) text = dbop::storedText(*rs, column);
    return text;
}
}  // namespace

std::optional<std::string> DBOperator_book_info::getBookNameFromBookID(long long bookId) {
    return lastText("book_name", bookId);
}

std::optional<std::string> DBOperator_book_info::getPartVersionFromBookID(long long bookId) {
    return lastText("partversion", bookId);
}

// Writes the given status without looking at the chapters. A later followChapters for the same
// book replaces it with 3 or 4 if a chapter is then unfinished, and keeps it otherwise.
bool DBOperator_book_info::tryUpdateBookStatusForDownloaded(long long bookId, long long status) {
    // The run state lives with the book's download row; book_states keeps the catalogue's meaning.
    return DB::instance().executeUpdate("update book_download_table set download_state=? where book_id=?",
                                        {status, bookId});
}

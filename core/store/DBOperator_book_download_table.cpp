/*
 * Maintains the rows that mark a book as having downloads, and derives each book's run state from
 * the statuses of its chapters. One SQL expression carries that rule for the list query, the
 * single-book update and the start-up repair. stateOfChapters repeats it in C++ for statuses
 * already in memory, so a change to one needs the same change in the other.
 */
#include "core/store/DBOperator_book_download_table.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/store/DB.h"
#include "core/store/OperatorSupport.h"
#include "core/util/Tool.h"

namespace {

// The run state a book's chapters give the book row named `row`: running (3) while a chapter is
// queued or downloading, paused (4) while none is and one is unfinished, else what is stored (the
// rule of DBOperator_book_download_table::stateOfChapters).
std::string stateOfChaptersSql(const std::string& row) {
    // The row name is joined into the SQL text, so it has to be a fixed table name or alias. The
    // cases are tried in order: chapters at 6, 4 and 0 give 3 because of the 0, chapters at 6 and
    // 4 give 4, and chapters all at 6 leave download_state as it is.
    return "(case when exists (select 1 from part_download_table t where t.book_id=" + row +
           ".book_id and t.status in (0, 3)) then 3 when exists (select 1 from part_download_table t where "
           "t.book_id=" + row + ".book_id and t.status in (1, 2, 4, 5)) then 4 else " + row + ".download_state end)";
}

}  // namespace

bool DBOperator_book_download_table::tryUpdateBookDownload(long long bookId) {
    auto& db = DB::instance();
    const std::string now = Tool::timestampMiSecondString();
    return db.inTransaction([&] {
        auto present = dbop::count("select count(*) from book_download_table where book_id=?", {bookId});
        // A count that could not be read is not taken for zero: the call fails instead of
        // inserting a row that may already be there.
        if (!present) return false;
        if (*present > 0) {
            // Just the time stamp moves, which brings the book to the top of the download list;
            // its download_state is kept.
            return db.executeUpdate("update book_download_table set create_timestamp=? where book_id=?", {now, bookId});
        }
        return db.executeUpdate("insert into book_download_table(book_id, create_timestamp) values (?,?)", {bookId, now});
    });
}

bool DBOperator_book_download_table::queryBookIsDownloaded(long long bookId) {
    auto n = dbop::count("select count(*) from book_download_table where book_id=?", {bookId});
    // A failed count reads as "not downloaded".
    return n && *n != 0;
}

bool DBOperator_book_download_table::deleteDownloadBookByBookID(long long bookId) {
    return DB::instance().executeUpdate("delete from book_download_table where book_id=?", {bookId});
}

std::vector<DBookModel> DBOperator_book_download_table::queryDownloadingBooks() {
    // The inner join leaves out books without a book_info row, while the left join keeps a book
    // without chapters, whose counts are then 0. The comparison t.status=6 yields 1 or 0, so its
    // sum counts finished chapters: statuses 6, 6, 3 give 2 finished of 3.
    auto rs = DB::instance().executeQuery(
        "select b.book_id, i.book_name, i.part_max, i.coverurl, " + stateOfChaptersSql("b") +
        " as download_state, "
        "count(t.part_id) as all_parts, coalesce(sum(t.status=6), 0) as finished "
        "from book_download_table b join book_info i on i.book_id=b.book_id "
        "left join part_download_table t on t.book_id=b.book_id "
        "group by b.book_id order by b.create_timestamp desc, b.rowid desc");
    std::vector<DBookModel> books;
    while (rs && rs->next()) {
        DBookModel book;
        book.bookID = rs->longForColumn("book_id");
        book.bookName = dbop::textOrEmpty(*rs, "book_name");
        book.partMaxNumber = static_cast<int>(rs->longForColumn("part_max"));
        book.coverUrl = dbop::textOrEmpty(*rs, "coverurl");
        book.bookStatus = static_cast<int>(rs->longForColumn("download_state"));
        book.downloadPartCount = static_cast<int>(rs->longForColumn("finished"));
        book.allDownloadPartCount = static_cast<int>(rs->longForColumn("all_parts"));
        books.push_back(std::move(book));
    }
    return books;
}

int DBOperator_book_download_table::stateOfChapters(const std::vector<int>& statuses, int kept) {
    auto any = [&](std::initializer_list<int> among) {
        return std::any_of(statuses.begin(), statuses.end(), [&](int status) {
            return std::find(among.begin(), among.end(), status) != among.end();
        });
    };
    // The order of the two tests matters: {6, 5, 0} gives 3 although a 5 is present, {6, 5} gives
    // 4, and {6, 6} or an empty list gives kept.
    if (any({0, 3})) return 3;
    if (any({1, 2, 4, 5})) return 4;
    return kept;
}

bool DBOperator_book_download_table::followChapters(long long bookId) {
    return DB::instance().executeUpdate(
        "update book_download_table set download_state=" + stateOfChaptersSql("book_download_table") + " where book_id=?",
        {bookId});
}

bool DBOperator_book_download_table::repairFromChapters() {
    auto& db = DB::instance();
    return db.inTransaction([&] {
        // The delete comes first, so the update has only books with chapters left to derive from;
        // if the delete fails, the update does not run.
        return db.executeUpdate("delete from book_download_table where not exists "
                                "(select 1 from part_download_table t where t.book_id=book_download_table.book_id)") &&
               db.executeUpdate("update book_download_table set download_state=" + stateOfChaptersSql("book_download_table"));
    });
}

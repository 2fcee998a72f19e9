/*
 * Carries a chapter through its download: queued at 0, given its page list and run at 3, ended at
 * 6 or 5, then resumed, listed or deleted. The page rows are the source of the counters, and
 * recountPartByBookID derives finish_page, fail_page and status from them. It and
 * resumePartInTransaction open no transaction, so their callers have to hold one. Where a method
 * here calls followChapters, it does so beside the chapter's change, so that the book's row agrees
 * with its chapters.
 */
#include "core/store/DBOperator_part_download_table.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/store/DB.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/store/OperatorSupport.h"
#include "core/util/Tool.h"

namespace {

// fullPart looks these columns up by name, so a field added there has to be added here too.
constexpr const char* kPartColumns =
    "book_id, part_id, part_number, name, total_size, total_page, finish_page, status, parturl, partversion";

// A null pointer stands for a column without text, which keeps it apart from an empty text;
// optionalText turns it back into NULL when the chapter is written.
std::shared_ptr<const std::string> sharedText(const ResultSet& rs, const std::string& column) {
    auto text = rs.stringForColumn(column);
    if (!text) return nullptr;
    return std::make_shared<const std::string>(std::move(*text));
}

// Gives the size with two decimals, so 12.5 becomes "12.50", and an empty text for NULL. snprintf
// stays within the buffer and cuts a longer number short.
std::string sizeText(const ResultSet& rs) {
    if (rs.columnIsNull("total_size")) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", rs.doubleForColumn("total_size"));
    return buffer;
}

// A chapter record with every stored field.
DPartModel fullPart(const ResultSet& rs) {
    DPartModel part;
    part.bookID = rs.longForColumn("book_id");
    part.partID = rs.longForColumn("part_id");
    part.partNumber = rs.longForColumn("part_number");
    part.partName = dbop::textOrEmpty(rs, "name");
    part.totalSize = sizeText(rs);
    part.totalPage = rs.longForColumn("total_page");
    part.finishPage = rs.longForColumn("finish_page");
    part.status = static_cast<int>(rs.longForColumn("status"));
    part.partUrl = sharedText(rs, "parturl");
    part.partVersion = sharedText(rs, "partversion");
    return part;
}

// The SQL has to select kPartColumns, since each row goes through fullPart. A failed query gives
// an empty list, the same as no rows.
std::vector<DPartModel> fullParts(const std::string& sql, const std::vector<SqlValue>& params) {
    auto rs = DB::instance().executeQuery(sql, params);
    std::vector<DPartModel> parts;
    while (rs && rs->next()) parts.push_back(fullPart(*rs));
    return parts;
}

// The chapter's pending pages in table order, with their stored referer.
std::vector<DPageModel> pendingPages(long long bookId, long long partID) {
    return dbop::pagesOf(
        "select book_id, part_id, page_id, page_number, url, referer from page_download_table "
        "where book_id=? and part_id=? and status=0 order by rowid asc",
        {bookId, partID});
}

// The chapter size as stored: a real when the text is a number, else the text itself.
SqlValue sizeValue(const std::string& text) {
    // An empty size is stored as the number 0, not as NULL, so sizeText later shows it as "0.00".
    if (text.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so reaching the terminator means the
    // whole text was a number: "12.5" is stored as 12.5, while "12.5MB" is kept as text.
    if (end && *end == '\0') return value;
    return text;
}

SqlValue optionalText(const std::shared_ptr<const std::string>& text) {
    if (!text) return SqlNull{};
    return *text;
}

}  // namespace

std::optional<std::vector<std::string>> DBOperator_part_download_table::queryDownloadPartIDsByBookID(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select part_id from part_download_table where book_id=? order by create_timestamp asc, rowid asc", {bookId});
    // A failed query and a book without chapters both give nullopt, so a list that is returned has
    // at least one id.
    if (!rs || rs->rowCount() == 0) return std::nullopt;
    std::vector<std::string> ids;
    ids.reserve(rs->rowCount());
    while (rs->next()) ids.push_back(std::to_string(rs->longForColumn("part_id")));
    return ids;
}

std::optional<std::set<std::pair<long long, long long>>> DBOperator_part_download_table::queryAllChapterIds() {
    auto rs = DB::instance().executeQuery("select book_id, part_id from part_download_table", {});
    // Here nullopt means just that the query failed; a table without chapters gives an empty set.
    // A caller can therefore tell "no chapters" from "not known" before acting on ids that are
    // absent.
    if (!rs) return std::nullopt;
    std::set<std::pair<long long, long long>> ids;
    while (rs->next()) ids.emplace(rs->longForColumn("book_id"), rs->longForColumn("part_id"));
    return ids;
}

bool DBOperator_part_download_table::isPartFinishByBookID(long long bookId, long long partID) {
    auto status = dbop::lastLong("select status from part_download_table where book_id=? and part_id=?",
                                 {bookId, partID}, "status");
    // A missing chapter and a failed read both count as not finished.
    return status && *status == kPartFinished;
}

std::unordered_map<long long, long long> DBOperator_part_download_table::finishedPartPageCountsByBookID(long long bookId) {
    // The left join keeps a finished chapter that has no page rows, and count(p.page_id) skips the
    // NULL it brings, so that chapter is listed with 0 rather than 1. The count has no column
    // name, hence the reading by index below.
    auto rs = DB::instance().executeQuery(
        "select c.part_id, count(p.page_id) from part_download_table c left join page_download_table p "
        "on p.book_id=c.book_id and p.part_id=c.part_id where c.book_id=? and c.status=? group by c.part_id",
        {bookId, static_cast<long long>(kPartFinished)});
    std::unordered_map<long long, long long> counts;
    while (rs && rs->next()) counts[rs->longForColumnIndex(0)] = rs->longForColumnIndex(1);
    return counts;
}

std::vector<BookPart> DBOperator_part_download_table::getFinishedDownloadBookPartByBookID(long long bookId) {
    // The highest part_number comes first, unlike the queue order of most lists here; equal
    // numbers fall back to the order of insertion.
    auto rs = DB::instance().executeQuery(
        "select part_id, part_number, total_page, total_size, name from part_download_table "
        "where book_id=? and status=6 order by part_number desc, rowid asc",
        {bookId});
    std::vector<BookPart> parts;
    while (rs && rs->next()) {
        BookPart part;
        part.part_id = std::to_string(rs->longForColumn("part_id"));
        part.partnumber = rs->longForColumn("part_number");
        part.totalpage = rs->longForColumn("total_page");
        part.partsize = static_cast<float>(rs->doubleForColumn("total_size"));
        part.partName = dbop::textOrEmpty(*rs, "name");
        parts.push_back(std::move(part));
    }
    return parts;
}

bool DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(long long bookId, const DPartModel& part) {
    return DB::instance().inTransaction([&] {
        auto present = dbop::count("select count(*) from part_download_table where book_id=? and part_id=?",
                                   {bookId, part.partID});
        // An unreadable count is not taken for zero, which would lead to inserting a chapter that
        // may already exist.
        if (!present) return false;
        if (*present > 0) {
            // A chapter already present is just queued again. Its name, address, version and time
            // stamp keep their stored values, so it holds its old place in the queue order, and
            // part's other fields are not used.
            return DB::instance().executeUpdate("update part_download_table set status=0 where book_id=? and part_id=?",
                                                {bookId, part.partID});
        }
        // The status is the literal 0 in seventh place, between total_page and create_timestamp,
        // so ten columns take nine bound values; a new column has to keep both lists aligned. The
        // time stamp set here is what the queue order sorts by.
        return DB::instance().executeUpdate(
            "insert into part_download_table(book_id, name, part_id, part_number, total_size, total_page, status, "
            "create_timestamp, parturl, partversion) values (?,?,?,?,?,?,0,?,?,?)",
            {bookId, part.partName, part.partID, part.partNumber, sizeValue(part.totalSize), part.totalPage,
             Tool::timestampMiSecondString(), optionalText(part.partUrl), optionalText(part.partVersion)});
    });
}

bool DBOperator_part_download_table::tryUpdatePartPageCountByBookID(long long bookId, long long partId,
                                                                    long long pageCount) {
    // Changes the target count alone; the status is compared with it at the next recount.
    return DB::instance().executeUpdate("update part_download_table set total_page=? where book_id=? and part_id=?",
                                        {pageCount, bookId, partId});
}

// Counts the chapter's stored and failed pages and writes the counters and status back. The
// caller's page change, this write and the book's state are separate statements, so they have to
// share the caller's transaction.
std::optional<DBOperator_part_download_table::Derived> DBOperator_part_download_table::recountPartByBookID(
    long long bookId, long long partID) {
    auto& db = DB::instance();
    auto rs = db.executeQuery(
        "select total_page, status, "
        "(select count(*) from page_download_table p where p.book_id=t.book_id and p.part_id=t.part_id "
        "and p.status=2) as stored, "
        "(select count(*) from page_download_table p where p.book_id=t.book_id and p.part_id=t.part_id "
        "and p.status=1) as failed "
        "from part_download_table t where book_id=? and part_id=?",
        {bookId, partID});
    if (!rs || !rs->next()) return std::nullopt;
    // total_page has to hold the real page count by now, because 0 stored of 0 pages passes the
    // test for finished below; onUrlsSuccessByBookID sets it just before it calls this method.
    const long long total = rs->longForColumn("total_page");
    const long long stored = rs->longForColumn("stored");
    const long long failed = rs->longForColumn("failed");
    Derived derived;
    // Starting from the stored status means that a chapter with pages still pending keeps what it
    // had, be it running, paused or queued.
    derived.status = static_cast<int>(rs->longForColumn("status"));
    // With a total of 10, 10 stored gives 6; 8 stored and 2 failed gives 5; 8 stored and 1 failed
    // changes no status, since one page is still pending.
    if (stored >= total) {
        derived.status = PartDownloadStatus::Finished;
        derived.finished = true;
    } else if (failed >= 1 && stored + failed >= total) {
        derived.status = PartDownloadStatus::EndedWithFailures;
        derived.failed = true;
    }
    if (!db.executeUpdate("update part_download_table set finish_page=?, fail_page=?, status=? "
                          "where book_id=? and part_id=?",
                          {stored, failed, static_cast<long long>(derived.status), bookId, partID})) {
        return std::nullopt;
    }
    // A chapter that ended (finished or failed) may end its book's run: the book's state follows.
    if ((derived.finished || derived.failed) && !DBOperator_book_download_table::followChapters(bookId))
        return std::nullopt;
    return derived;
}

// Makes the page rows match a newly fetched list. With rows a (stored), b (failed) and d (pending)
// and the list a, b, c: a is left alone, b goes back to 0, c is inserted, and d is deleted along
// with its file. total_page becomes 3 with 1 stored, so the chapter stays at 3.
bool DBOperator_part_download_table::onUrlsSuccessByBookID(long long bookId, long long partID,
                                                           const std::vector<DPageModel>& pages) {
    // Refused before anything is touched: an empty list would delete all the chapter's page rows
    // and set total_page to 0, which the recount takes for finished.
    if (pages.empty()) return false;
    auto& db = DB::instance();
    std::vector<std::string> dropped;
    const bool stored = db.inTransaction([&] {
        // Cleared at the start of the body so that the file removal after the transaction sees
        // just the ids this run has dropped.
        dropped.clear();
        auto rs = db.executeQuery("select page_id, status from page_download_table where book_id=? and part_id=?",
                                  {bookId, partID});
        if (!rs) return false;
        // Read in full before the first write, so that it holds the old rows alone. It decides
        // between update and insert, and what is left over is deleted.
        std::set<std::string> existing;
        while (rs->next()) existing.insert(dbop::textOrEmpty(*rs, "page_id"));

        std::set<std::string> listed;
        for (const auto& page : pages) {
            const SqlValue referer = page.referUrl ? SqlValue(*page.referUrl) : SqlValue(SqlNull{});
            // insert reports false in second for an id seen before. Returning false here gives up
            // the whole transaction, including the pages already written in this loop.
            if (!listed.insert(page.pageID).second) return false;  // one row per page id
            bool ok;
            // For a stored page the update matches no row and still succeeds, so the change count
            // is deliberately not consulted here.
            if (existing.count(page.pageID)) {
                // A stored page keeps its file; every other page waits again with the new address.
                ok = db.executeUpdate(
                    "update page_download_table set status=0, page_number=?, url=?, referer=?, file_size=null, "
                    "file_crc=null where book_id=? and part_id=? and page_id=? and status<>2",
                    {page.pageNumber, page.url, referer, bookId, partID, page.pageID});
            } else {
                ok = db.executeUpdate(
                    "insert into page_download_table(book_id, part_id, page_id, page_number, url, status, referer) "
                    "values (?,?,?,?,?,0,?)",
                    {bookId, partID, page.pageID, page.pageNumber, page.url, referer});
            }
            if (!ok) return false;
        }
        for (const auto& id : existing) {
            // Ids in both sets were handled above; the rest are rows that the new list no longer
            // names.
            if (listed.count(id)) continue;
            if (!db.executeUpdate("delete from page_download_table where book_id=? and part_id=? and page_id=?",
                                  {bookId, partID, id})) {
                return false;
            }
            dropped.push_back(id);
        }
        // Comes before the recount, which compares against total_page. No changed row means that
        // the chapter was deleted in the meantime, and the page rows written above must not remain
        // without it. The change count belongs to the last statement, so it is read at once.
        if (!db.executeUpdate("update part_download_table set total_page=?, status=3 where book_id=? and part_id=?",
                              {static_cast<long long>(pages.size()), bookId, partID}) ||
            db.lastChanges() == 0) {
            return false;
        }
        // Failed pages are pending again, so the chapter runs (3) unless every page is stored (6);
        // its book's state follows.
        return recountPartByBookID(bookId, partID).has_value() && DBOperator_book_download_table::followChapters(bookId);
    });
    if (!stored) return false;
    // Rows first, then files: a page the list no longer has takes its file with it, so that the
    // used space counts only listed pages. A process ended in between leaves files of no row,
    // which deleting the chapter removes.
    auto& files = DEradazFileHelper::getInstance();
    // A file not removed belongs to no row: nothing lists or reads it, and deleting the chapter
    // removes it.
    for (const auto& id : dropped) (void)files.removePageByBookID(bookId, partID, id);
    return true;
}

// Sets the chapter's status and leaves its page rows and counters alone, so pending pages are
// still there when it is resumed. Both updates share one transaction, so the book does not show a
// state that its chapters contradict.
bool DBOperator_part_download_table::updatePartStatusByBookID(long long bookId, long long partID, int stautus) {
    auto& db = DB::instance();
    return db.inTransaction([&] {
        return db.executeUpdate("update part_download_table set status=? where book_id=? and part_id=?",
                                {static_cast<long long>(stautus), bookId, partID}) &&
               DBOperator_book_download_table::followChapters(bookId);
    });
}

// Sets the chapter running, makes its failed pages pending again and returns the pages to fetch:
// with pages at 2, 1 and 0, the last two come back. Besides the transaction, the book's state is
// left to the caller, which has to call followChapters for the book's row to match.
std::optional<std::vector<DPageModel>> DBOperator_part_download_table::resumePartInTransaction(long long bookId,
                                                                                            long long partID) {
    auto& db = DB::instance();
    if (!db.executeUpdate("update part_download_table set status=3, fail_page=0 where book_id=? and part_id=?",
                          {bookId, partID}) ||
        !db.executeUpdate("update page_download_table set status=0 where book_id=? and part_id=? and status=1",
                          {bookId, partID})) {
        return std::nullopt;
    }
    // Read after the reset above so that the formerly failed pages are included. When nothing is
    // pending the chapter goes back to 0, where queryPartsForDownloadingOrFailed finds it, and the
    // caller gets an empty list; nullopt is kept for a failed statement.
    auto pages = pendingPages(bookId, partID);
    if (pages.empty() && !db.executeUpdate("update part_download_table set status=0 where book_id=? and part_id=?",
                                           {bookId, partID}))
        return std::nullopt;
    return pages;
}

std::optional<DPartModel> DBOperator_part_download_table::queryPartByBookID(long long bookId, long long partID) {
    auto parts = fullParts(std::string("select ") + kPartColumns + " from part_download_table where book_id=? and part_id=?",
                           {bookId, partID});
    // A missing chapter and a failed query look the same to the caller.
    if (parts.empty()) return std::nullopt;
    return std::move(parts.front());
}

bool DBOperator_part_download_table::deleteDownloadedChapters(const std::vector<std::pair<long long, long long>>& chapters) {
    auto& db = DB::instance();
    return db.inTransaction([&] {
        for (const auto& [bookId, partId] : chapters) {
            // The chapter's row has to go before the last statement, whose "not exists" then sees
            // whether any chapter is left. If book 7 has chapters 1 and 2, deleting (7, 1) keeps
            // the book's row and deleting (7, 2) removes it. One failed statement ends the whole
            // batch, and files on disk are not touched here.
            if (!db.executeUpdate("delete from part_download_table where book_id=? and part_id=?", {bookId, partId}) ||
                !db.executeUpdate("delete from page_download_table where book_id=? and part_id=?", {bookId, partId}) ||
                !db.executeUpdate("delete from book_download_table where book_id=? and not exists "
                                  "(select 1 from part_download_table where book_id=?)",
                                  {bookId, bookId}))
                return false;
        }
        return true;
    });
}

namespace {
// The where text is joined into the SQL and has to be fixed text, with values passed through
// params. The parts carry just what a request for the page list needs, the ids, address and
// version; their other fields keep the model's defaults.
std::vector<DPartModel> requestParts(const std::string& where, const std::vector<SqlValue>& params) {
    auto rs = DB::instance().executeQuery("select book_id, part_id, parturl, partversion from part_download_table "
                                          "where " + where + " order by create_timestamp asc, rowid asc",
                                          params);
    std::vector<DPartModel> parts;
    while (rs && rs->next()) {
        DPartModel part;
        part.bookID = rs->longForColumn("book_id");
        part.partID = rs->longForColumn("part_id");
        part.partUrl = sharedText(*rs, "parturl");
        part.partVersion = sharedText(*rs, "partversion");
        parts.push_back(std::move(part));
    }
    return parts;
}
}  // namespace

std::vector<DPartModel> DBOperator_part_download_table::queryPartsByStatus(int status) {
    return requestParts("status=?", {static_cast<long long>(status)});
}

std::vector<DPartModel> DBOperator_part_download_table::queryPartsForDownloadingOrFailed() {
    // A chapter at 3 without page rows has no list to fetch pages from: a process ended between
    // storing its status and storing its list (a resume or retry that asks for the list again).
    return requestParts("status in (0, 2) or (status=3 and not exists (select 1 from page_download_table p "
                        "where p.book_id=part_download_table.book_id and p.part_id=part_download_table.part_id))",
                        {});
}

std::vector<std::pair<long long, long long>> DBOperator_part_download_table::queryPartsWithUnflushedPages() {
    // pageEndByBookID sets this mark when it records a stored page, and markPagesFlushed sets it
    // back to NULL, which the comparison with 1 leaves out.
    auto rs = DB::instance().executeQuery(
        "select book_id, part_id from part_download_table where pages_unflushed=1 order by rowid asc");
    std::vector<std::pair<long long, long long>> parts;
    while (rs && rs->next()) parts.emplace_back(rs->longForColumn("book_id"), rs->longForColumn("part_id"));
    return parts;
}

// Meant for chapters whose page files have reached the disk: once the mark is gone,
// queryPartsWithUnflushedPages does not list the chapter again until another of its pages is
// stored. One failed update fails the whole batch; an empty list succeeds without a write.
bool DBOperator_part_download_table::markPagesFlushed(const std::vector<std::pair<long long, long long>>& parts) {
    auto& db = DB::instance();
    return db.inTransaction([&] {
        for (const auto& [bookId, partID] : parts) {
            if (!db.executeUpdate("update part_download_table set pages_unflushed=null where book_id=? and part_id=?",
                                  {bookId, partID})) {
                return false;
            }
        }
        return true;
    });
}

bool DBOperator_part_download_table::checkIfDownloadFinishedWithBookId(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select count(*) as all_parts, sum(status<>6) as unfinished from part_download_table where book_id=?",
        {bookId});
    if (!rs || !rs->next()) return false;
    // The test on all_parts is needed because a count over no rows still returns a row, and a book
    // without chapters must not pass as finished. Chapters at 6, 6, 5 give 3 and 1, so the answer
    // is false.
    return rs->longForColumn("all_parts") > 0 && rs->longForColumn("unfinished") == 0;
}

void DBOperator_part_download_table::updatePartdownloadtableFinishCountFromPageDownloadTableWithBookId(
    long long bookId) {
    auto& db = DB::instance();
    // Counts that can't be written (no room) stay as stored, and the lists show those; each later
    // call derives them again from the page rows.
    (void)db.inTransaction([&] {
        // Collects over the whole loop whether any chapter reached 6, so that the book's state is
        // derived once, after the last chapter is written.
        bool finished = false;
        auto rs = db.executeQuery(
            "select part_id, total_page, finish_page, "
            "(select count(*) from page_download_table p where p.book_id=t.book_id and p.part_id=t.part_id "
            "and p.status=2) as stored "
            "from part_download_table t where book_id=? and status<>6 order by create_timestamp asc, rowid asc",
            {bookId});
        if (!rs) return false;
        while (rs->next()) {
            const long long stored = rs->longForColumn("stored");
            const long long total = rs->longForColumn("total_page");
            // The counter is only raised here: a chapter whose stored pages do not exceed
            // finish_page is skipped, with its status untouched.
            if (stored <= rs->longForColumn("finish_page")) continue;
            const long long partID = rs->longForColumn("part_id");
            // A total of 0 does not count as finished here, whatever is stored. With finish_page 3
            // and 5 pages stored, a total of 5 writes 5 and status 6, while a total of 8 or 0
            // writes just the 5.
            bool ok = total > 0 && stored >= total
                          ? db.executeUpdate("update part_download_table set finish_page=?, status=6 "
                                             "where book_id=? and part_id=?",
                                             {stored, bookId, partID})
                          : db.executeUpdate("update part_download_table set finish_page=? where book_id=? and part_id=?",
                                             {stored, bookId, partID});
            if (!ok) return false;
            finished = finished || (total > 0 && stored >= total);
        }
        // A chapter found finished may end its book's run: the book's state follows.
        return !finished || DBOperator_book_download_table::followChapters(bookId);
    });
}

std::vector<long long> DBOperator_part_download_table::getDownloadCountsByBookID(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select count(*) as all_parts, coalesce(sum(status=6), 0) as finished from part_download_table where book_id=?",
        {bookId});
    // A failed query gives an empty vector, whereas a book without chapters gives {0, 0, 0}, so
    // callers have to check the size before indexing.
    if (!rs || !rs->next()) return {};
    const long long all = rs->longForColumn("all_parts");
    const long long finished = rs->longForColumn("finished");
    // The order is all, finished, unfinished: chapters at 6, 6, 3 give {3, 2, 1}.
    return {all, finished, all - finished};
}

std::vector<DPartModel> DBOperator_part_download_table::queryDownloadPartsByBookID(long long bookId, bool isAll,
                                                                                   bool isFinish) {
    std::string sql = std::string("select ") + kPartColumns + " from part_download_table where book_id=?";
    // isAll is tested first, so isFinish has no effect when it is set. Finished chapters are
    // sorted by id, highest first; the other two lists keep the queue order.
    if (isAll) {
        sql += " order by create_timestamp asc, rowid asc";
    } else if (isFinish) {
        sql += " and status=6 order by part_id desc";
    } else {
        sql += " and status<>6 order by create_timestamp asc, rowid asc";
    }
    return fullParts(sql, {bookId});
}

std::vector<DPartModel> DBOperator_part_download_table::queryDownloadPartsByBookID(long long bookId) {
    return queryDownloadPartsByBookID(bookId, true, false);
}

// With isAll off, the flag splits the book's chapters in two: true gives those at 6, false gives
// those at any other status.
std::vector<DPartModel> DBOperator_part_download_table::queryDownloadPartsByBookID(long long bookId, bool isFinish) {
    return queryDownloadPartsByBookID(bookId, false, isFinish);
}

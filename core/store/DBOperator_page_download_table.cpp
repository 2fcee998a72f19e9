/*
 * Tracks the download state of single pages and keeps the chapter's counters and status in step
 * with them. pageEndByBookID and resetPageByBookID change a page row and then let
 * recountPartByBookID count the chapter's pages afresh, all in one transaction, so that a repeated
 * or lost step cannot make the counters drift. The other methods read: work lists for the
 * downloader, a chapter's page names, and the recorded size and CRC-32 of stored files. A page is
 * at 0 while pending, 1 when failed and 2 when stored.
 */
#include "core/store/DBOperator_page_download_table.h"

#include "core/store/DB.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/OperatorSupport.h"

namespace {

// The join gives the callers the chapter's status to filter on and its time stamp to sort by, and
// leaves out pages whose chapter row is gone. The text ends in a space because each caller appends
// its where clause directly.
constexpr const char* kPageSelect =
    "select p.book_id, p.part_id, p.page_id, p.page_number, p.url, p.referer from page_download_table p "
    "join part_download_table t on p.book_id=t.book_id and p.part_id=t.part_id ";

}  // namespace

std::vector<DPageModel> DBOperator_page_download_table::queryAllDownloadingPages() {
    // Both statuses are needed: a paused chapter can still hold pages at 0, and those must not be
    // handed out. Equal time stamps fall back to the order in which the chapters, then the pages,
    // were inserted.
    return dbop::pagesOf(std::string(kPageSelect) +
                   "where p.status=0 and t.status=3 order by t.create_timestamp asc, t.rowid asc, p.rowid asc");
}

std::vector<DPageModel> DBOperator_page_download_table::queryAllForDownloadingOrFailedPages() {
    return dbop::pagesOf(std::string(kPageSelect) +
                   "where p.status in (0,1) and t.status in (3,5) "
                   "order by t.create_timestamp asc, t.rowid asc, p.rowid asc");
}

std::vector<std::string> DBOperator_page_download_table::getPagesFileNameByBookID(long long bookId, long long partID) {
    auto rs = DB::instance().executeQuery(
        "select page_id from page_download_table where book_id=? and part_id=? order by page_number asc, rowid asc",
        {bookId, partID});
    std::vector<std::string> names;
    while (rs && rs->next()) names.push_back(dbop::textOrEmpty(*rs, "page_id"));
    return names;
}

bool DBOperator_page_download_table::pageEndByBookID(long long bookId, long long partID, const std::string& pageID,
                                                     int stautus, bool& isPartFinish, bool& isPartFail,
                                                     std::uint64_t fileSize, std::uint32_t fileCrc) {
    auto& db = DB::instance();
    // Filled inside the transaction but turned into the caller's flags after it has succeeded, so
    // a failed write cannot report a chapter as ended.
    std::optional<DBOperator_part_download_table::Derived> derived;
    bool unchanged = false;
    const bool ok = db.inTransaction([&] {
        auto chapter = dbop::count("select count(*) from part_download_table where book_id=? and part_id=?",
                                   {bookId, partID});
        // A page can end after its chapter was deleted; it is refused here, before anything is
        // written.
        if (!chapter || *chapter == 0) return false;
        auto pageStatus = dbop::lastLong(
            "select status from page_download_table where book_id=? and part_id=? and page_id=?",
            {bookId, partID, pageID}, "status");
        // A second ending changes nothing, even if it reports a failure: the recorded size and
        // CRC-32 stay, and the call returns true without setting a flag.
        if (pageStatus && *pageStatus == PageDownloadStatus::Stored) {
            unchanged = true;  // already ended stored: counted once
            return true;
        }
        // A stored page records its file's size and CRC-32; any other ending clears them.
        const bool updated =
            stautus == PageDownloadStatus::Stored
                ? db.executeUpdate("update page_download_table set status=2, file_size=?, file_crc=? "
                                   "where book_id=? and part_id=? and page_id=?",
                                   {static_cast<long long>(fileSize), static_cast<long long>(fileCrc), bookId, partID,
                                    pageID})
                : db.executeUpdate("update page_download_table set status=?, file_size=null, file_crc=null "
                                   "where book_id=? and part_id=? and page_id=?",
                                   {static_cast<long long>(stautus), bookId, partID, pageID});
        if (!updated) return false;
        // Page files are renamed into place without a flush: the chapter is marked, so that the
        // next start checks its pages' contents, not only their sizes.
        if (stautus == PageDownloadStatus::Stored &&
            !db.executeUpdate("update part_download_table set pages_unflushed=1 where book_id=? and part_id=?",
                              {bookId, partID})) {
            return false;
        }
        // Runs after the page's update so that the counts include this page. With total_page 3,
        // two pages stored and this one failed, the chapter goes to 5 and derived->failed is set.
        // No result means the recount failed, and the page's change fails with it.
        derived = DBOperator_part_download_table::recountPartByBookID(bookId, partID);
        return derived.has_value();
    });
    if (!ok) return false;
    if (unchanged || !derived) return true;
    if (derived->finished) isPartFinish = true;
    if (derived->failed) isPartFail = true;
    return true;
}

std::optional<DBOperator_page_download_table::StoredFile> DBOperator_page_download_table::storedFileByBookID(
    long long bookId, long long partID, const std::string& pageID) {
    auto rs = DB::instance().executeQuery(
        "select file_size, file_crc from page_download_table where book_id=? and part_id=? and page_id=? and status=2",
        {bookId, partID, pageID});
    // Both values have to be present: a stored page with a NULL in either column counts as having
    // no record, not as a file of size 0.
    if (!rs || !rs->next() || rs->columnIsNull("file_size") || rs->columnIsNull("file_crc")) return std::nullopt;
    StoredFile file;
    file.size = static_cast<std::uint64_t>(rs->longForColumn("file_size"));
    // A 32-bit CRC fits the signed 64-bit value it was stored as, so the cast gives back the same
    // number, up to 4294967295.
    file.crc = static_cast<std::uint32_t>(rs->longForColumn("file_crc"));
    return file;
}

std::vector<DBOperator_page_download_table::StoredPage> DBOperator_page_download_table::queryStoredPages(
    std::optional<long long> bookId) {
    std::string sql = "select book_id, part_id, page_id, file_size, file_crc from page_download_table where status=2";
    std::vector<SqlValue> params;
    // The condition and its parameter are added together, so the number of question marks matches
    // params; without a book id the query covers all books.
    if (bookId) {
        sql += " and book_id=?";
        params.emplace_back(*bookId);
    }
    auto rs = DB::instance().executeQuery(sql + " order by rowid asc", params);
    std::vector<StoredPage> pages;
    while (rs && rs->next()) {
        StoredPage page;
        page.bookID = rs->longForColumn("book_id");
        page.partID = rs->longForColumn("part_id");
        page.pageID = dbop::textOrEmpty(*rs, "page_id");
        // A page without a full record is still listed, with file left empty, so the caller can
        // tell "stored but not recorded" from "not stored".
        if (!rs->columnIsNull("file_size") && !rs->columnIsNull("file_crc")) {
            page.file = StoredFile{static_cast<std::uint64_t>(rs->longForColumn("file_size")),
                                   static_cast<std::uint32_t>(rs->longForColumn("file_crc"))};
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

bool DBOperator_page_download_table::resetPageByBookID(long long bookId, long long partID, const std::string& pageID) {
    auto& db = DB::instance();
    return db.inTransaction([&] {
        // An update that matches no row still succeeds, so the change count decides whether the
        // page exists. It has to be read before the next statement replaces it.
        if (!db.executeUpdate("update page_download_table set status=0, file_size=null, file_crc=null "
                              "where book_id=? and part_id=? and page_id=?",
                              {bookId, partID, pageID}) ||
            db.lastChanges() == 0) {
            return false;
        }
        // A chapter that had ended has a pending page again; a paused or queued one stays as it is.
        if (!db.executeUpdate("update part_download_table set status=3 where book_id=? and part_id=? and status in (5, 6)",
                              {bookId, partID})) {
            return false;
        }
        // followChapters is called here as well because the recount calls it just for a chapter
        // that has ended. For a finished chapter of 10 pages, the update above sets 3, the recount
        // finds 9 stored and leaves it at 3, and the book has to follow to running.
        return DBOperator_part_download_table::recountPartByBookID(bookId, partID).has_value() &&
               DBOperator_book_download_table::followChapters(bookId);
    });
}

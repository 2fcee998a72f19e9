#include "core/store/StoredRepairs.h"

#include "core/store/DBOperator_part_download_table.h"

namespace StoredRepairs {

namespace {

// The page rows of the finished download of a read_history row's chapter (the row named `row`).
std::string downloadedPages(const std::string& row) {
    return "(select count(*) from page_download_table p where p.book_id=" + row + ".book_id and p.part_id=" + row +
           ".part_id)";
}

// The row's chapter is a finished download with page rows.
std::string downloadedWithPages(const std::string& row) {
    return "exists(select 1 from part_download_table c where c.book_id=" + row + ".book_id and c.part_id=" + row +
           ".part_id and c.status=" + std::to_string(DBOperator_part_download_table::kPartFinished) + ") and " +
           downloadedPages(row) + ">0";
}

// The comic's chapter read (bigbook_readpart, the record) of the read_history row `row`'s station
// book, when the row names another chapter.
const std::string kRecordOfHistory = "bigbook_readpart r where r.book_id=read_history.book_id and r.part_id is not null";
const std::string kHistoryOnAnotherChapter = "exists(select 1 from " + kRecordOfHistory +
                                             " and read_history.part_id is not r.part_id)";
std::string fromRecord(const std::string& column) {
    return "(select r." + column + " from " + kRecordOfHistory + " limit 1)";
}
// The record's count; a downloaded chapter's is its page rows, the count the reader shows.
std::string countOfRecord() {
    return "(select case when " + downloadedWithPages("r") + " then " + downloadedPages("r") +
           " else r.total_page end from " + kRecordOfHistory + " limit 1)";
}

// The row's chapter is a finished download with page rows, and the row's page lies past them.
std::string pastDownloadedPages(const std::string& row) {
    return "exists(select 1 from part_download_table c where c.book_id=" + row + ".book_id and c.part_id=" + row +
           ".part_id and c.status=" + std::to_string(DBOperator_part_download_table::kPartFinished) + ") and " +
           downloadedPages(row) + ">0 and " + row + ".page_number>" + downloadedPages(row);
}

}  // namespace

const std::vector<Repair>& repairs() {
    static const std::vector<Repair> list = {
        // An earlier version's history write set readpart_name to "未看" whatever was read, so that
        // 书架 → 历史 said nothing was read of a comic whose last read chapter bigbook_readpart
        // names. "未看" beside a named last read chapter is never true: the chapter's name goes in.
        // A last read chapter without a name gives none to put in, and its row stays as it is.
        {"the history's last read chapter",
         "select exists(select 1 from bigbook_info b join bigbook_readpart r on r.bigbook_id=b.bigbook_id "
         "where b.readpart_name='未看' and ifnull(r.part_name,'') not in ('','未看'))",
         "update bigbook_info set readpart_name=(select r.part_name from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id) "
         "where readpart_name='未看' and exists(select 1 from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id and ifnull(r.part_name,'') not in ('','未看'))"},
        // A comic's chapter read is kept in three places, bigbook_readpart being the record (what
        // 继续阅读 and the shelf open). An earlier version wrote the record alone when a chapter was
        // entered from the download list or a tile, so that a kill before the reading wrote again
        // left the station's read_history row and 书架 → 历史 on the chapter before. They follow
        // the record: the station's row takes its chapter from the first page (the page kept was
        // another chapter's) with its count, and the history its name.
        {"the chapter read, where the station's reading position names another chapter",
         "select exists(select 1 from read_history where " + kHistoryOnAnotherChapter + ")",
         "update read_history set part_id=" + fromRecord("part_id") + ", part_number=" + fromRecord("part_number") +
             ", total_page=" + countOfRecord() + ", part_size=" + fromRecord("total_size") +
             ", page_number=1 where " + kHistoryOnAnotherChapter},
        {"the chapter read, where the history names another chapter",
         "select exists(select 1 from bigbook_info b join bigbook_readpart r on r.bigbook_id=b.bigbook_id "
         "where ifnull(r.part_name,'') not in ('','未看') and b.readpart_name is not r.part_name)",
         "update bigbook_info set readpart_name=(select r.part_name from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id) where exists(select 1 from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id and ifnull(r.part_name,'') not in ('','未看') "
         "and bigbook_info.readpart_name is not r.part_name)"},
        // Reading positions stored past their chapter's end: an earlier version kept the page of a
        // chapter list's count when the page list brought fewer pages ("18 of 16"), and a chapter
        // can become shorter. 继续阅读 opens the stored page, so each is brought within the chapter:
        // a downloaded chapter's page rows bound it first (its count becomes theirs), then the count
        // stored with the position; a page below 1 becomes the first.
        {"reading positions past a downloaded chapter's pages",
         "select exists(select 1 from read_history h where " + pastDownloadedPages("h") + ")",
         "update read_history set page_number=" + downloadedPages("read_history") +
             ", total_page=" + downloadedPages("read_history") + " where " + pastDownloadedPages("read_history")},
        // A downloaded chapter's count is its pages, the count the reader shows: an earlier version
        // stored the chapter list's count with a chapter entered from its tile ("1 of 18" for a
        // chapter of 16 pages). The page stays within the pages.
        {"the page count of a downloaded chapter read",
         "select exists(select 1 from bigbook_readpart where " + downloadedWithPages("bigbook_readpart") +
             " and total_page is not " + downloadedPages("bigbook_readpart") + ")",
         "update bigbook_readpart set total_page=" + downloadedPages("bigbook_readpart") + " where " +
             downloadedWithPages("bigbook_readpart") + " and total_page is not " + downloadedPages("bigbook_readpart")},
        {"the page count of a downloaded chapter's reading position",
         "select exists(select 1 from read_history where " + downloadedWithPages("read_history") +
             " and total_page is not " + downloadedPages("read_history") + ")",
         "update read_history set page_number=min(ifnull(page_number,1), " + downloadedPages("read_history") +
             "), total_page=" + downloadedPages("read_history") + " where " + downloadedWithPages("read_history") +
             " and total_page is not " + downloadedPages("read_history")},
        {"reading positions past their chapter's page count",
         "select exists(select 1 from read_history where total_page>0 and page_number>total_page)",
         "update read_history set page_number=total_page where total_page>0 and page_number>total_page"},
        {"reading positions before the first page",
         "select exists(select 1 from read_history where ifnull(page_number,0)<1)",
         "update read_history set page_number=1 where ifnull(page_number,0)<1"},
    };
    return list;
}

}  // namespace StoredRepairs

#include "core/store/StoredRepairs.h"

#include "core/store/DBOperator_part_download_table.h"

namespace StoredRepairs {

namespace {

// The page rows of the finished download of a read_history row's chapter (the row named `row`).
std::string downloadedPages(const std::string& row) {
    return "(select count(*) from page_download_table p where p.book_id=" + row + ".book_id and p.part_id=" + row +
           ".part_id)";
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
        // Reading positions stored past their chapter's end: an earlier version kept the page of a
        // chapter list's count when the page list brought fewer pages ("18 of 16"), and a chapter
        // can become shorter. 继续阅读 opens the stored page, so each is brought within the chapter:
        // a downloaded chapter's page rows bound it first (its count becomes theirs), then the count
        // stored with the position; a page below 1 becomes the first.
        {"reading positions past a downloaded chapter's pages",
         "select exists(select 1 from read_history h where " + pastDownloadedPages("h") + ")",
         "update read_history set page_number=" + downloadedPages("read_history") +
             ", total_page=" + downloadedPages("read_history") + " where " + pastDownloadedPages("read_history")},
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

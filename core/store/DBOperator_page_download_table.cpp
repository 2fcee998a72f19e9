#include "core/store/DBOperator_page_download_table.h"

#include "core/store/DB.h"
#include "core/store/OperatorSupport.h"

std::vector<DPageModel> DBOperator_page_download_table::queryAllDownloadingPages() {
    auto rs = DB::instance().executeQuery(
        "select p.book_id, p.part_id, p.page_id, p.url from page_download_table p join part_download_table t "
        "on p.book_id=t.book_id and p.part_id=t.part_id where p.status=0 and t.status=3 "
        "order by t.create_timestamp asc, t.rowid asc, p.rowid asc");
    std::vector<DPageModel> pages;
    while (rs && rs->next()) {
        DPageModel page;
        page.bookID = rs->longForColumn("book_id");
        page.partID = rs->longForColumn("part_id");
        page.pageID = dbop::textOrEmpty(*rs, "page_id");
        page.url = dbop::textOrEmpty(*rs, "url");
        pages.push_back(std::move(page));
    }
    return pages;
}

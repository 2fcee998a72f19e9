#pragma once
// Table page_download_table: one row per page of a chapter whose page list is stored. Page states:
// 0 pending, 1 failed, 2 stored.
#include <vector>

#include "core/store/DPageModel.h"

class DBOperator_page_download_table {
public:
    // Pending pages of chapters whose pages are running, all books, oldest queued chapter first,
    // with their book id, chapter id, page id and address; empty when there are none.
    static std::vector<DPageModel> queryAllDownloadingPages();
};

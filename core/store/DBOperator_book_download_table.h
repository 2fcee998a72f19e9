#pragma once
// Table book_download_table: one row per book that has downloads, with its download run state
// (column download_state: 3 running, 4 paused).
#include <vector>

#include "core/store/DBookModel.h"

class DBOperator_book_download_table {
public:
    // Creates the book's row, or refreshes its time stamp when it exists.
    [[nodiscard]] static bool tryUpdateBookDownload(long long bookId);
    static bool queryBookIsDownloaded(long long bookId);
    [[nodiscard]] static bool deleteDownloadBookByBookID(long long bookId);
    // The download list: books with both a book information row and a download row, newest
    // download row first, with their chapter counts and run state.
    static std::vector<DBookModel> queryDownloadingBooks();
};

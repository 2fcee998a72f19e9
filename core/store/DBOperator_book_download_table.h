#pragma once
// Table book_download_table: one row per book that has downloads, with its download run state
// (column download_state: 3 running, 4 paused). The chapters' rows in part_download_table are the
// record of what runs: a book runs while any of its chapters is queued or downloading (0, 3), and is
// paused while none is and any other is unfinished. The column follows them: every change of a
// chapter's status (a control, a chapter's end, a page found missing) writes it in the same
// transaction, each start repairs it, and the list derives the state from the chapters when it
// reads.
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
    // Sets the book's download_state to what its chapters say (see above); a book with no
    // unfinished chapter keeps its value. Runs inside the caller's transaction.
    [[nodiscard]] static bool followChapters(long long bookId);
    // The same rule over chapter statuses at hand (as a screen shows them): 3, 4, or `kept` when no
    // chapter is unfinished.
    static int stateOfChapters(const std::vector<int>& statuses, int kept);
    // At start, in one transaction: book rows without a chapter row (a process ended between the
    // two writes of an earlier version) are removed, and every book's download_state follows its
    // chapters.
    [[nodiscard]] static bool repairFromChapters();
};

#pragma once
// Table part_download_table: one row per chapter queued for download, with the chapter's page
// counters and its PartDownloadStatus (see DPartModel.h).
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/store/BookPart.h"
#include "core/store/DPageModel.h"
#include "core/store/DPartModel.h"

class DBOperator_part_download_table {
public:
    static constexpr long long kPartFinished = 6;

    // The book's chapter ids as decimal texts, oldest queued first, whatever their state; nothing
    // when the book has no row.
    static std::optional<std::vector<std::string>> queryDownloadPartIDsByBookID(long long bookId);
    // Every (book, chapter) pair that has a row; nothing when the table can't be read.
    static std::optional<std::set<std::pair<long long, long long>>> queryAllChapterIds();
    // True when the chapter's row is finished; false for another state or no row.
    static bool isPartFinishByBookID(long long bookId, long long partID);
    // The book's finished chapters, each with the number of its page rows (0 without any), in one
    // query: what the reader needs of every chapter when a comic opens.
    static std::unordered_map<long long, long long> finishedPartPageCountsByBookID(long long bookId);

    // The book's finished chapters, highest chapter number first: the reader's offline chapter list.
    static std::vector<BookPart> getFinishedDownloadBookPartByBookID(long long bookId);
    // Queues a chapter: an existing row goes back to 0; a new row takes the record's name,
    // number, size, page count, address and version, with counters 0.
    [[nodiscard]] static bool tryUpdatePartUrlDownloadByBookID(long long bookId, const DPartModel& part);
    [[nodiscard]] static bool tryUpdatePartPageCountByBookID(long long bookId, long long partId, long long pageCount);
    // Stores a chapter's page list in one transaction. Page rows already present are kept: stored
    // pages stay stored, failed and pending pages become pending with the new address and referer,
    // rows missing from the new list go, and then their page files. `total_page` becomes the list's
    // length, the counters the counts of stored and failed pages, and the chapter goes to 6 when
    // every page is stored, else to 3. An empty list is refused without any statement.
    [[nodiscard]] static bool onUrlsSuccessByBookID(long long bookId, long long partID, const std::vector<DPageModel>& pages);
    // The chapter's status, and its book's run state with it (in one transaction, or the caller's).
    [[nodiscard]] static bool updatePartStatusByBookID(long long bookId, long long partID, int stautus);
    // Resume and retry of one chapter, inside the caller's transaction: the chapter goes to 3 with
    // `fail_page` 0 and its failed pages pending again, and its pending pages are answered in table
    // order. With none pending (no page list yet, or every page stored) it goes to 0 instead and
    // answers none: its page list is to be asked for again. Nothing when a statement fails.
    static std::optional<std::vector<DPageModel>> resumePartInTransaction(long long bookId, long long partID);
    // The chapter's row with every field but `selected`; nothing when it has none.
    static std::optional<DPartModel> queryPartByBookID(long long bookId, long long partID);
    // Deletes the downloads of these chapters (book, chapter) in one transaction: each chapter's row
    // and page rows, and the book row of every book left without a chapter row. All of them or, when
    // any statement or the commit fails (a disk with no room for the database's log), none.
    [[nodiscard]] static bool deleteDownloadedChapters(const std::vector<std::pair<long long, long long>>& chapters);
    // Chapters of every book at one status, oldest queued first (book, chapter, address, version).
    static std::vector<DPartModel> queryPartsByStatus(int status);
    // True when the book has chapter rows and every one is finished.
    static bool checkIfDownloadFinishedWithBookId(long long bookId);
    // Repair pass over the book's unfinished chapters: a chapter whose stored pages outnumber its
    // `finish_page` takes that count, and goes to 6 when it covers a known page count.
    static void updatePartdownloadtableFinishCountFromPageDownloadTableWithBookId(long long bookId);
    // Chapters (book, chapter) holding pages stored since their files were last flushed to disk:
    // those a process wrote and no start-up check has flushed since.
    static std::vector<std::pair<long long, long long>> queryPartsWithUnflushedPages();
    // Clears the mark of those chapters, once their files are checked and flushed.
    [[nodiscard]] static bool markPagesFlushed(const std::vector<std::pair<long long, long long>>& parts);
    // Chapters whose page list is to be asked for: those of every book at 0 or 2, and those at 3
    // without page rows, oldest queued first (book, chapter, address, version).
    static std::vector<DPartModel> queryPartsForDownloadingOrFailed();
    // [all chapter rows, those finished, all − finished], from one query; empty when it fails.
    static std::vector<long long> getDownloadCountsByBookID(long long bookId);
    // isAll: every chapter, oldest queued first; else isFinish: finished chapters, highest chapter
    // id first; else the unfinished ones, oldest queued first. Every field but `selected`.
    static std::vector<DPartModel> queryDownloadPartsByBookID(long long bookId, bool isAll, bool isFinish);
    static std::vector<DPartModel> queryDownloadPartsByBookID(long long bookId);
    static std::vector<DPartModel> queryDownloadPartsByBookID(long long bookId, bool isFinish);

    // Shared with the page table: sets the chapter's counters to the counts of its stored and
    // failed pages and applies the status rules of a page ending. Runs inside the caller's
    // transaction. Nothing when the chapter row is missing or a statement fails; otherwise the
    // status set (6 or 5) or the status left as it was.
    struct Derived {
        int status = 0;
        bool finished = false;
        bool failed = false;
    };
    static std::optional<Derived> recountPartByBookID(long long bookId, long long partID);
};

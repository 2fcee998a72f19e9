#pragma once
// Table page_download_table: one row per page of a chapter whose page list is stored, with its
// PageDownloadStatus (see DPageModel.h). A stored page's row keeps the size and CRC-32 of its file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/store/DPageModel.h"

class DBOperator_page_download_table {
public:
    // Pending pages of chapters whose pages are running, all books, oldest queued chapter first,
    // with their book id, chapter id, page id, address and referer; empty when there are none.
    static std::vector<DPageModel> queryAllDownloadingPages();

    // Ends one page in one transaction: the page takes `stautus` (1 failed, 2 stored, with its
    // file's size and CRC-32), the chapter's `finish_page` and `fail_page` become the counts of its
    // stored and failed pages, and the chapter goes to 6 when every page is stored (isPartFinish
    // set) or to 5 when every page has ended and one failed (isPartFail set). A page already stored
    // is not ended again. A stored page marks its chapter as holding pages not yet flushed to disk
    // (see DBOperator_part_download_table::queryPartsWithUnflushedPages). False, with the flags
    // untouched, when the chapter row is missing or a statement fails. The flags are only ever set
    // to true.
    [[nodiscard]] static bool pageEndByBookID(long long bookId, long long partID, const std::string& pageID, int stautus,
                                bool& isPartFinish, bool& isPartFail, std::uint64_t fileSize = 0,
                                std::uint32_t fileCrc = 0);
    // Every page not stored (pending or failed) of chapters running or ended with failures, oldest
    // queued chapter first: what an interrupted chapter still needs, whether its process stopped,
    // a page failed while others were pending, or the chapter was ended early because its pages'
    // endings could not be recorded (a full disk).
    static std::vector<DPageModel> queryAllForDownloadingOrFailedPages();
    // The chapter's page ids (the page file names), any status, by page number.
    static std::vector<std::string> getPagesFileNameByBookID(long long bookId, long long partID);

    // What a stored page's row records of its file.
    struct StoredFile {
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
    };
    // The recorded size and CRC-32 of a stored page; nothing when the page is not stored or its row
    // records none.
    static std::optional<StoredFile> storedFileByBookID(long long bookId, long long partID, const std::string& pageID);
    // A stored page with what its row records of its file (nothing when the row records none).
    struct StoredPage {
        long long bookID = 0;
        long long partID = 0;
        std::string pageID;
        std::optional<StoredFile> file;
    };
    // Every stored page, or those of one book, in table order.
    static std::vector<StoredPage> queryStoredPages(std::optional<long long> bookId = std::nullopt);
    // Sends a page back to pending (its file was found damaged or missing) and re-derives its
    // chapter in one transaction: the counters become the counts again, and a chapter that had
    // ended (5 or 6) runs again (3). False when the page or chapter row is missing.
    [[nodiscard]] static bool resetPageByBookID(long long bookId, long long partID, const std::string& pageID);
};

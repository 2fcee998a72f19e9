/*
 * Takes removal and listing requests from the download screens and passes them to the download
 * manager and the chapter table. Removals run one after another on queue_, and their outcome is
 * then posted to the main loop. Listings bypass that queue: they query the table directly, so they
 * don't wait for removals still queued.
 */
#include "library/download/DownloadDataProvider.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/store/DBOperator_part_download_table.h"
#include "library/download/DEradazManager.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/MainLoop.h"

namespace {

// An id from a screen's list: a positive integer, or a text of decimal digits naming one.
std::optional<long long> decimalId(const platform::Value& value) {
    if (value.is_number_integer()) {
        // An unsigned value beyond the signed 64-bit range turns negative here, so the test below
        // refuses it: 2^64 - 1 becomes -1.
        const long long id = value.get<long long>();
        if (id > 0) return id;
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    // Eighteen digits give at most 10^18 - 1, so the sum below can't overflow a 64-bit number.
    // Leading zeros count towards the limit.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "120" goes 1, 12, 120.
        id = id * 10 + (c - '0');
    }
    // Only a text made up of zeros, such as "000", gets refused here.
    if (id <= 0) return std::nullopt;
    return id;
}

}  // namespace

DownloadDataProvider& DownloadDataProvider::instance() {
    static DownloadDataProvider provider;
    return provider;
}

DownloadDataProvider::DownloadDataProvider() : queue_(kQueueName) {}

void DownloadDataProvider::removeDownloadByBookidNumbers(const nlohmann::json& bookIds, const nlohmann::json& partIds,
                                                         std::function<void(bool removed)> complication) {
    std::vector<std::pair<long long, long long>> chapters;
    // Pairing is by index, so lists of unequal length are dropped whole rather than matched up to
    // the shorter one.
    if (bookIds.is_array() && partIds.is_array() && bookIds.size() == partIds.size()) {
        for (std::size_t i = 0; i < bookIds.size(); ++i) {
            const auto bookId = decimalId(bookIds[i]);
            const auto partId = decimalId(partIds[i]);
            if (bookId && partId) chapters.emplace_back(*bookId, *partId);
        }
    }
    // Callers show a loading indicator until the completion: it comes in every case.
    queue_.async([chapters = std::move(chapters), complication = std::move(complication)]() mutable {
        const bool removed = DEradazManager::getInstance().deleteChapters(chapters);
        if (!complication) return;
        // Moving the captured completion out requires the outer lambda to be mutable.
        platform::MainLoop::instance().post([complication = std::move(complication), removed] { complication(removed); });
    });
}

void DownloadDataProvider::removeDownloadsOfBooks(const std::vector<long long>& bookIds,
                                                  std::function<void(bool removed)> complication) {
    // The ids are captured by copy, since the caller's vector may be gone when the queue gets to
    // this.
    queue_.async([bookIds, complication = std::move(complication)]() mutable {
        const bool removed = DEradazManager::getInstance().deleteBooks(bookIds);
        if (!complication) return;
        platform::MainLoop::instance().post([complication = std::move(complication), removed] { complication(removed); });
    });
}

void DownloadDataProvider::getDownloadPartsWithType(const std::string& key, long long bookID,
                                                    std::function<void(std::vector<DPartModel>)> completion) {
    // The query itself also runs on the main loop, in a later turn, so the completion never runs
    // inside this call.
    platform::MainLoop::instance().post([this, key, bookID, completion = std::move(completion)] {
        auto parts = getDownloadDataByKey(key, bookID);
        if (completion) completion(std::move(parts));
    });
}

std::vector<DPartModel> DownloadDataProvider::getDownloadDataByKey(const std::string& key, long long bookID) {
    // Keys are compared exactly: "downloading" in lower case matches neither kind and gives every
    // chapter.
    auto parts = key == kKeyDownloading       ? DBOperator_part_download_table::queryDownloadPartsByBookID(bookID, false)
                 : key == kKeyCompliteDownload ? DBOperator_part_download_table::queryDownloadPartsByBookID(bookID, true)
                                               : DBOperator_part_download_table::queryDownloadPartsByBookID(bookID);
    DEradazManager::getInstance().showUnrecordedEnds(parts);
    return parts;
}

void DownloadDataProvider::drain() { queue_.drain(); }

/*
 * Both answers check the download table first and fall back to the size of the cached page list,
 * so countAtHand has a value in the same cases where areAtHand is true.
 */
#include "core/store/ChapterPages.h"

#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "platform/foundation/DecimalText.h"

bool ChapterPages::areAtHand(const std::string& bookId, const std::string& partId) {
    const auto book = platform::decimalValue(bookId);
    const auto chapter = platform::decimalValue(partId);
    if (!book || !chapter) return false;
    if (DBOperator_part_download_table::isPartFinishByBookID(*book, *chapter)) return true;
    // One id asked gives one count, 0 without a list; a list held in memory because it could not
    // be stored counts too.
    const auto counts = ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(bookId, {partId});
    return !counts.empty() && counts.front() > 0;
}

std::optional<long long> ChapterPages::countAtHand(const std::string& bookId, const std::string& partId) {
    const auto book = platform::decimalValue(bookId);
    const auto chapter = platform::decimalValue(partId);
    if (!book || !chapter) return std::nullopt;
    if (DBOperator_part_download_table::isPartFinishByBookID(*book, *chapter)) {
        const auto files = static_cast<long long>(DBOperator_page_download_table::getPagesFileNameByBookID(*book, *chapter).size());
        // Finished with 0 page rows still answers 1, with 24 rows 24, so a finished chapter never
        // counts as empty.
        return files > 0 ? files : 1;
    }
    const auto counts = ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(bookId, {partId});
    if (counts.empty() || counts.front() <= 0) return std::nullopt;
    return counts.front();
}

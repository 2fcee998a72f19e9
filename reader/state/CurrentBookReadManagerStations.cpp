// The reading-state manager's station: the chapters a station book gives the reading, and the
// comic's other station the reading goes on at when the one it was opened at offers nothing now.
#include <algorithm>

#include "core/net/NetHTTPServer.h"
#include "core/store/CachedChapterList.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "reader/state/ChapterInPlace.h"
#include "reader/state/CurrentBookReadManager.h"

namespace {

std::vector<std::shared_ptr<BookPart>> shared(std::vector<BookPart> parts) {
    std::vector<std::shared_ptr<BookPart>> list;
    list.reserve(parts.size());
    for (auto& part : parts) list.push_back(std::make_shared<BookPart>(std::move(part)));
    return list;
}

// The comic's stations as last answered, in their order.
std::vector<long long> stationsOfComic(long long bigBookId) {
    std::vector<long long> stations;
    for (const auto& station : DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(bigBookId))
        stations.push_back(longValue(station, "book_id"));
    return stations;
}

}  // namespace

CurrentBookReadManager::StationChapters CurrentBookReadManager::chaptersOfStation(const std::string& bookId,
                                                                                  bool gone) const {
    const auto list = gone ? nullptr : CachedChapterList::forBook(bookId);
    std::vector<BookPart> cached = list ? list->parts : std::vector<BookPart>{};
    std::vector<BookPart> downloaded;
    if (auto id = platform::decimalValue(bookId)) downloaded = DBOperator_part_download_table::getFinishedDownloadBookPartByBookID(*id);

    StationChapters chapters;
    chapters.replyEmpty = list && list->parts.empty();
    if (NetHTTPServer::dataNetworkTypeFromStatusBar() != 0) {
        // Without a cached list (or with one listing nothing) a downloaded comic still opens, from its
        // finished chapters, which the station's own list, when there is one, still judges.
        chapters.stationReply = list != nullptr;
        chapters.parts = shared(cached.empty() ? std::move(downloaded) : std::move(cached));
    } else {
        chapters.stationReply = downloaded.empty() && !cached.empty();
        chapters.parts = shared(downloaded.empty() ? std::move(cached) : std::move(downloaded));
    }
    return chapters;
}

bool CurrentBookReadManager::stationGoneFromComic(const std::string& bookId) const {
    const auto station = platform::decimalValue(bookId);
    if (!station) return false;
    const auto stations = stationsOfComic(bookInfo_->bigBookId);
    return !stations.empty() && std::find(stations.begin(), stations.end(), *station) == stations.end();
}

bool CurrentBookReadManager::goOnAtAnotherStation(const std::string& from) {
    auto& info = *bookInfo_;
    const auto opened = info.currentBookPart;
    if (!opened) return false;
    // The station the comic's page shows first, then the others in the comic's order.
    std::vector<long long> stations = stationsOfComic(info.bigBookId);
    const long long shown = DBOperator_bigbook_info::queryReadBookIdWithBigBookId(info.bigBookId);
    if (const auto at = std::find(stations.begin(), stations.end(), shown); at != stations.end())
        std::rotate(stations.begin(), at, at + 1);
    for (const long long station : stations) {
        const std::string id = std::to_string(station);
        if (id == from) continue;
        StationChapters chapters = chaptersOfStation(id, false);
        const auto chapter = ChapterInPlace::of(*opened, chapters.parts);
        if (!chapter) continue;
        platform::Log::line("reader: station " + from + " offers " + opened->partName.value_or("the chapter read") +
                            " no more; it is read on at station " + id + " as " + chapter->partName.value_or("?"));
        info.currentPageNumber = ChapterInPlace::pageOf(*chapter, *opened, currentPositionWithinChapter());
        info.currentBookId = id;
        info.bookPartList = std::move(chapters.parts);
        info.currentBookPart = chapter;
        info.bookPartId = chapter->part_id;
        readerSetup_->isBarComic = ComicCacheManager::bookPartsSizeType(id) == 4;
        readerSetup_->partVersion = DBOperator_book_info::getPartVersionFromBookID(station);
        unlistedChapterId_.reset();
        unlistedChapterHasNoPages_ = false;
        return true;
    }
    return false;
}

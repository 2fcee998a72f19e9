/*
 * Holds the state of the reading in progress and translates between the chapter list, kept newest
 * first, and the sections and items on screen, whose direction depends on the hand mode. A reading
 * starts with refreshManager, which loads the chapters, settles their page counts and then the
 * current position. After that changToIndexPath records each move, and quitBookReader writes the
 * history a last time and empties the list. Page models are built on request from the download
 * tables or the cached page lists and are not stored here.
 */
#include "reader/state/CurrentBookReadManager.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/ReadHistoryWriter.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/foundation/DecimalText.h"
#include "platform/runtime/MainLoop.h"  // Timer
#include "reader/state/ChapterInPlace.h"
#include "reader/state/PageList.h"
#include "reader/state/PartUrlListRequest.h"
#include "reader/state/ReadFileHelper.h"

using platform::Value;

CurrentBookReadManager& CurrentBookReadManager::shareCurrentBookReadManager() {
    // Created on the first call and kept until the process ends, so references to it stay valid
    // throughout.
    static CurrentBookReadManager manager;
    return manager;
}

CurrentBookReadManager::CurrentBookReadManager()
    : bookInfo_(std::make_unique<CurrentBookInfo>()),
      readerSetup_(std::make_unique<CurrentReaderSetup>()) {}

CurrentBookReadManager::~CurrentBookReadManager() {
    if (updateHistoryTimer_) updateHistoryTimer_->invalidate();
}

std::filesystem::path CurrentBookReadManager::pathForImageCache() { return ReadFileHelper::readCacheRootDir(); }

// --- a reading ---

void CurrentBookReadManager::beginReading() { ++readingCounter_; }

void CurrentBookReadManager::refreshManager() {
    ++readingCounter_;
    preReadStatus_ = kPreReadUnanswered;
    partUrlListQueue_.clear();
    userHasReadBookParts_.clear();
    // The previous repeating timer is stopped before it is replaced; otherwise both would go on
    // writing the history.
    if (updateHistoryTimer_) updateHistoryTimer_->invalidate();
    updateHistoryTimer_ = platform::Timer::scheduled(kHistoryInterval, true, [] {
        CurrentBookReadManager::shareCurrentBookReadManager().updateReadHistory();
    });
    // The order is fixed: counts are worked out for the list just loaded, and the current page is
    // fitted to its chapter only once that chapter's count is known.
    getBookPartList();
    collectBookPagesInfo();
    followListedChapter();
}

void CurrentBookReadManager::followListedChapter() {
    auto& info = *bookInfo_;
    // This is a reference to the very field replaced below, so the loop has to end right after the
    // assignment. The pointer comparison skips a list that already holds the opened object.
    const auto& opened = info.currentBookPart;
    if (!opened) return;
    // One object per chapter: the reading's current chapter is the one of its list, whose count the
    // screen changes when the page list comes, so that the strip, the panels and the history see the
    // count the reader shows.
    for (const auto& part : info.bookPartList) {
        if (part && part != opened && part->part_id == opened->part_id) {
            info.currentBookPart = part;
            break;
        }
    }
    info.currentPageNumber = info.currentBookPart->pageWithinChapter(info.currentPageNumber);
}

long long CurrentBookReadManager::currentPositionWithinChapter() const {
    const auto& info = *bookInfo_;
    // With no chapter there is no upper bound to apply, only the lower one: 0 becomes 1.
    return info.currentBookPart ? info.currentBookPart->pageWithinChapter(info.currentPageNumber)
                                : std::max(1LL, info.currentPageNumber);
}

void CurrentBookReadManager::getBookPartList() {
    readerSetup_->netType = Tool::getNetWorkType();
    const std::string bookId = bookInfo_->currentBookId.value_or("");
    const bool gone = stationGoneFromComic(bookId);
    StationChapters chapters = chaptersOfStation(bookId, gone);
    // A station that no longer offers the comic anything (gone from the comic's stations, or its own
    // list now empty) leaves the reading to a station that does, unless the opened chapter is at
    // hand here (downloaded: the person has its pages).
    const auto& opened = bookInfo_->currentBookPart;
    const bool offersNothing = gone || chapters.replyEmpty;
    // When another station takes over, this station's chapters are dropped unstored. If the opened
    // chapter is downloaded, or no other station can take over, the reading carries on here with
    // what was found.
    if (offersNothing && opened && !isFinished(*opened) && goOnAtAnotherStation(bookId)) return;
    readerSetup_->isBarComic = ComicCacheManager::bookPartsSizeType(bookId) == 4;
    bookInfo_->bookPartList = std::move(chapters.parts);
    // The chapters were moved out above, but the reply flag is a separate member and still holds
    // its value.
    listOpenedChapter(chapters.stationReply);
}

void CurrentBookReadManager::listOpenedChapter(bool stationList) {
    auto& list = bookInfo_->bookPartList;
    const auto& opened = bookInfo_->currentBookPart;
    // Both marks belong to one loaded list, so they are cleared before the early returns below.
    unlistedChapterId_.reset();
    unlistedChapterHasNoPages_ = false;
    if (list.empty() || !opened || !opened->part_id || opened->part_id->empty()) return;
    for (const auto& part : list) {
        if (part->part_id == opened->part_id) return;
    }
    // Only a list that came from the station can prove a chapter unlisted. The mark is what later
    // lets listedChapterInPlaceOf offer a replacement.
    if (stationList) unlistedChapterId_ = opened->part_id;
    // Newest first: before the first chapter of a lower number.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const auto& part) { return part->partnumber < opened->partnumber; });
    // With 9, 8 and 6 listed, an opened 7 goes in before 6; a number lower than all of them goes
    // to the end.
    list.insert(at, opened);
}

void CurrentBookReadManager::collectBookPagesInfo() {
    bookInfo_->sumTotalPages = 0;
    // Starts out true and falls at the first chapter that is neither downloaded nor has a cached
    // page list.
    bookInfo_->pureLocalReader = true;
    auto& list = bookInfo_->bookPartList;
    // What decides each chapter's count, read for the whole list at once (one query for the
    // finished chapters, one pass over the heads of the cached page lists): a long comic opens
    // without a database query and a whole page list read per chapter.
    const std::string bookId = bookInfo_->currentBookId.value_or("");
    const auto book = platform::decimalValue(bookId);
    const auto finished = book ? DBOperator_part_download_table::finishedPartPageCountsByBookID(*book)
                               : std::unordered_map<long long, long long>{};
    std::vector<std::string> ids;
    ids.reserve(list.size());
    // The ids keep the order of the list, so one index serves the chapter, its id and its cached
    // count.
    for (const auto& part : list) ids.push_back(part->part_id.value_or(""));
    const auto listed = ComicCacheManager::cachedBookPartImageUrlCountsWithBookId(bookId, ids);
    // The test lowers the index after comparing it, so the unsigned counter reaches 0 without
    // wrapping round.
    for (std::size_t i = list.size(); i-- > 0;) {
        BookPart& part = *list[i];
        const auto chapter = finished.empty() ? std::nullopt : platform::decimalValue(ids[i]);
        const auto pageRows = chapter ? finished.find(*chapter) : finished.end();
        if (pageRows != finished.end()) {
            // A finished chapter with no page rows still gets one page, so that it keeps a place
            // in the reader.
            part.totalpage = pageRows->second > 0 ? pageRows->second : 1;
            part.totalpageStandsIn = false;
        } else if (listed[i] > 0) {
            part.totalpage = listed[i];
            part.totalpageStandsIn = false;
        } else {
            bookInfo_->pureLocalReader = false;
            // A positive count already on the chapter is kept. Without one, a single page stands
            // in and is marked as such. Chapters of 20 downloaded, 15 cached and an unknown number
            // of pages thus add up to 36.
            if (part.totalpage <= 0) {
                part.totalpage = 1;
                part.totalpageStandsIn = true;
            }
        }
        if (!(part.partsize > 0)) part.partsize = kDefaultPartSize;
        bookInfo_->sumTotalPages += part.totalpage;
    }
}

void CurrentBookReadManager::quitBookReader() {
    if (updateHistoryTimer_) updateHistoryTimer_->invalidate();
    updateHistoryTimer_.reset();
    // The last history write and an accepted pre-read run while the chapter list is still filled;
    // the list is emptied at the very end.
    updateReadHistory();
    if (preReadStatus_ == kPreReadAccepted) preReadBookPartFunction();
    userHasReadBookParts_.clear();
    partUrlListQueue_.clear();
    bookInfo_->bookPartList.clear();
}

// --- positions ---

bool CurrentBookReadManager::isCurrentPartLastPart() const {
    const auto& list = bookInfo_->bookPartList;
    // The newest chapter is at the front. The check for a current id matters because two absent
    // ids would compare equal.
    return !list.empty() && bookInfo_->bookPartId && list.front()->part_id == bookInfo_->bookPartId;
}

bool CurrentBookReadManager::isCurrentPartFirstPart() const {
    const auto& list = bookInfo_->bookPartList;
    return !list.empty() && bookInfo_->bookPartId && list.back()->part_id == bookInfo_->bookPartId;
}

long long CurrentBookReadManager::elementOfSection(long long section) const {
    // In left-hand mode sections follow the list; otherwise they are mirrored, so that of 5
    // chapters the newest, element 0, is section 4. The mirroring is its own inverse, which is why
    // sectionOfElement uses the same formula.
    return leftHand() ? section : chapterCount() - 1 - section;
}

long long CurrentBookReadManager::sectionOfElement(long long element) const {
    return leftHand() ? element : chapterCount() - 1 - element;
}

long long CurrentBookReadManager::entryOfItem(long long item, long long count) const {
    // Entries run from the first page to the last. In left-hand mode item 0 of 10 is entry 9, the
    // last page; otherwise it is entry 0.
    return leftHand() ? count - 1 - item : item;
}

long long CurrentBookReadManager::pageNumberOfItem(long long item, long long totalPages) const {
    // The same mirroring as entryOfItem, but 1-based: item 0 of 10 is page 10 in left-hand mode
    // and page 1 otherwise.
    return leftHand() ? totalPages - item : item + 1;
}

std::shared_ptr<BookPart> CurrentBookReadManager::bookPartWithIndexPathSection(long long section) const {
    if (section < 0 || section >= chapterCount()) return nullptr;
    return bookInfo_->bookPartList[static_cast<std::size_t>(elementOfSection(section))];
}

long long CurrentBookReadManager::indexPathSectionWithBookPart(const BookPart& part) const {
    const auto& list = bookInfo_->bookPartList;
    // A chapter that is not in the list is taken for the oldest one. For an empty list the result
    // is 0 or -1, and bookPartWithIndexPathSection refuses both.
    long long element = chapterCount() > 0 ? chapterCount() - 1 : 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->part_id == part.part_id) {
            element = static_cast<long long>(i);
            break;
        }
    }
    return sectionOfElement(element);
}

long long CurrentBookReadManager::indexItemWithTotalPages(long long totalPages, long long andPageNum) const {
    // Also a precondition of the clamp below, whose upper bound must not be less than its lower
    // one.
    if (totalPages < 1) return 0;
    // A page past the chapter's end is its last page, one before the first its first page: the
    // item always lies within the chapter.
    const long long page = std::clamp(andPageNum, 1LL, totalPages);
    return leftHand() ? totalPages - page : page - 1;
}

BookReaderCellModel CurrentBookReadManager::getModelWithIndexPath(IndexPath indexPath) const {
    BookReaderCellModel model;
    const auto part = bookPartWithIndexPathSection(indexPath.section);
    if (!part) return model;
    const long long item = indexPath.item();
    model.partId = part->part_id;
    model.partName = part->partName;
    model.pageNum = pageNumberOfItem(item, part->totalpage);
    if (isFinished(*part)) {
        model.localRequest = true;
        const auto names = pageFileNames(*part);
        const auto count = static_cast<long long>(names.size());
        // The bound is the number of files found, not the chapter's page count: with 8 files for
        // 10 pages, items 8 and 9 get the error description.
        if (item >= 0 && item < count) {
            model.localPageFileName = names[static_cast<std::size_t>(entryOfItem(item, count))];
        } else {
            model.errorDescription = BookReaderCellModel::kLocalDataError;
        }
        return model;
    }
    model.localRequest = false;
    const auto pages = cachedPageList(*part);
    const auto count = pages ? static_cast<long long>(pages->size()) : 0;
    if (pages && item >= 0 && item < count) {
        const Value& page = (*pages)[static_cast<std::size_t>(entryOfItem(item, count))];
        if (auto picture = PageList::pictureOf(page)) {
            model.imgurl = std::move(picture->imgurl);
            model.referer = std::move(picture->referer);
        } else {
            model.listEntryWithoutPicture = true;
        }
    } else {
        model.errorDescription = BookReaderCellModel::kWaitingForList;
    }
    return model;
}

std::optional<Value> CurrentBookReadManager::getDanmuInfoWithIndxPath(IndexPath indexPath) const {
    const auto part = bookPartWithIndexPathSection(indexPath.section);
    if (!part) return std::nullopt;
    // The list is looked up for downloaded chapters too, so their pages have an entry only if the
    // list is cached as well.
    const auto pages = cachedPageList(*part);
    if (!pages) return std::nullopt;
    const long long item = indexPath.item();
    const auto count = static_cast<long long>(pages->size());
    if (item < 0 || item >= count) return std::nullopt;
    // Callers read the entry's keys: an entry that is no dictionary is no page.
    const Value& page = (*pages)[static_cast<std::size_t>(entryOfItem(item, count))];
    if (!page.is_object()) return std::nullopt;
    return page;
}

void CurrentBookReadManager::changToIndexPath(IndexPath indexPath) {
    const auto part = bookPartWithIndexPathSection(indexPath.section);
    if (!part) return;
    // The id and the object change together, because isCurrentPartLastPart goes by the id while
    // the position goes by the object.
    if (part->part_id != bookInfo_->bookPartId) {
        bookInfo_->bookPartId = part->part_id;
        bookInfo_->currentBookPart = part;
    }
    bookInfo_->currentPageNumber = part->pageWithinChapter(pageNumberOfItem(indexPath.item(), part->totalpage));
    addToUserHasReadBookPartsWithBookPart(part);
    // Queued after the chapter and page are set, so the write can pick up the new position.
    queueHistoryWrite();
    getUrlListWithIndexPath(indexPath);
}

// --- memory ---

bool CurrentBookReadManager::isLowMemoryMachine(const std::string& machine) {
    for (const char* prefix : {"iPod1", "iPod2", "iPod3", "iPod4"}) {
        // Searching backwards from position 0 tests the start of the text only, so "iPod4" matches
        // "iPod4,1". The models below have to match in full.
        if (machine.rfind(prefix, 0) == 0) return true;
    }
    static const std::array<const char*, 15> models = {
        "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPhone3,1", "iPhone3,2", "iPhone3,3", "iPad1,1", "iPad2,1",
        "iPad2,2",   "iPad2,3",   "iPad2,4",   "iPad2,5",   "iPad2,6",   "iPad2,7",   "iPad3,1"};
    return std::find(models.begin(), models.end(), machine) != models.end();
}

bool CurrentBookReadManager::needSaveSystemMemory() const { return isLowMemoryMachine(platform::Device::machine()); }

// --- shared look-ups ---

bool CurrentBookReadManager::isFinished(const BookPart& part) const {
    const auto book = platform::decimalValue(bookInfo_->currentBookId.value_or(""));
    const auto chapter = platform::decimalValue(part.part_id.value_or(""));
    // An id that is not a decimal number counts as not downloaded, and the table is not asked.
    return book && chapter && DBOperator_part_download_table::isPartFinishByBookID(*book, *chapter);
}

std::vector<std::string> CurrentBookReadManager::pageFileNames(const BookPart& part) const {
    const auto book = platform::decimalValue(bookInfo_->currentBookId.value_or(""));
    const auto chapter = platform::decimalValue(part.part_id.value_or(""));
    if (!book || !chapter) return {};
    return DBOperator_page_download_table::getPagesFileNameByBookID(*book, *chapter);
}

std::optional<Value> CurrentBookReadManager::cachedPageList(const BookPart& part) const {
    return PageList::cached(bookInfo_->currentBookId.value_or(""), part.part_id.value_or(""));
}

void CurrentBookReadManager::pageListAnsweredEmpty(const BookPart& part) {
    // An empty answer counts only for the chapter the station does not list. The test for an id
    // keeps two absent ids from matching.
    if (part.part_id && part.part_id == unlistedChapterId_) unlistedChapterHasNoPages_ = true;
}

std::shared_ptr<BookPart> CurrentBookReadManager::listedChapterInPlaceOf(const BookPart& part) const {
    // A replacement is due only while the unlisted chapter is still the one being read and its
    // page list has come back empty.
    if (!unlistedChapterHasNoPages_ || !part.part_id || part.part_id != unlistedChapterId_ ||
        part.part_id != bookInfo_->bookPartId)
        return nullptr;
    // listOpenedChapter put the unlisted chapter into the list itself. Left in, it would be its
    // own nearest match at distance 0.
    std::vector<std::shared_ptr<BookPart>> listed;
    for (const auto& chapter : bookInfo_->bookPartList)
        if (chapter && chapter->part_id != unlistedChapterId_) listed.push_back(chapter);
    return ChapterInPlace::of(part, listed);
}

// --- tests ---

void CurrentBookReadManager::drainHistoryWrites() { ReadHistoryWriter::shared().drain(); }

void CurrentBookReadManager::resetForTesting() {
    // Pending writes finish before the state is reset. Both records are then overwritten in place,
    // so references to them stay valid.
    drainHistoryWrites();
    if (updateHistoryTimer_) updateHistoryTimer_->invalidate();
    updateHistoryTimer_.reset();
    orientationObserver_.reset();
    partUrlListQueue_.clear();
    userHasReadBookParts_.clear();
    preReadStatus_ = kPreReadUnanswered;
    delegate.reset();
    *bookInfo_ = CurrentBookInfo();
    *readerSetup_ = CurrentReaderSetup();
}

#pragma once
// The process-wide owner of the reading state. For the chapter being opened it loads the station
// book's chapter list, fixes every chapter's page count, maps the readers' positions (section,
// item) to chapters and pages and back, makes the page models the cells show, follows the page
// being read, asks for the page lists of the current chapter and its neighbours, writes the
// reading position, offers and starts the pre-read of the chapters ahead, and relays device
// rotation to the reading screen (its delegate). Main thread only, except the history writes,
// which run on their own serial queue.
//
// Positions: with n chapters, section s is chapter element n-1-s of the list (oldest chapter
// first) and item k is page k+1; in left-hand page mode (portrait pages, left hand) both run
// backwards: section s is element s and item k is page t-k of a chapter of t pages.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/UITypes.h"
#include "reader/state/BookReaderCellModel.h"
#include "reader/state/CurrentBookInfo.h"
#include "reader/state/CurrentReaderSetup.h"

namespace platform {
class Timer;
}  // namespace platform

class CurrentBookReaderManagerDelegate;
class PartUrlListRequest;

class CurrentBookReadManager {
public:
    using IndexPath = platform::ui::IndexPath;

    // preReadStatus values.
    static constexpr int kPreReadUnanswered = 0;
    static constexpr int kPreReadAccepted = 1;
    static constexpr int kPreReadDeclined = 4;
    static constexpr double kHistoryInterval = 60.0;
    static constexpr int kChaptersBeforeOffer = 5;
    static constexpr float kDefaultPartSize = 20.0f;  // megabytes, for chapters without a size

    static CurrentBookReadManager& shareCurrentBookReadManager();
    // "<home>/Library/Caches/ImageCache", created when missing.
    static std::filesystem::path pathForImageCache();

    CurrentBookInfo& bookInfo() { return *bookInfo_; }
    CurrentReaderSetup& readerSetup() { return *readerSetup_; }
    std::weak_ptr<CurrentBookReaderManagerDelegate> delegate;
    void setDelegate(const std::shared_ptr<CurrentBookReaderManagerDelegate>& d) { delegate = d; }

    int preReadStatus() const { return preReadStatus_; }
    void setPreReadStatus(int status) { preReadStatus_ = status; }
    const std::vector<std::shared_ptr<PartUrlListRequest>>& partUrlListQueue() const { return partUrlListQueue_; }
    // Whether a page-list request of the queue is running: its answer, a list or a failure, is
    // still to come to the delegate.
    bool isAwaitingPageList() const;
    const std::vector<std::shared_ptr<BookPart>>& userHasReadBookParts() const { return userHasReadBookParts_; }
    bool hasUpdateHistoryTimer() const { return static_cast<bool>(updateHistoryTimer_); }

    // --- a reading ---
    // The reader entry calls this before it fills the records for a new reading: a pre-read reply
    // of an earlier reading then leaves the new reading's state alone.
    void beginReading();
    unsigned long long readingCounter() const { return readingCounter_; }
    // Prepares the reading the entry filled in: pre-read unanswered, empty queues, the 60 s
    // history timer, the chapter list and the page counts, the current chapter followed in the list.
    void refreshManager();
    // The chapter list: the chapter-list reply the detail page cached for the station book; with
    // no network the finished downloads (the cached list when there are none); with a network but
    // no cached list (or one that lists nothing), the finished downloads too. A list that lacks the
    // chapter the reading was opened for (offline, a chapter never downloaded; a chapter the cached
    // list no longer holds) takes that chapter in at its place by chapter number, so that the reader
    // shows it under its own name and asks for its pages; an empty list stays empty.
    // A station that offers the comic nothing now (gone from the comic's stations as last answered,
    // or whose own list is now empty) is left for the comic's station that offers the opened chapter
    // in its place (ChapterInPlace: the same number at the page read, else the nearest from its
    // first page): the one its page shows (read_bookid), else the first of the others with chapters.
    // The opened chapter downloaded at its station stays there. A gone station's cached list is not
    // read: its chapters' pages don't come. The reading writes the new place once it shows.
    void getBookPartList();
    // Page counts and sizes: a downloaded chapter counts its page files (at least 1), a chapter
    // with a cached page list its entries, any other keeps its listed count (at least 1) and makes
    // the reading not purely local; chapters without a size count 20 MB.
    void collectBookPagesInfo();
    // The reading's current chapter becomes the list's object of that chapter (the entry made a
    // copy), and the page to open at lies within its count.
    void followListedChapter();
    // Ends the reading: stops the timer, writes the position, starts an accepted pre-read, drops
    // the queues and the chapter list.
    void quitBookReader();

    // --- positions ---
    bool isCurrentPartLastPart() const;   // the current chapter is the newest
    bool isCurrentPartFirstPart() const;  // the current chapter is the book's first
    std::shared_ptr<BookPart> bookPartWithIndexPathSection(long long section) const;
    // The chapter's section; a chapter not in the list maps to the book's first chapter's section.
    long long indexPathSectionWithBookPart(const BookPart& part) const;
    // The page being read, within the current chapter's count (BookPart::pageWithinChapter).
    long long currentPositionWithinChapter() const;
    // The item of a page; a page past the chapter's end gives the last page's item, one below 1
    // the first page's.
    long long indexItemWithTotalPages(long long totalPages, long long andPageNum) const;
    long long pageNumberOfItem(long long item, long long totalPages) const;
    BookReaderCellModel getModelWithIndexPath(IndexPath indexPath) const;
    // The page's entry of the chapter's cached page list ({"imgurl", "referer", "pageid"}), or
    // nothing.
    std::optional<platform::Value> getDanmuInfoWithIndxPath(IndexPath indexPath) const;
    // The user now looks at that page: follows the chapter and page, counts the chapter for the
    // pre-read, queues a history write and asks for the page lists around it.
    void changToIndexPath(IndexPath indexPath);

    // --- rotation and memory ---
    void addLandscapeModeObserver();
    void removeLandscapeModeObserver();
    void orientationChanged();
    // Relays one device orientation (3 landscape left: π/2; 4 landscape right: 3π/2; any other is
    // ignored) while the landscape reader is shown.
    void orientationChanged(int orientation);
    // The device is one of the old low-memory models.
    bool needSaveSystemMemory() const;
    static bool isLowMemoryMachine(const std::string& machine);

    // --- page lists ---
    // Whether the chapter needs a page-list request; also reports counts that disagree with the
    // chapter's totalpage.
    bool needDownloadImageUrlsWithBookPart(const std::shared_ptr<BookPart>& part);
    void getUrlListWithIndexPath(IndexPath indexPath);
    void addToPartUrlListQueueWithBookPart(const std::shared_ptr<BookPart>& part);
    // A person asked for a page whose chapter's page list has not come (the page's refresh button):
    // the chapter's request starts again at once, even a failed one started moments ago; a running
    // one is left to answer. The answer goes to the delegate as every page list's does.
    void askForPageListWithIndexPath(IndexPath indexPath);

    // A chapter's page list came back empty from the station.
    void pageListAnsweredEmpty(const BookPart& part);
    // The chapter being read when the station's own list lacks it and the station answered that
    // it has no pages: it was withdrawn (a stale cached list lacks chapters the station still
    // serves, and a refusal or a failed request says nothing). The listed chapter the reading goes
    // on with: the one of the same number listed again under another id, else the nearest by
    // number (the older of two as near), and for a chapter without a number the comic's first.
    // Nothing in any other case.
    std::shared_ptr<BookPart> listedChapterInPlaceOf(const BookPart& part) const;

    // --- progress and pre-read ---
    // Writes the position, when the reader shows its chapter: one of this reading's list whose pages
    // are at hand (downloaded, or its page list cached). The position of a chapter whose pages never
    // came is not stored, and the one stored before stays.
    void updateReadHistory();
    // The page list of a chapter arrived: when it is the chapter being read, its position is now
    // written.
    void pageListArrivedForBookPart(const BookPart& part);
    void addToUserHasReadBookPartsWithBookPart(const std::shared_ptr<BookPart>& part);
    double preReadBookPartsSize() const;
    void preReadBookPartFunction();

    // Tests: waits for the queued history writes; empties the state (the records' fields too).
    void drainHistoryWrites();
    void resetForTesting();

    ~CurrentBookReadManager();
    CurrentBookReadManager(const CurrentBookReadManager&) = delete;
    CurrentBookReadManager& operator=(const CurrentBookReadManager&) = delete;

private:
    CurrentBookReadManager();

    long long chapterCount() const { return static_cast<long long>(bookInfo_->bookPartList.size()); }
    bool leftHand() const { return readerSetup_->isLeftHandPageMode(); }
    long long elementOfSection(long long section) const;
    long long sectionOfElement(long long element) const;
    long long entryOfItem(long long item, long long count) const;
    // The chapter is fully downloaded (ids that are not decimal never are).
    bool isFinished(const BookPart& part) const;
    std::vector<std::string> pageFileNames(const BookPart& part) const;
    // The chapter's cached page list when it is an array with at least one entry.
    std::optional<platform::Value> cachedPageList(const BookPart& part) const;
    void queueHistoryWrite();
    void listOpenedChapter(bool stationList);

    // --- the station read (CurrentBookReadManagerStations.cpp) ---
    // The chapters a station gives the reading, as getBookPartList says.
    struct StationChapters {
        std::vector<std::shared_ptr<BookPart>> parts;
        bool stationReply = false;  // `parts` are judged by the station's own list (cached reply)
        bool replyEmpty = false;    // the station's own list (cached reply) lists no chapter
    };
    // `gone`: the station is no longer the comic's, and its cached list is not read.
    StationChapters chaptersOfStation(const std::string& bookId, bool gone) const;
    // The comic's stations as last answered (stored) are known and do not hold `bookId`.
    bool stationGoneFromComic(const std::string& bookId) const;
    // Moves the reading to another station of the comic that offers the opened chapter in its place
    // (as getBookPartList says); false, changing nothing, when none does.
    bool goOnAtAnotherStation(const std::string& from);

    std::unique_ptr<CurrentBookInfo> bookInfo_;
    std::unique_ptr<CurrentReaderSetup> readerSetup_;
    int preReadStatus_ = kPreReadUnanswered;
    std::vector<std::shared_ptr<PartUrlListRequest>> partUrlListQueue_;
    std::vector<std::shared_ptr<BookPart>> userHasReadBookParts_;
    std::shared_ptr<platform::Timer> updateHistoryTimer_;
    std::unique_ptr<platform::NotificationCenter::Token> orientationObserver_;
    unsigned long long readingCounter_ = 0;
    // The opened chapter the station's own list lacked, taken in to ask for its pages, and whether
    // the station then answered that it has none.
    std::optional<std::string> unlistedChapterId_;
    bool unlistedChapterHasNoPages_ = false;
};

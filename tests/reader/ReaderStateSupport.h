#pragma once
// Helpers of the reading-state tests: a station book whose chapter list the detail page cached,
// chapters marked downloaded, page lists cached, a reading opened the way the entry and the
// reading screen open it, and a delegate that records what the manager tells the screen.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/util/PListUtils.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "platform/foundation/Value.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"
#include "tests/reader/RecordingReaderDownloadManager.h"
#include "tests/support/RefusingPort.h"


// A fixture write that must be kept (the test's home has room); shared with the benchmarks, which
// have no test framework: stops the program, naming it, when it was not.
inline void storedForFixture(bool stored, const char* what) {
    if (stored) return;
    std::fprintf(stderr, "fixture: %s was not stored\n", what);
    std::abort();
}

namespace readertest {

using platform::Value;
using IndexPath = platform::ui::IndexPath;

constexpr long long kBook = 200001;
inline const std::string kBookText = "200001";

// Chapter ids of chapter number n (1 = the book's first chapter).
inline std::string partIdOf(long long number) { return std::to_string(1000 + number); }

// A chapter-list entry as the detail page caches it.
inline Value chapterEntry(long long number, long long totalpage = 20, double partsize = 5.0) {
    return Value{{"part_id", 1000 + number}, {"partnumber", number}, {"name", "第" + std::to_string(number) + "话"},
                 {"totalpage", totalpage}, {"partsize", partsize}};
}

// The cached chapter list of kBook with chapters count..1 (newest first); `listed` gives the
// "totalpage" of chapters 1, 2, … (20 past its end).
inline void cacheChapterList(long long count, const Value& sizetype = Value(0), const std::vector<long long>& listed = {}) {
    Value list = Value::array();
    for (long long n = count; n >= 1; --n) {
        const auto i = static_cast<std::size_t>(n - 1);
        list.push_back(chapterEntry(n, i < listed.size() ? listed[i] : 20));
    }
    Value reply{{"bookPartList", list}};
    if (!sizetype.is_null()) reply["sizetype"] = sizetype;
    ComicCacheManager::cacheBookPartsListInfo(reply, kBookText);
}

// Where the fixtures name page pictures (and their referers and chapter sources): a loopback port that
// refuses at once, so a page that is not in the cache or a file fails at once, as one whose picture
// server can't be reached, and no name is looked up.
inline std::string pageAddress(const std::string& path) { return testsupport::unreachableAddress(path); }

// A page list of `pages` entries, each naming its page.
inline Value pageList(long long number, long long pages) {
    Value list = Value::array();
    for (long long p = 1; p <= pages; ++p) {
        const std::string id = std::to_string(number) + "-" + std::to_string(p);
        list.push_back(Value{{"imgurl", pageAddress(id + ".jpg")}, {"referer", pageAddress("")},
                             {"pageid", id}});
    }
    return list;
}

inline void cachePageList(long long number, long long pages) {
    ComicCacheManager::cacheBookPartImageUrls(pageList(number, pages), kBookText, partIdOf(number));
}

// Chapter `number` of kBook stored as a finished download with `pages` page rows (page ids "0"…).
inline void markDownloaded(long long number, long long pages, double size = 5.0) {
    const long long part = 1000 + number;
    DPartModel model;
    model.bookID = kBook;
    model.partID = part;
    model.partNumber = number;
    model.partName = "第" + std::to_string(number) + "话";
    model.totalSize = std::to_string(size);
    storedForFixture(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(kBook, model), "a chapter row");
    if (pages == 0) {
        storedForFixture(DBOperator_part_download_table::updatePartStatusByBookID(kBook, part, PartDownloadStatus::Finished), "a chapter status");
        return;
    }
    std::vector<DPageModel> list;
    for (long long i = 0; i < pages; ++i) {
        DPageModel page;
        page.bookID = kBook;
        page.partID = part;
        page.pageID = std::to_string(i);
        page.pageNumber = i + 1;
        page.url = pageAddress(std::to_string(i));
        list.push_back(page);
    }
    storedForFixture(DBOperator_part_download_table::onUrlsSuccessByBookID(kBook, part, list), "a page list");
    for (const auto& page : list) {
        bool finished = false, failed = false;
        storedForFixture(DBOperator_page_download_table::pageEndByBookID(kBook, part, page.pageID, PageDownloadStatus::Stored,
                                                                     finished, failed),
                         "a page's end");
    }
}

// What the manager told the reading screen.
class RecordingDelegate : public CurrentBookReaderManagerDelegate {
public:
    struct Completed {
        std::optional<std::string> partId;  // nothing: no chapter
        bool changed = false;
        long long pages = 0;
        std::optional<std::string> error;
    };
    std::vector<Completed> completed;
    std::vector<double> rotations;
    std::vector<double> offers;

    void currentManager(CurrentBookReadManager&, const std::shared_ptr<BookPart>& part, bool changed, long long pages,
                        const std::optional<std::string>& error) override {
        completed.push_back({part ? part->part_id : std::nullopt, changed, pages, error});
    }
    void landscapeModeNeedToChangeWithRotation(double rotation) override { rotations.push_back(rotation); }
    void currentManagerAndChangeToNewBookPart(CurrentBookReadManager&, const std::shared_ptr<BookPart>&) override {}
    void currentManagerAndChnagToPageNum(CurrentBookReadManager&, long long) override {}
    void currentManagerAndPreReadEradaZize(CurrentBookReadManager&, double size) override { offers.push_back(size); }
};

// The settings a fresh installation writes at start-up.
inline void writeDefaultSettings() {
    storedForFixture(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, true), "a setting");
    storedForFixture(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isRightHand, true), "a setting");
    storedForFixture(Tool::setUserDefaultsWithKey(kUserDefaultsKey_PrefetchDownload, true), "a setting");
    // An installation that has shown the bullet-comment tip, so that no tip covers the pages.
    storedForFixture(PListUtils::setValue(Value("NeedShowDanmuTipKey"), "needShowDanmuTipKey"), "a setting");
}

inline CurrentBookReadManager& manager() { return CurrentBookReadManager::shareCurrentBookReadManager(); }

// Opens a reading of chapter `number` at `page` as the entry and the reading screen do, with the
// delegate set after the refresh.
inline void openReading(long long number, long long page, const std::shared_ptr<RecordingDelegate>& delegate,
                        const std::optional<std::string>& version = std::nullopt) {
    auto& m = manager();
    m.beginReading();
    auto& info = m.bookInfo();
    info.bigBookId = 10001;
    info.currentBookId = kBookText;
    info.currentBookName = "漫画";
    auto part = std::make_shared<BookPart>(BookPart::initWithDictionay(chapterEntry(number)));
    info.currentBookPart = part;
    info.bookPartId = part->part_id;
    info.currentPageNumber = page;
    m.readerSetup().partVersion = version;
    m.refreshManager();
    m.setDelegate(delegate);
}

// The position of page `page` of chapter `number` in the current list (normal order).
inline IndexPath positionOf(long long number, long long page) {
    auto& m = manager();
    for (long long s = 0;; ++s) {
        auto part = m.bookPartWithIndexPathSection(s);
        if (!part) return IndexPath{-1, -1};
        if (part->part_id == partIdOf(number))
            return IndexPath{static_cast<int>(s), static_cast<int>(m.indexItemWithTotalPages(part->totalpage, page))};
    }
}

inline std::shared_ptr<RecordingReaderDownloadManager> recordingDownloads() {
    auto recorder = std::make_shared<RecordingReaderDownloadManager>();
    ReaderDownloadManager::registerInstance(recorder);
    return recorder;
}

}  // namespace readertest

// The reader's page cells and views, each case beside its reference:
//   the first page of a chapter from its downloaded file (the manager's page model made and handed
//   to a cell, until the picture is in its image view) against decoding that file alone;
//   200 page turns (portrait pages, then the strip) in a comic of 1,500 chapters against one of 15,
//   page lists cached; opening comics of 15, 1,500 and 10,000 chapters;
//   main-loop time per page turn while the pages come from the stand-in server against the same
//   turns with every picture in the page image cache.
// First, before those: the resident size over 1,000 page turns through a comic of 1,500 chapters
// (pages and the strip in turn, across chapter ends, an 800 x 20,000 strip page in every chapter,
// bullet comments fed on every page): its value after 1,000 turns against after 100, its peak over
// turns 901 to 1,000 against over turns 1 to 100, and at both points the pictures the reader holds,
// the allocator's figures, the picture memory kept for reuse and the page image cache's size in
// bytes, each beside its cap.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/support/BenchmarkHome.h"
#include "benchmarks/support/MedianReporter.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/UIImageButtonBgColor.h"
#include "platform/device/Screen.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/ResidentMemory.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/ScrollView.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/PageImageCache.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkProtraintReader.h"
#include "tests/reader/ReaderStateSupport.h"
#include "tools/apiserver/ApiServer.h"

namespace fs = std::filesystem;
using platform::ui::IndexPath;
using namespace readertest;

namespace {

constexpr long long kPagesPerChapter = 20;
constexpr int kTurns = 200;

apiserver::ApiServer* server = nullptr;

using Clock = std::chrono::steady_clock;

// The reading screen's part in a reading: a chapter whose page list brings another count than the
// reader has gets it, in the chapter and in the reader.
class BenchDelegate : public RecordingDelegate {
public:
    std::function<void(long long section, long long pages)> countChanged;
    void currentManager(CurrentBookReadManager& m, const std::shared_ptr<BookPart>& part, bool changed, long long pages,
                        const std::optional<std::string>& error) override {
        completed.clear();
        if (!part || !changed || error) return;
        part->totalpage = pages;
        if (countChanged) countChanged(m.indexPathSectionWithBookPart(*part), pages);
    }
};
std::shared_ptr<BenchDelegate> recorder;

template <class Reader>
void followCounts(const std::shared_ptr<Reader>& reader) {
    std::weak_ptr<Reader> weak = reader;
    recorder->countChanged = [weak](long long section, long long pages) {
        if (auto r = weak.lock()) r->changeItemCountInfoWithSection(section, pages);
    };
}

const std::string& pageJpeg() {
    static const std::string bytes =
        *platform::ImageCodec::encodeJPEG(platform::Image::filled(platform::Color::rgb(90, 120, 200), {750, 1100}), 0.8);
    return bytes;
}

void settle() {
    auto& loop = platform::MainLoop::instance();
    for (int i = 0; i < 3; ++i) {
        platform::GlobalQueue::drain();
        loop.runPending();
    }
}

// --- the first page from its downloaded file ---

void BM_FirstPageCellFromDownloadedFile(benchmark::State& state) {
    auto& loop = platform::MainLoop::instance();
    const auto screen = platform::Screen::bounds();
    const IndexPath position = positionOf(1, 1);
    for (auto _ : state) {
        // The cell exists before the page is handed to it, as in a reader that reuses its cells.
        state.PauseTiming();
        auto cell = DirurePortraintCell::initWithFrame({0, 0, screen.width, screen.height});
        state.ResumeTiming();
        cell->refreshCellWithModel(manager().getModelWithIndexPath(position), position);
        loop.runUntil([&] { return !cell->displayImage().isNull(); }, 10);
        if (cell->displayImage().isNull()) {
            state.SkipWithError("no picture");
            break;
        }
    }
}

// The decoding alone, done where the cell has it done and measured there: on the global queue,
// from the file's read to the pre-rendered picture. The picture is let go on the main loop, as the
// cell's is, so both take their pixel memory the same way; the threads' hand-overs are not timed.
// (Timed on the main thread instead, the decoding ran on another processor than the cell's did,
// and processors here differ in speed from run to run: the ratio followed the placement.)
void BM_DecodeDownloadedFileAlone(benchmark::State& state) {
    struct Outcome {
        platform::Image image;
        double seconds = 0;
        bool done = false;
    };
    auto& loop = platform::MainLoop::instance();
    for (auto _ : state) {
        auto outcome = std::make_shared<Outcome>();
        platform::GlobalQueue::async([outcome, &loop] {
            const auto start = Clock::now();
            auto bytes = DEradazFileHelper::getInstance().readPageByBookID(kBook, 1001, "0");
            auto image = bytes ? preRenderedImage(platform::ImageCodec::decode(*bytes).image) : platform::Image{};
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            loop.post([outcome, image = std::move(image), seconds] {
                outcome->image = image;
                outcome->seconds = seconds;
                outcome->done = true;
            });
        });
        loop.runUntil([&] { return outcome->done; }, 10);
        if (!outcome->done || outcome->image.isNull()) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(outcome->seconds);
    }
}

// --- page turns ---

// The loop's manual clock for a reading, for as long as the object lives: each turn's scroll runs
// to its end on it (on the real clock a turn would begin before the last one's slide was over and
// the reading would stay where it was).
class ManualClock {
public:
    ManualClock() { platform::Clock::useManual(); }
    ~ManualClock() { platform::Clock::useReal(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

// One turn as the reading screen makes it, its slide run to the end on the manual clock; returns
// the page the reader shows after it.
constexpr double kSlide = platform::ui::ScrollView::animationDuration + platform::ui::ScrollView::frameInterval;

IndexPath turnToNextPage(VelkProtraintReader& reader) {
    reader.scrollPortraintReaderToRightPage();
    platform::MainLoop::instance().advance(kSlide);
    reader.myScrollViewDidEndDecelerating();
    return reader.visibleCurrentIndexPath();
}

IndexPath turnToNextPage(VelkBarTypeReader& reader) {
    reader.scrollLandscapeReaderToDownPage();
    platform::MainLoop::instance().advance(kSlide);
    return reader.visibleIndexPath();
}

// The page image cache as the turn cases read: only the pictures their page lists name.
void cacheTurnPictures() {
    std::error_code ec;
    fs::remove_all(CurrentBookReadManager::pathForImageCache(), ec);
    for (long long p = 1; p <= kPagesPerChapter; ++p)
        requireStored(
            PageImageCache::writeFile(*PageImageCache::pathForURL("http://img.test/p" + std::to_string(p) + ".jpg"), pageJpeg()),
            "a page picture");
}

// A page list naming pictures that are all in the page image cache.
platform::Value cachedPictureList() {
    platform::Value list = platform::Value::array();
    for (long long p = 1; p <= kPagesPerChapter; ++p)
        list.push_back(platform::Value{{"imgurl", "http://img.test/p" + std::to_string(p) + ".jpg"},
                                       {"referer", "http://ref.test/"}, {"pageid", std::to_string(p)}});
    return list;
}

void cacheChapterListOf(long long chapters);

void openComic(long long chapters) {
    cacheChapterListOf(chapters);
    openReading(1, 1, recorder);
}

class CountSource : public VelkPortraintReaderDelegate {
public:
    long long numberOfSectionsInVelkProtraintReader(class VelkProtraintReader&) override {
        return static_cast<long long>(manager().bookInfo().bookPartList.size());
    }
    long long VelkProtraintReader(class VelkProtraintReader&, long long section) override {
        auto part = manager().bookPartWithIndexPathSection(section);
        return part ? part->totalpage : 1;
    }
};

// 200 portrait turns, then 200 strip turns, as the reading screen makes them: the reader moves (its
// slide run to the end on the manual clock) and the manager hears of the new page; the loop runs
// what is ready after each turn. Both readings must end chapters past the first.
bool readingMovedOn() {
    const auto part = manager().bookInfo().currentBookPart;
    return part && part->part_id != partIdOf(1);
}

void turnPages(benchmark::State& state) {
    auto& loop = platform::MainLoop::instance();
    auto source = std::make_shared<CountSource>();
    IndexPath at = positionOf(1, 1);
    {
        auto reader = VelkProtraintReader::initWithIndexPath(at);
        followCounts(reader);
        reader->setPortraintDelegate(source);
        reader->reloadData();
        reader->scrollToItemAtIndexPath(at, 0, false);
        for (int turn = 0; turn < kTurns; ++turn) {
            manager().changToIndexPath(turnToNextPage(*reader));
            loop.runPending();
        }
        reader->clearAllSubCells();
        if (!readingMovedOn()) state.SkipWithError("the pages did not turn");
    }
    state.PauseTiming();
    settle();
    openReading(1, 1, recorder);
    state.ResumeTiming();
    {
        auto reader = VelkBarTypeReader::initWithIndexPath(at);
        followCounts(reader);
        reader->scrollToItemAtIndexPath(at, 0, false);
        for (int turn = 0; turn < kTurns; ++turn) {
            manager().changToIndexPath(turnToNextPage(*reader));
            loop.runPending();
        }
        reader->clearAllSubCells();
        if (!readingMovedOn()) state.SkipWithError("the pages did not turn");
    }
}

// Opening as the detail page and the reading screen do it: the chapter list cached, the manager's
// records and page counts, then the page reader with its sections and the strip reader with its
// ratio table. The readers' cells are not loaded: their pictures are the same whatever the length.
// Each chapter's page list is cached once, outside the measure.
// The chapter-list reply as the detail page has it in hand when it caches it.
const platform::Value& chapterListReply(long long chapters) {
    static std::map<long long, platform::Value> replies;
    auto& reply = replies[chapters];
    if (reply.is_null()) {
        platform::Value list = platform::Value::array();
        for (long long n = chapters; n >= 1; --n) list.push_back(chapterEntry(n));
        reply = platform::Value{{"bookPartList", std::move(list)}, {"sizetype", 0}};
    }
    return reply;
}

void openComicWithReaders(long long chapters, bool writeList) {
    if (writeList) ComicCacheManager::cacheBookPartsListInfo(chapterListReply(chapters), kBookText);
    openReading(1, 1, recorder);
    const IndexPath at = positionOf(1, 1);
    auto pages = VelkProtraintReader::initWithIndexPath(at);
    auto source = std::make_shared<CountSource>();
    pages->setPortraintDelegate(source);
    pages->reloadData();
    auto strip = VelkBarTypeReader::initWithIndexPath(at);
    benchmark::DoNotOptimize(pages->numberOfSections());
    benchmark::DoNotOptimize(strip->contentSize());
}

void openComicCase(benchmark::State& state, bool writeList) {
    const long long chapters = state.range(0);
    cacheChapterListOf(chapters);  // before the measure
    chapterListReply(chapters);
    settle();
    for (auto _ : state) openComicWithReaders(chapters, writeList);
}

void BM_OpenComic(benchmark::State& state) { openComicCase(state, true); }
// The same without writing the chapter list: what the reader alone does per chapter.
void BM_OpenComicListCached(benchmark::State& state) { openComicCase(state, false); }

void BM_Turns(benchmark::State& state) {
    openComic(state.range(0));
    const ManualClock clock;
    for (auto _ : state) {
        turnPages(state);
        state.PauseTiming();
        settle();
        openReading(1, 1, recorder);
        state.ResumeTiming();
    }
}

// The chapter list of `chapters` chapters, and the page lists of its first chapters (at most 1,500:
// each cache write is a commit of its own, and the comics of every case share their first
// chapters), cached once each.
constexpr long long kChaptersWithPageLists = 1500;

void cacheChapterListOf(long long chapters) {
    static long long listed = 0;
    cacheChapterList(chapters);
    const auto list = cachedPictureList();
    for (; listed < std::min(chapters, kChaptersWithPageLists); ++listed)
        ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(listed + 1));
}

// --- main-loop time per turn, pictures from the stand-in or the cache ---

void mainLoopTurns(benchmark::State& state, bool fromServer) {
    auto& loop = platform::MainLoop::instance();
    const std::string base = server->baseUrl();
    // Chapters 1 to 15, each page at an address of its own on the stand-in.
    for (long long n = 1; n <= 15; ++n) {
        platform::Value list = platform::Value::array();
        for (long long p = 1; p <= kPagesPerChapter; ++p) {
            const std::string path = "p/" + std::to_string(n) + "/" + std::to_string(p) + ".jpg";
            list.push_back(platform::Value{{"imgurl", base + path}, {"referer", base}, {"pageid", std::to_string(p)}});
        }
        ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(n));
    }
    cacheChapterList(15);
    auto source = std::make_shared<CountSource>();
    const int turns = 15 * static_cast<int>(kPagesPerChapter) - 8;
    for (auto _ : state) {
        // Outside the measure: the cache as the case needs it.
        std::error_code ec;
        fs::remove_all(CurrentBookReadManager::pathForImageCache(), ec);
        if (!fromServer) {
            for (long long n = 1; n <= 15; ++n)
                for (long long p = 1; p <= kPagesPerChapter; ++p)
                    requireStored(PageImageCache::writeFile(*PageImageCache::pathForURL(base + "p/" + std::to_string(n) +
                                                                                        "/" + std::to_string(p) + ".jpg"),
                                                            pageJpeg()),
                                  "a page picture");
        }
        openReading(1, 1, recorder);
        Clock::duration busy{};
        auto timed = [&](auto&& work) {
            const auto start = Clock::now();
            work();
            busy += Clock::now() - start;
        };
        IndexPath at = positionOf(1, 1);
        auto reader = VelkProtraintReader::initWithIndexPath(at);
        followCounts(reader);
        reader->setPortraintDelegate(source);
        reader->reloadData();
        timed([&] { reader->scrollToItemAtIndexPath(at, 0, false); });
        bool failed = false;
        for (int turn = 0; turn < turns && !failed; ++turn) {
            timed([&] {
                reader->scrollPortraintReaderToRightPage();
                reader->myScrollViewDidEndDecelerating();
                manager().changToIndexPath(reader->visibleCurrentIndexPath());
                loop.runPending();
            });
            // The reader looks at the page until its picture is in; the loop's work meanwhile counts.
            auto cell = reader->cellForIndexPath(reader->visibleCurrentIndexPath());
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (cell && cell->displayImage().isNull() && Clock::now() < deadline) {
                timed([&] { loop.runPending(); });
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            failed = !cell || cell->displayImage().isNull();
        }
        reader->clearAllSubCells();
        settle();
        if (failed) {
            state.SkipWithError("a page did not arrive");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(busy).count() / turns);
    }
    // The turn cases' page lists and pictures back: without their pictures, the turns that follow
    // would fetch every page from an address that does not answer, and the requests left waiting
    // would keep the main loop watching for replies in the cases after them.
    const auto list = cachedPictureList();
    for (long long n = 1; n <= 15; ++n) ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(n));
    cacheTurnPictures();
}

void BM_MainLoopPerTurnFromServer(benchmark::State& state) { mainLoopTurns(state, true); }
void BM_MainLoopPerTurnFromCache(benchmark::State& state) { mainLoopTurns(state, false); }

// --- memory over a long reading ---

constexpr int kEarlyTurns = 100;
constexpr int kLongTurns = 1000;
constexpr int kTurnsPerMode = 25;        // the reader switches between pages and the strip this often
constexpr long long kTallPage = 10;      // each chapter's page 10 is the 800 x 20,000 strip page
constexpr long long kChaptersRead = 60;  // more than 1,000 turns go through

const std::string& tallJpeg() {
    static const std::string bytes = *platform::ImageCodec::encodeJPEG(
        platform::Image::filled(platform::Color::rgb(200, 180, 150), {800, 20000}), 0.8);
    return bytes;
}

std::uintmax_t folderBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
    return total;
}

// Where the reading is: the current chapter's section and page item.
IndexPath currentPosition() {
    auto& m = manager();
    const auto part = m.bookInfo().currentBookPart;
    if (!part) return positionOf(1, 1);
    return IndexPath{static_cast<int>(m.indexPathSectionWithBookPart(*part)),
                     static_cast<int>(m.indexItemWithTotalPages(part->totalpage, m.bookInfo().currentPageNumber))};
}

// The page turns of a long reading: modes switching every kTurnsPerMode turns (a new reader at the
// current page each time, as the reading screen makes one), across chapter ends, each page's
// picture waited for, and each page's bullet comments fed to the comment layer.
class LongReading {
public:
    LongReading() {
        const auto screen = platform::Screen::bounds();
        host_ = std::make_shared<platform::ui::View>(platform::Rect{0, 0, screen.width, screen.height});
        danmaku_ = DanMaKuHelper::initWithDanMaKuSuperView(host_);
        for (int i = 0; i < 20; ++i)
            comments_.push_back(platform::Value{{"content", "第" + std::to_string(i) + "条弹幕"}, {"color", "ffffff"}});
    }
    ~LongReading() {
        close();
        danmaku_->clearDanMakuRelated();
    }

    bool turn() {
        auto& loop = platform::MainLoop::instance();
        if (turns_ % kTurnsPerMode == 0) open(turns_ / kTurnsPerMode % 2 == 1);
        const IndexPath at = pages_ ? turnToNextPage(*pages_) : turnToNextPage(*strip_);
        manager().changToIndexPath(at);
        danmaku_->showDanMaKuWithInfoArry(comments_);
        loop.runPending();
        ++turns_;
        // The reader looks at the page until its picture is in.
        return loop.runUntil([&] { return pictureShown(at); }, 10);
    }

    // The bytes of the pixels of the pictures the reader's cells hold now (the page on screen and
    // those beside it).
    std::size_t pictureBytes() const {
        std::size_t total = 0;
        auto add = [&](const platform::Image& image) {
            total += std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4;
        };
        if (pages_) {
            for (const auto& cell : pages_->visibleCells()) add(cell->displayImage());
        } else {
            for (const auto& cell : strip_->visibleCells()) add(cell->displayImage());
        }
        return total;
    }

private:
    void open(bool strip) {
        close();
        settle();
        const IndexPath at = currentPosition();
        if (strip) {
            strip_ = VelkBarTypeReader::initWithIndexPath(at);
            followCounts(strip_);
            strip_->scrollToItemAtIndexPath(at, 0, false);
        } else {
            pages_ = VelkProtraintReader::initWithIndexPath(at);
            followCounts(pages_);
            pages_->setPortraintDelegate(source_);
            pages_->reloadData();
            pages_->scrollToItemAtIndexPath(at, 0, false);
        }
    }
    void close() {
        if (pages_) pages_->clearAllSubCells();
        if (strip_) strip_->clearAllSubCells();
        pages_.reset();
        strip_.reset();
    }
    bool pictureShown(IndexPath at) const {
        if (pages_) {
            auto cell = pages_->cellForIndexPath(at);
            return !cell || !cell->displayImage().isNull();
        }
        auto cell = strip_->cellForItemAtIndexPath(at);
        return !cell || !cell->displayImage().isNull();
    }

    std::shared_ptr<CountSource> source_ = std::make_shared<CountSource>();
    std::shared_ptr<VelkProtraintReader> pages_;
    std::shared_ptr<VelkBarTypeReader> strip_;
    std::shared_ptr<platform::ui::View> host_;
    std::shared_ptr<DanMaKuHelper> danmaku_;
    platform::Value comments_ = platform::Value::array();
    int turns_ = 0;
};

// The memory figures at one point of the reading.
struct MemoryPoint {
    std::size_t resident = 0;
    std::size_t peakResident = 0;  // the most after any turn of the kWindow turns up to the point
    std::size_t pictureBytes = 0;  // the pixels the reader's cells hold at the point
    std::size_t allocatorInUse = 0;
    std::size_t allocatorFree = 0;  // freed memory the allocator holds on to
    std::size_t pixelMemoryKept = 0;
    std::uintmax_t cacheBytes = 0;
};

struct MemoryFigures {
    MemoryPoint early, late;
    bool ok = false;
};

constexpr int kWindow = 100;

// The resident size after each turn, and at kEarlyTurns and kLongTurns the figures of that point,
// through a comic of 1,500 chapters. A hundred turns are two rounds of pages and strip and move the
// reading on by four chapters, so both points find the reader at the same page of a chapter (the
// tall one, whose pixels alone take 64 MB). The peak of the hundred turns before each point shows
// what comes and goes between them (a picture still decoding when its cell has moved on).
MemoryFigures measureLongReading() {
    MemoryFigures figures;
    auto clock = std::make_unique<ManualClock>();
    requireStored(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, true), "the bullet-comment setting");
    requireStored(PageImageCache::writeFile(*PageImageCache::pathForURL("http://img.test/tall.jpg"), tallJpeg()),
                  "the tall picture");
    auto list = cachedPictureList();
    list[static_cast<std::size_t>(kTallPage - 1)]["imgurl"] = "http://img.test/tall.jpg";
    for (long long n = 1; n <= kChaptersRead; ++n) ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(n));
    cacheChapterList(1500);
    openReading(1, 1, recorder);
    const fs::path cache = CurrentBookReadManager::pathForImageCache();
    {
        LongReading reading;
        std::size_t peak = 0;
        for (int turn = 1; turn <= kLongTurns; ++turn) {
            if (!reading.turn()) {
                std::fprintf(stderr, "bench_reader: the picture of turn %d did not show\n", turn);
                return figures;
            }
            if (turn % kWindow == 1) peak = 0;
            const bool point = turn == kEarlyTurns || turn == kLongTurns;
            if (point) settle();
            const std::size_t resident = platform::residentBytes().value_or(0);
            peak = std::max(peak, resident);
            if (!point) continue;
            MemoryPoint& at = turn == kEarlyTurns ? figures.early : figures.late;
            at.resident = resident;
            at.peakResident = peak;
            at.pictureBytes = reading.pictureBytes();
            const struct mallinfo2 allocator = ::mallinfo2();
            at.allocatorInUse = allocator.uordblks + allocator.hblkhd;
            at.allocatorFree = allocator.fordblks;
            at.pixelMemoryKept = platform::PixelMemory::shared().keptBytes();
            at.cacheBytes = folderBytes(cache);
        }
    }
    settle();
    clock.reset();
    // The turn cases' page lists back.
    const auto plain = cachedPictureList();
    for (long long n = 1; n <= kChaptersRead; ++n) ComicCacheManager::cacheBookPartImageUrls(plain, kBookText, partIdOf(n));
    requireStored(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, false), "the bullet-comment setting");
    openReading(1, 1, recorder);
    figures.ok = figures.early.resident > 0 && figures.late.resident > 0;
    return figures;
}

void printMemoryFigures(const MemoryFigures& m) {
    for (const auto& [turns, at] : {std::pair{kEarlyTurns, m.early}, std::pair{kLongTurns, m.late}}) {
        std::printf("after %d turns: resident %zu bytes (peak of the last %d turns %zu), pictures in the reader's cells "
                    "%zu, allocator in use %zu and holding %zu freed, picture memory kept for reuse %zu (cap %zu), "
                    "page image cache %ju bytes (cap %ju)\n",
                    turns, at.resident, kWindow, at.peakResident, at.pictureBytes, at.allocatorInUse, at.allocatorFree,
                    at.pixelMemoryKept, platform::PixelMemory::shared().limits().keptBytes,
                    static_cast<std::uintmax_t>(at.cacheBytes), static_cast<std::uintmax_t>(PageImageCache::capBytes()));
    }
    std::printf("ratio resident size after 1,000 turns / after 100 turns: %.2f (target <= 1.20)\n",
                static_cast<double>(m.late.resident) / static_cast<double>(m.early.resident));
    std::printf("ratio peak resident size over turns 901-1,000 / over turns 1-100: %.2f\n",
                static_cast<double>(m.late.peakResident) / static_cast<double>(m.early.peakResident));
}

// The first page and its reference run in many short repetitions, interleaved with each other: the
// machine's load changes from one second to the next, and both sides should meet the same load.
constexpr int kFirstPageRepetitions = 20;
constexpr double kFirstPageSeconds = 0.1;
BENCHMARK(BM_FirstPageCellFromDownloadedFile)
    ->UseRealTime()
    ->Repetitions(kFirstPageRepetitions)
    ->MinTime(kFirstPageSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeDownloadedFileAlone)
    ->UseManualTime()
    ->Repetitions(kFirstPageRepetitions)
    ->MinTime(kFirstPageSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenComic)->Arg(15)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenComicListCached)->Arg(15)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turns)->Arg(15)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainLoopPerTurnFromServer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_MainLoopPerTurnFromCache)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

// Keeps each benchmark's median time per iteration (or the single run's) for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            const std::string plain = name.substr(0, name.find("/repeats"));
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[plain.substr(0, plain.rfind("_median") == std::string::npos ? plain.size() : plain.rfind("_median"))] =
                    run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                singles[plain] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times() const {
        std::map<std::string, double> out = singles;
        for (const auto& [name, time] : medians) out[name] = time;
        return out;
    }

private:
    std::map<std::string, double> singles;
    std::map<std::string, double> medians;
};

void printRatio(std::map<std::string, double>& t, const std::string& name, const std::string& reference,
                const char* text, double target) {
    std::string found, ref;
    for (const auto& [key, value] : t) {
        if (key.rfind(name, 0) == 0 && found.empty()) found = key;
        if (key.rfind(reference, 0) == 0 && ref.empty()) ref = key;
    }
    if (found.empty() || ref.empty() || t[ref] <= 0) return;
    if (target > 0) {
        std::printf("ratio %s: %.2f (target <= %.2f)\n", text, t[found] / t[ref], target);
    } else {
        std::printf("ratio %s: %.2f\n", text, t[found] / t[ref]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::net::HttpClient::initializeLibrary();
    const BenchmarkHome home;
    if (!home) return 1;
    platform::MainLoop::instance().adoptCurrentThread();

    apiserver::ApiServer apiServer;
    server = &apiServer;
    if (!apiServer.start(0)) {
        std::fprintf(stderr, "bench_reader: the stand-in server did not start\n");
        return 1;
    }
    for (long long n = 1; n <= 15; ++n)
        for (long long p = 1; p <= kPagesPerChapter; ++p) {
            apiserver::ServerReply reply;
            reply.body = pageJpeg();
            reply.contentType = "image/jpeg";
            apiServer.script().setReply("/p/" + std::to_string(n) + "/" + std::to_string(p) + ".jpg", reply);
        }
    writeDefaultSettings();
    auto downloads = recordingDownloads();
    recorder = std::make_shared<BenchDelegate>();
    // Chapter 1 downloaded, its first page file in place; pictures the page lists name in the cache.
    cacheChapterList(15);
    markDownloaded(1, 1);
    requireStored(DEradazFileHelper::getInstance().writePage(pageJpeg(), kBook, 1001, "0"), "the first page file");
    cacheTurnPictures();
    openReading(1, 1, recorder);

    // Memory over a long reading, first, in a process that has read nothing else yet (it puts back
    // the page lists the timed cases read).
    if (const MemoryFigures m = measureLongReading(); m.ok) printMemoryFigures(m);

    RecordingReporter reporter;
    runInterleavedBenchmarks(argc, argv, 5, reporter);

    auto t = reporter.times();
    printRatio(t, "BM_FirstPageCellFromDownloadedFile", "BM_DecodeDownloadedFileAlone",
               "first page from its downloaded file / decoding that file alone", 1.2);
    printRatio(t, "BM_Turns/1500", "BM_Turns/15", "200 turns, 1,500 chapters / 15 chapters", 1.2);
    printRatio(t, "BM_OpenComic/1500", "BM_OpenComic/15", "opening, 1,500 chapters / 15 chapters", 3.0);
    printRatio(t, "BM_OpenComic/10000", "BM_OpenComic/15", "opening, 10,000 chapters / 15 chapters", 0);
    printRatio(t, "BM_OpenComicListCached/1500", "BM_OpenComicListCached/15",
               "opening with the chapter list already cached, 1,500 chapters / 15 chapters", 0);
    printRatio(t, "BM_OpenComicListCached/10000", "BM_OpenComicListCached/15",
               "opening with the chapter list already cached, 10,000 chapters / 15 chapters", 0);
    printRatio(t, "BM_MainLoopPerTurnFromServer", "BM_MainLoopPerTurnFromCache",
               "main-loop time per turn, stand-in / page image cache", 1.2);

    manager().resetForTesting();
    ReaderDownloadManager::registerInstance(nullptr);
    settle();
    apiServer.stop();
    server = nullptr;
    return 0;
}

// Page cells against the stand-in server: where each page's picture comes from (downloaded file,
// page image cache, network), what a failure shows, and what goes into the cache.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/store/DEradazFileHelper.h"
#include "core/util/ProgressHUD.h"
#include "core/util/UIViewCO.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/PageImageCache.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkProtraintReader.h"
#include "tests/reader/ReaderLayoutSupport.h"
#include "tests/reader/ReaderServerFixture.h"
#include "tools/apiserver/ReaderCatalogue.h"

namespace readertest {
namespace {

namespace fs = std::filesystem;
using apiserver::ReaderCatalogue;

// The failure text of a head-up box in the view, or empty.
std::string hudText(const platform::ui::View& view) {
    for (const auto& sub : view.subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) return hud->detailsLabelText();
    }
    return {};
}

std::string pngBytes(int width, int height) {
    auto image = platform::Image::filled(platform::Color::rgb(10, 20, 30), {double(width), double(height)});
    return *platform::ImageCodec::encodePNG(image);
}

// A small PNG whose header claims `width` × `height` pixels, its header checksum kept right, so
// that only the size makes it unusable.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string bytes = pngBytes(4, 4);
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {  // the chunk type and its 13 data bytes
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return bytes;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> analyticsLabel() {
    std::optional<std::string> label;
    for (const auto& event : platform::AnalyticsSDK::recordedEvents()) {
        if (event.eventId == PageImageSource::kAnalyticsEvent) label = event.label;
    }
    return label;
}

// Answers the chapters' page counts to the portrait reader, as the reading screen does.
class ChapterCounts : public VelkPortraintReaderDelegate {
public:
    long long numberOfSectionsInVelkProtraintReader(class VelkProtraintReader&) override {
        return static_cast<long long>(chapterCounts().size());
    }
    long long VelkProtraintReader(class VelkProtraintReader&, long long section) override {
        return chapterCounts().at(static_cast<std::size_t>(section));
    }
};

class PageCellSourceTest : public ReaderServerTest {
protected:
    // The stand-in's address of page `n` of the station's chapter `number` (1-based), with the
    // referer its page list names.
    struct Served {
        std::string url;
        std::string referer;
    };
    // The stand-in's "host:port", as its page lists name it.
    std::string host() {
        std::string base = server.baseUrl();
        base = base.substr(base.find("://") + 3);
        while (!base.empty() && base.back() == '/') base.pop_back();
        return base;
    }
    std::string pictureUrl(const apiserver::ReaderPageRef& page) {
        const auto& catalogue = state->catalogue();
        for (const auto& chapter : catalogue.chaptersOf(page.bookid))
            if (chapter.partid == page.partid)
                return apiserver::SampleCatalogue::absoluteUrl(host(), ReaderCatalogue::pagePath(catalogue, chapter, page.pageNumber));
        ADD_FAILURE() << "no chapter " << page.partid;
        return {};
    }
    Served served(long long station, int number, int page) {
        const auto& catalogue = state->catalogue();
        for (const auto& chapter : catalogue.chaptersOf(station)) {
            if (chapter.partnumber != number) continue;
            const auto list = ReaderCatalogue::pageList(catalogue, chapter, host());
            const auto& entry = list.at(page - 1);
            return {entry["imgurl"].get<std::string>(), entry["referer"].get<std::string>()};
        }
        ADD_FAILURE() << "no chapter " << number << " at " << station;
        return {};
    }

    static BookReaderCellModel networkModel(const std::string& url, const std::string& referer, long long pageNum = 3) {
        BookReaderCellModel model;
        model.imgurl = url;
        model.referer = referer;
        model.pageNum = pageNum;
        return model;
    }

    std::shared_ptr<DirurePortraintCell> showPortrait(const BookReaderCellModel& model, IndexPath path = {0, 2}) {
        const auto screen = platform::Screen::bounds();
        auto cell = DirurePortraintCell::initWithFrame({0, 0, screen.width, screen.height});
        window->addSubview(cell);
        cell->refreshCellWithModel(model, path);
        return cell;
    }

    // Runs the loop until the cell shows a picture or a failure (the bound only matters when neither
    // comes: a loaded machine can take seconds to decode a page under the sanitizers).
    template <class Cell>
    bool settled(const Cell& cell) {
        return runUntil([&] { return !cell->displayImage().isNull() || !hudText(*cell).empty(); }, 60);
    }

    // The requests the stand-in received for the address (none for other hosts).
    std::vector<apiserver::ApiRequest> requestsFor(const std::string& url) {
        const std::string base = "http://" + host();
        if (url.rfind(base, 0) != 0) return {};
        return server.script().requests(url.substr(base.size()));
    }
    int asked(const std::string& url) { return static_cast<int>(requestsFor(url).size()); }
    // A reader opened at page 2 of chapter 2 and moved to another page, and the pictures of its
    // cells: the portrait and the strip reader, which decode the page on screen and those around it.
    struct Reader {
        const char* name;
        std::function<std::size_t()> open;                // at page 2; its cells
        std::function<void(IndexPath)> jump;              // to that page
        std::function<platform::Image(IndexPath)> shown;  // a cell's picture; null without a cell
        std::function<std::vector<platform::Image>()> all;  // every cell's picture
    };
    std::shared_ptr<VelkProtraintReader> portrait;
    std::shared_ptr<ChapterCounts> counts = std::make_shared<ChapterCounts>();
    std::shared_ptr<VelkBarTypeReader> strip;
    std::vector<Reader> bothReaders() {
        return {
            {"portrait",
             [this] {
                 portrait = VelkProtraintReader::initWithIndexPath(positionOf(2, 2));
                 portrait->setPortraintDelegate(counts);
                 portrait->reloadData();
                 portrait->scrollToItemAtIndexPath(positionOf(2, 2), 0, false);
                 return portrait->visibleCells().size();
             },
             [this](IndexPath path) { portrait->scrollToItemAtIndexPath(path, 0, false); },
             [this](IndexPath path) {
                 const auto cell = portrait->cellForIndexPath(path);
                 return cell ? cell->displayImage() : platform::Image();
             },
             [this] {
                 std::vector<platform::Image> images;
                 for (const auto& cell : portrait->visibleCells()) images.push_back(cell->displayImage());
                 return images;
             }},
            {"strip",
             [this] {
                 strip = VelkBarTypeReader::initWithIndexPath(positionOf(2, 2));
                 strip->scrollToItemAtIndexPath(positionOf(2, 2), 0, false);
                 return strip->visibleCells().size();
             },
             [this](IndexPath path) { strip->scrollToItemAtIndexPath(path, 0, false); },
             [this](IndexPath path) {
                 const auto cell = strip->cellForItemAtIndexPath(path);
                 return cell ? cell->displayImage() : platform::Image();
             },
             [this] {
                 std::vector<platform::Image> images;
                 for (const auto& cell : strip->visibleCells()) images.push_back(cell->displayImage());
                 return images;
             }},
        };
    }
};

TEST_F(PageCellSourceTest, CacheKeysAreUpperCaseDigestsThatIgnoreOneTrailingSlash) {
    struct Case {
        std::string url;
        std::string sameKeyAs;
    };
    const std::vector<Case> cases = {
        {pageAddress("a/1.jpg/"), pageAddress("a/1.jpg")},
        {pageAddress("中文/2.png"), pageAddress("中文/2.png/")},
        {"x", "x/"},
    };
    for (const auto& c : cases) {
        auto key = DirurePortraintCell::keyForURL(c.url);
        ASSERT_TRUE(key) << c.url;
        EXPECT_EQ(key->size(), 32u);
        EXPECT_EQ(key->find_first_not_of("0123456789ABCDEF"), std::string::npos) << *key;
        EXPECT_EQ(key, DirureLandscapeCollectionCell::keyForURL(c.sameKeyAs)) << c.url;
    }
    // MD5("abc"), written the usual way in upper case.
    EXPECT_EQ(PageImageCache::keyForURL("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(PageImageCache::keyForURL("abc/"), PageImageCache::keyForURL("abc"));
    EXPECT_NE(PageImageCache::keyForURL("abc//"), PageImageCache::keyForURL("abc"));
    EXPECT_FALSE(PageImageCache::keyForURL(""));
}

TEST_F(PageCellSourceTest, NetworkPagesSendTheirRefererAndFillTheCache) {
    const long long comic = cataloguetest::kThreeStationComic;
    seed(comic);
    const long long checking = stationBook(comic, 1);
    ASSERT_TRUE(ReaderCatalogue::checksReferer(state->catalogue(), checking));
    const long long plain = stationBook(comic, 0);
    struct Case {
        const char* name;
        Served page;
        std::string referer;   // what the model carries
        std::string expected;  // what goes out as "Referer"
    };
    const auto listed = served(checking, 1, 2);
    const auto open = served(plain, 1, 1);
    const std::vector<Case> cases = {
        {"listed referer at a checking station", listed, listed.referer, listed.referer},
        {"empty referer", open, "", open.url},
        {"referer with a control character", served(plain, 1, 2), pageAddress("\r\nX: 1"), served(plain, 1, 2).url},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = showPortrait(networkModel(c.page.url, c.referer));
        EXPECT_FALSE(cell->refreshButton->isHidden());  // shown while the request runs
        ASSERT_TRUE(settled(cell));
        ASSERT_FALSE(cell->displayImage().isNull());
        EXPECT_EQ(cell->displayImage().size().width, ReaderCatalogue::kPage.width);
        EXPECT_EQ(cell->pageLabel->superviewPtr(), nullptr);
        EXPECT_EQ(cell->refreshButton->superviewPtr(), nullptr);
        const auto requests = requestsFor(c.page.url);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.back().header("Referer"), c.expected);
        const auto path = *PageImageCache::pathForURL(c.page.url);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(platform::ImageCodec::sniff(std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(path, std::ios::binary)), {})),
                  platform::ImageCodec::Format::JPEG);
    }
    // The same pages again come from the cache, also when the address ends in "/".
    auto again = showPortrait(networkModel(open.url + "/", ""));
    ASSERT_TRUE(settled(again));
    EXPECT_FALSE(again->displayImage().isNull());
    EXPECT_EQ(asked(open.url), 1);
    EXPECT_EQ(asked(open.url + "/"), 0);
}

TEST_F(PageCellSourceTest, FailuresShowTheTextAndCacheNothing) {
    const long long comic = cataloguetest::kThreeStationComic;
    seed(comic);
    const auto& catalogue = state->catalogue();
    const auto html = ReaderCatalogue::htmlPage(catalogue);
    ASSERT_TRUE(html);
    seed(apiserver::SampleCatalogue::kFirstComicId + 5);
    const std::string htmlUrl = pictureUrl(*html);
    const long long checking = stationBook(comic, 1);
    struct Case {
        const char* name;
        std::string url;
        std::string referer;
        std::optional<std::string> label;  // analytics label
        bool asked;                        // a request reached the stand-in
    };
    const std::vector<Case> cases = {
        {"HTML body", htmlUrl, "", PageImageSource::kDataErrorLabel, true},
        {"checking station without its referer", served(checking, 1, 1).url, "", PageImageSource::kDataErrorLabel, true},
        {"refused connection", pageAddress("images/page/1/2/3.jpg"), "", PageImageSource::kNetworkErrorLabel, false},
        {"not a web address", "file:///etc/passwd", "", std::nullopt, false},
        {"ftp address", "ftp://127.0.0.1/1.jpg", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AnalyticsSDK::resetForTesting();
        const auto before = asked(c.url);
        auto cell = showPortrait(networkModel(c.url, c.referer, 7));
        ASSERT_TRUE(settled(cell));
        EXPECT_TRUE(cell->displayImage().isNull());
        EXPECT_EQ(hudText(*cell), "图片下载失败，请刷新");
        EXPECT_EQ(cell->pageLabel->text(), "7");
        EXPECT_NE(cell->pageLabel->superviewPtr(), nullptr);
        EXPECT_FALSE(cell->refreshButton->isHidden());
        EXPECT_EQ(cell->downloadProgressView->progress(), 0.0);
        EXPECT_EQ(analyticsLabel(), c.label);
        EXPECT_EQ(asked(c.url) - before, c.asked ? 1 : 0);
        auto path = PageImageCache::pathForURL(c.url);
        EXPECT_FALSE(path && fs::exists(*path));
    }
}

TEST_F(PageCellSourceTest, BadPictureRepliesFailThePageAndCacheNothing) {
    const std::string whole = pngBytes(40, 60);
    std::string pastCap(PageImageSource::kMaxBytes + 1, '\0');
    pastCap.replace(0, whole.size(), whole);
    struct Case {
        const char* name;
        std::string body;
        const char* label;  // analytics label
    };
    const std::vector<Case> cases = {
        {"truncated", whole.substr(0, whole.size() / 2), PageImageSource::kDataErrorLabel},
        {"oversized canvas", pngClaiming(60000, 60000), PageImageSource::kDataErrorLabel},
        {"past the size cap", pastCap, PageImageSource::kNetworkErrorLabel},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AnalyticsSDK::resetForTesting();
        const std::string path = "/images/scripted/" + std::to_string(++n) + ".png";
        apiserver::ServerReply reply;
        reply.body = c.body;
        reply.contentType = "image/png";
        server.script().setReply(path, reply);
        const std::string url = "http://" + host() + path;
        auto cell = showPortrait(networkModel(url, "", 4));
        ASSERT_TRUE(settled(cell));
        EXPECT_TRUE(cell->displayImage().isNull());
        EXPECT_EQ(hudText(*cell), "图片下载失败，请刷新");
        EXPECT_EQ(cell->pageLabel->text(), "4");
        EXPECT_EQ(analyticsLabel(), std::optional<std::string>(c.label));
        EXPECT_EQ(asked(url), 1);
        EXPECT_FALSE(fs::exists(*PageImageCache::pathForURL(url)));
    }
}

TEST_F(PageCellSourceTest, AModelWithoutAddressKeepsItsNumberAsksNothingAndOffersRefresh) {
    BookReaderCellModel model;
    model.errorDescription = BookReaderCellModel::kWaitingForList;
    model.pageNum = 12;
    auto cell = showPortrait(model);
    auto landscape = createWithXib<DirureLandscapeCollectionCell>();
    ASSERT_TRUE(landscape);
    landscape->setFrame({0, 0, 375, 525});
    window->addSubview(landscape);
    landscape->refreshCellWithModel(model, {0, 2});
    advance(1.0);
    platform::GlobalQueue::drain();
    advance(1.0);
    EXPECT_EQ(cell->pageLabel->text(), "12");
    EXPECT_FALSE(cell->refreshButton->isHidden());
    EXPECT_NE(cell->refreshButton->superviewPtr(), nullptr);
    EXPECT_TRUE(hudText(*cell).empty());
    EXPECT_FALSE(cell->imageRequest()->isRequestRunning());
    EXPECT_EQ(landscape->pageLabel->text(), "12");
    EXPECT_FALSE(landscape->refreshButton->isHidden());
    EXPECT_FALSE(landscape->imageRequest()->isRequestRunning());
}

// A page whose chapter's list had not come: its refresh shows the picture when the list is in by
// now, and otherwise asks for the chapter's list again, in both kinds of cell.
TEST_F(PageCellSourceTest, RefreshOnAPageWithoutAddressTakesTheListOrAsksForIt) {
    cacheChapterList(3);
    scriptFailure(kPageListPath);
    openReading(2, 1, delegate);
    const auto position = positionOf(2, 2);
    const auto waiting = manager().getModelWithIndexPath(position);
    ASSERT_EQ(waiting.errorDescription, std::optional<std::string>(BookReaderCellModel::kWaitingForList));
    auto portraitCell = showPortrait(waiting, position);
    auto landscape = createWithXib<DirureLandscapeCollectionCell>();
    ASSERT_TRUE(landscape);
    landscape->setFrame({0, 0, 375, 525});
    window->addSubview(landscape);
    landscape->refreshCellWithModel(waiting, position);
    struct Case {
        const char* name;
        std::shared_ptr<platform::ui::Button> refresh;
        std::function<platform::Image()> shown;
    };
    const std::vector<Case> cases = {
        {"portrait", portraitCell->refreshButton, [&] { return portraitCell->displayImage(); }},
        {"landscape", landscape->refreshButton, [&] { return landscape->displayImage(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sent = requests(kPageListPath);
        c.refresh->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
        EXPECT_TRUE(waitForRequests(kPageListPath, sent + 1));
        EXPECT_TRUE(runUntil([] { return !manager().isAwaitingPageList(); }, 10));
    }
    // The list is in: the next refresh shows the page's picture without asking for the list.
    cachePageList(2, 4);
    writeBytes(*PageImageCache::pathForURL(pageAddress("2-2.jpg")), pngBytes(50, 75));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        const int sent = requests(kPageListPath);
        c.refresh->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
        ASSERT_TRUE(runUntil([&] { return !c.shown().isNull(); }, 60));
        EXPECT_EQ(c.shown().size().height, 75);
        EXPECT_EQ(requests(kPageListPath), sent);
    }
    EXPECT_EQ(portraitCell->pageLabel->superviewPtr(), nullptr);
    EXPECT_EQ(portraitCell->refreshButton->superviewPtr(), nullptr);
}

TEST_F(PageCellSourceTest, ADamagedCacheFileIsDeletedShownFailedAndFetchedAgain) {
    const long long comic = cataloguetest::kOneStationComic;
    seed(comic);
    const auto page = served(stationBook(comic, 0), 1, 1);
    const auto path = *PageImageCache::pathForURL(page.url);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"truncated", pngBytes(40, 60).substr(0, 40)},
        {"no picture", "<html>nope</html>"},
        {"empty", ""},
        {"oversized", pngClaiming(60000, 60000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        const auto before = asked(page.url);
        auto cell = showPortrait(networkModel(page.url, page.referer));
        ASSERT_TRUE(settled(cell));
        EXPECT_TRUE(cell->displayImage().isNull());
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(asked(page.url), before);
        EXPECT_FALSE(cell->refreshButton->isHidden());
        cell->refreshButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
        ASSERT_TRUE(runUntil([&] { return !cell->displayImage().isNull(); }, 60));
        EXPECT_EQ(asked(page.url), before + 1);
        EXPECT_TRUE(fs::exists(path));
        fs::remove(path);
    }
}

TEST_F(PageCellSourceTest, ACacheFileIsShownWithoutARequestAndCountsAsUsed) {
    const std::string url = pageAddress("only/in/cache.jpg");
    const auto path = *PageImageCache::pathForURL(url);
    writeBytes(path, pngBytes(30, 90));
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, longAgo);
    auto cell = showPortrait(networkModel(url, ""));
    ASSERT_TRUE(settled(cell));
    ASSERT_FALSE(cell->displayImage().isNull());
    EXPECT_EQ(cell->displayImage().size().height, 90);
    // Used now: the cache's trimming takes it after the files used before it.
    EXPECT_GT(fs::last_write_time(path), longAgo + std::chrono::minutes(59));
}

TEST_F(PageCellSourceTest, PortraitCellsZoomByDoubleTapAndSpringBackToOne) {
    const std::string url = pageAddress("zoom/1.jpg");
    writeBytes(*PageImageCache::pathForURL(url), pngBytes(30, 60));
    auto cell = showPortrait(networkModel(url, ""));
    ASSERT_TRUE(settled(cell));
    auto& scroll = *cell->inScrollView;
    // A double tap at zoom 1 zooms to the rectangle of half the tap point and half the screen:
    // zoom 2, the tapped point under the finger.
    struct Case {
        platform::Point tap;
    };
    const std::vector<Case> cases = {{{100, 200}}, {{10, 30}}, {{150, 280}}};
    for (const auto& c : cases) {
        cell->doDoubleTap(c.tap);
        advance(1.0);
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), 2.0) << c.tap.x;
        EXPECT_DOUBLE_EQ(scroll.contentOffset().x, c.tap.x);
        EXPECT_DOUBLE_EQ(scroll.contentOffset().y, c.tap.y);
        // Above zoom 1 a double tap goes back to 1.
        cell->doDoubleTap(c.tap);
        advance(1.0);
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);
    }
    // A zoom that ends below 1 springs back; a cell that is not current drops its zoom at once.
    scroll.setZoomScale(0.8, false);
    cell->scrollViewDidEndZooming(scroll, nullptr, 0.8);
    advance(1.0);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);
    scroll.setZoomScale(1.7, false);
    cell->scrollViewDidEndZooming(scroll, nullptr, 1.7);
    advance(1.0);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.7);
    cell->recoverBiggerZoomScale();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);
}

TEST_F(PageCellSourceTest, DownloadedPagesComeFromTheirFileOrFallBackToTheCachedList) {
    cacheChapterList(3);
    cachePageList(2, 4);
    openReading(2, 1, delegate);
    const auto position = positionOf(2, 2);
    const long long part = 1002;
    // The cached list names pageAddress("2-2.jpg"), on a port that refuses; a cache file stands in.
    writeBytes(*PageImageCache::pathForURL(pageAddress("2-2.jpg")), pngBytes(50, 75));
    struct Case {
        const char* name;
        std::optional<std::string> file;  // the page file's bytes (none: no file)
        IndexPath position;
        bool shown;
        double height;  // of the picture shown
    };
    const std::vector<Case> cases = {
        {"good file", pngBytes(20, 40), position, true, 40},
        {"damaged file, entry in the cached list", std::string("GIF89a broken"), position, true, 75},
        {"missing file, entry in the cached list", std::nullopt, position, true, 75},
        {"damaged file, no cached list", std::string("\xff\xd8\xff junk", 9), IndexPath{0, 0}, false, 0},
        {"oversized file, no cached list", pngClaiming(60000, 60000), IndexPath{0, 0}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the case before left goes (the first case finds nothing to remove).
        (void)DEradazFileHelper::getInstance().removePartByBookID(kBook, part);
        ASSERT_FALSE(DEradazFileHelper::getInstance().readPageByBookID(kBook, part, "77"));
        if (c.file) {
            ASSERT_TRUE(DEradazFileHelper::getInstance().writePage(*c.file, kBook, part, "77"));
        }
        BookReaderCellModel model;
        model.localRequest = true;
        model.localPageFileName = "77";
        model.partId = std::to_string(part);
        model.pageNum = 2;
        auto cell = showPortrait(model, c.position);
        ASSERT_TRUE(settled(cell));
        EXPECT_EQ(!cell->displayImage().isNull(), c.shown);
        if (c.shown) {
            EXPECT_EQ(cell->displayImage().size().height, c.height);
        } else {
            EXPECT_EQ(hudText(*cell), "图片下载失败，请刷新");
        }
        EXPECT_EQ(cell->pageLabel->superviewPtr() != nullptr, !c.shown);
        EXPECT_EQ(cell->pageLabel->text(), "2");
    }
    // The failed page is read again by the cell made anew, once its file is whole.
    ASSERT_TRUE(DEradazFileHelper::getInstance().writePage(pngBytes(20, 40), kBook, part, "77"));
    BookReaderCellModel model;
    model.localRequest = true;
    model.localPageFileName = "77";
    model.partId = std::to_string(part);
    model.pageNum = 2;
    auto anew = showPortrait(model, IndexPath{0, 0});
    ASSERT_TRUE(settled(anew));
    ASSERT_FALSE(anew->displayImage().isNull());
    EXPECT_EQ(anew->displayImage().size().height, 40);
    EXPECT_EQ(anew->pageLabel->superviewPtr(), nullptr);
}

// A downloaded page whose file is gone and whose address in the chapter's list could not be reached
// offers its refresh; a tap on it, once the picture can come, loads the page again the same way
// (the file first, then the list's address) and shows it.
TEST_F(PageCellSourceTest, RefreshOnADownloadedPageThatFailedLoadsItAgain) {
    cacheChapterList(3);
    const std::string unreachable = pageAddress("images/page/2-2.jpg");
    Value list = pageList(2, 4);
    list[1]["imgurl"] = unreachable;
    ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(2));
    openReading(2, 1, delegate);
    const long long part = 1002;
    // Whatever a test before left of the chapter's files goes: the page must have none (there is
    // usually nothing to remove, so the answer is not the point).
    (void)DEradazFileHelper::getInstance().removePartByBookID(kBook, part);
    ASSERT_FALSE(DEradazFileHelper::getInstance().readPageByBookID(kBook, part, "77"));
    BookReaderCellModel model;
    model.localRequest = true;
    model.localPageFileName = "77";
    model.partId = std::to_string(part);
    model.pageNum = 2;
    auto cell = showPortrait(model, positionOf(2, 2));
    ASSERT_TRUE(settled(cell));
    ASSERT_TRUE(cell->displayImage().isNull());
    ASSERT_FALSE(cell->refreshButton->isHidden());
    // The picture can come now (from the page image cache, as a reply would fill it).
    writeBytes(*PageImageCache::pathForURL(unreachable), pngBytes(50, 75));
    cell->refreshButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return !cell->displayImage().isNull(); }, 60));
    EXPECT_EQ(cell->displayImage().size().height, 75);
    EXPECT_EQ(cell->refreshButton->superviewPtr(), nullptr);
}

// A jump while the decoders' memory is taken: the pages of the window left and of the new one ask
// first (the page before the one landed on among them), yet the page landed on is decoded first,
// the only one that fits in the room left; once the room is back, every other one follows. In both
// kinds of reader.
TEST_F(PageCellSourceTest, ThePageLandedOnIsDecodedBeforeThePagesAskedAroundIt) {
    cacheChapterList(3);
    cachePageList(2, 20);
    openReading(2, 1, delegate);
    const IndexPath landing = positionOf(2, 9);
    // Every page large but the one landed on.
    const std::string large = pngBytes(1200, 1200), small = pngBytes(60, 90);
    for (long long p = 1; p <= 20; ++p) {
        const auto model = manager().getModelWithIndexPath(positionOf(2, p));
        ASSERT_TRUE(model.imgurl) << p;
        writeBytes(*PageImageCache::pathForURL(*model.imgurl), positionOf(2, p) == landing ? small : large);
    }
    auto& budget = platform::DecoderMemoryBudget::shared();
    for (const Reader& reader : bothReaders()) {
        SCOPED_TRACE(reader.name);
        platform::DecoderMemoryBudget::Share taken;
        ASSERT_TRUE(budget.take(budget.totalBytes(), taken));
        const std::size_t opened = reader.open();
        ASSERT_GE(opened, 3u);
        // Those that have a place of the global queue wait for the decoders' memory.
        const std::size_t placed = std::min<std::size_t>(opened, platform::GlobalQueue::width());
        ASSERT_TRUE(runUntil([&] { return budget.waitingCount() == placed; }, 60));
        reader.jump(landing);
        // Room for the small page, not for a large one.
        taken.keepOnly(budget.totalBytes() - (std::uint64_t{1} << 20));
        ASSERT_TRUE(runUntil([&] { return !reader.shown(landing).isNull(); }, 60))
            << "the page landed on waits behind the pages asked before it";
        EXPECT_EQ(reader.shown(landing).size().height, 90);
        const auto images = reader.all();
        EXPECT_EQ(std::count_if(images.begin(), images.end(), [](const auto& image) { return !image.isNull(); }), 1);
        taken = {};
        ASSERT_TRUE(runUntil([&] {
            const auto images = reader.all();
            return budget.waitingCount() == 0 &&
                   std::none_of(images.begin(), images.end(), [](const auto& image) { return image.isNull(); });
        }, 60));
        platform::GlobalQueue::drain();
        platform::MainLoop::instance().runPending();
    }
}

// Every place of the global queue is taken by work that waits (pages decoded ahead waiting for the
// decoders' memory, say). The page on screen is read and decoded all the same, and so is a page
// decoded ahead that comes on screen while it still waits for a place. In both kinds of reader.
TEST_F(PageCellSourceTest, APageDecodedAheadThatComesOnScreenIsDecodedWhileEveryPlaceIsTaken) {
    cacheChapterList(3);
    cachePageList(2, 20);
    openReading(2, 1, delegate);
    for (long long p = 1; p <= 20; ++p) {
        const auto model = manager().getModelWithIndexPath(positionOf(2, p));
        ASSERT_TRUE(model.imgurl) << p;
        writeBytes(*PageImageCache::pathForURL(*model.imgurl), pngBytes(60, 90));
    }
    const IndexPath next = positionOf(2, 3);
    for (const Reader& reader : bothReaders()) {
        SCOPED_TRACE(reader.name);
        std::mutex mutex;
        std::condition_variable changed;
        unsigned holding = 0;
        bool release = false;
        const unsigned places = platform::GlobalQueue::width();
        for (unsigned i = 0; i < places; ++i) {
            platform::GlobalQueue::async([&] {
                std::unique_lock lock(mutex);
                ++holding;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            });
        }
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return holding == places; });
        }
        reader.open();
        ASSERT_TRUE(runUntil([&] { return !reader.shown(positionOf(2, 2)).isNull(); }, 60))
            << "the page on screen waits for a place";
        reader.jump(next);
        const bool shown = runUntil([&] { return !reader.shown(next).isNull(); }, 60);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        EXPECT_TRUE(shown) << "the page decoded ahead waits for a place though it is on screen";
        ASSERT_TRUE(runUntil([&] {
            const auto images = reader.all();
            return std::none_of(images.begin(), images.end(), [](const auto& image) { return image.isNull(); });
        }, 60));
        platform::GlobalQueue::drain();
        platform::MainLoop::instance().runPending();
    }
}

// The landscape cell reports a picture's ratio only when it differs by more than 0.1.
class RatioRecorder : public LandscapeCollectionCellDelegate {
public:
    double stored = 1.0;
    std::vector<std::pair<double, double>> changes;
    double imageRatioWithIndexPath(IndexPath) override { return stored; }
    void refreshImageRatioWithIndexPath(IndexPath, double ratio) override { stored = ratio; }
    void dirureLandscapeCollectionCell(DirureLandscapeCollectionCell&, double oldRatio, double newRatio) override {
        changes.emplace_back(oldRatio, newRatio);
    }
};

TEST_F(PageCellSourceTest, LandscapeCellsReportRatiosBeyondTheTolerance) {
    struct Case {
        double stored;
        platform::Size size;
        bool reported;
    };
    const std::vector<Case> cases = {
        {1.45, {600, 900}, false},
        {1.35, {600, 900}, true},
        {1.78, {800, 1200}, true},
        {1.5, {0, 0}, false},
    };
    for (const auto& c : cases) {
        auto cell = createWithXib<DirureLandscapeCollectionCell>();
        ASSERT_TRUE(cell);
        auto recorder = std::make_shared<RatioRecorder>();
        recorder->stored = c.stored;
        cell->setDelegate(recorder);
        cell->refreshImageSizeWithImageSize(c.size);
        ASSERT_EQ(recorder->changes.size(), c.reported ? 1u : 0u) << c.stored;
        if (c.reported) {
            EXPECT_DOUBLE_EQ(recorder->changes[0].first, c.stored);
            EXPECT_DOUBLE_EQ(recorder->changes[0].second, c.size.height / c.size.width);
            EXPECT_DOUBLE_EQ(recorder->stored, c.size.height / c.size.width);
        }
    }
}

TEST_F(PageCellSourceTest, TheLongStripPageArrivesWholeAndReportsItsRatio) {
    const auto& catalogue = state->catalogue();
    const auto longPage = ReaderCatalogue::longStripPage(catalogue);
    ASSERT_TRUE(longPage);
    const std::string url = pictureUrl(*longPage);
    seed(ReaderCatalogue::stripComics(catalogue).at(0));
    // The stand-in makes this 800×20000 picture on its first request, which on a loaded machine
    // can take longer than the reader waits for a page; made before the cell asks, the cell's wait
    // is the transfer's alone.
    apiserver::ApiRequest first;
    first.method = "GET";
    first.path = url.substr(("http://" + host()).size());
    ASSERT_EQ(server.answer(first).status, 200) << first.path;
    auto cell = createWithXib<DirureLandscapeCollectionCell>();
    ASSERT_TRUE(cell);
    auto recorder = std::make_shared<RatioRecorder>();
    cell->setDelegate(recorder);
    window->addSubview(cell);
    cell->refreshCellWithModel(networkModel(url, ""), {0, 1});
    ASSERT_TRUE(settled(cell));
    ASSERT_FALSE(cell->displayImage().isNull()) << url << " " << analyticsLabel().value_or("-") << " " << asked(url);
    EXPECT_EQ(cell->displayImage().size().height, ReaderCatalogue::kLongStrip.height);
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->changes[0].second, 25.0);
}

}  // namespace
}  // namespace readertest

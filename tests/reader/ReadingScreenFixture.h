#pragma once
// The reading screen on the detail page's navigation stack, against the stand-in server: a chapter
// list of kBook cached as the detail page caches it (chapters of 20 pages, page ids that are
// numbers), the screen made by the registry's BookReader kind and pushed, an application delegate
// whose window carries the toasts, pictures loaded by name, and an end-of-comic page kind that records what it was given.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/store/DB.h"
#include "core/util/ViewUtils.h"
#include "frame/ScreenRegistry.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/screen/ReadingScreen.h"
#include "reader/state/ReaderEndPageHost.h"
#include "reader/views/DirureLoadingView.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "reader/views/VelkProtraintReader.h"
#include "tests/reader/ReaderServerFixture.h"

namespace readertest {

// An end-of-comic page that keeps what the reading screen gave it.
class RecordingEndPage : public platform::ui::ViewController, public ReaderEndPage {
public:
    explicit RecordingEndPage(Value params) : params(std::move(params)) {}
    void setHomeVC(std::weak_ptr<ReaderEndPageHost> host) override { homeVC = std::move(host); }
    Value params;
    std::weak_ptr<ReaderEndPageHost> homeVC;
};

// A page-list entry whose page id is a number: chapter n, page p → n * 1000 + p.
inline Value numberedPageList(long long number, long long pages) {
    Value list = Value::array();
    for (long long p = 1; p <= pages; ++p) {
        const std::string id = std::to_string(number * 1000 + p);
        list.push_back(Value{{"imgurl", pageAddress(id + ".jpg")}, {"referer", pageAddress("")},
                             {"pageid", id}});
    }
    return list;
}

class ReadingScreenTest : public ReaderServerTest {
protected:
    struct AppDelegate : platform::ui::ApplicationDelegate {
        std::shared_ptr<platform::ui::Window> main;
        std::shared_ptr<platform::ui::Window> window() const override { return main; }
    };

    // How a reading is opened.
    struct Opening {
        long long chapters = 3;
        long long chapter = 2;
        long long page = 5;
        bool portrait = true;
        bool rightHand = true;
        bool strip = false;          // the chapter list says the comic is a strip comic
        bool bulletComments = false;
        // Page counts of chapters 1, 2, …; chapters past the list have 20 pages.
        std::vector<long long> pageCounts;
        // The page counts the chapter list gives chapters 1, 2, …; chapters past it list 20. The
        // chapter opened carries its listed count into the reader, as every entry does.
        std::vector<long long> listedCounts;
        // Chapters whose page list is not cached: the server is asked for them.
        std::set<long long> uncached;
        // Runs between the tap (the reader entry) and the reading screen's loading.
        std::function<void()> afterTap;

        long long pagesOf(long long number) const {
            const auto i = static_cast<std::size_t>(number - 1);
            return i < pageCounts.size() ? pageCounts[i] : 20;
        }
        long long listedOf(long long number) const {
            const auto i = static_cast<std::size_t>(number - 1);
            return i < listedCounts.size() ? listedCounts[i] : 20;
        }
    };

    void SetUp() override {
        ReaderServerTest::SetUp();
        registerReadingScreen();
        ScreenRegistry::registerScreen(ScreenKind::ReaderEndPage, [this](const Value& params) {
            auto page = std::make_shared<RecordingEndPage>(params);
            endPages.push_back(page);
            return page;
        });
        platform::ImageCodec::installNamedLoader();
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->main = window;
        platform::ui::Application::shared().setDelegate(appDelegate);
    }
    void TearDown() override {
        if (nav) nav->popToRootViewControllerAnimated(false);
        screen.reset();
        endPages.clear();
        appDelegate.reset();
        platform::Image::setNamedLoader({});
        ReaderServerTest::TearDown();
    }

    // Opens the reading through the registry, then runs the clock on (by default past the overlay's
    // removal when the page list is known).
    std::shared_ptr<DevavevReaderVC> open(const Opening& o, double settleFor = 0.6) {
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, o.portrait));
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isRightHand, o.rightHand));
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, o.bulletComments));
        if (o.bulletComments) {
            loadComic(cataloguetest::kOneStationComic);
            EXPECT_TRUE(DB::instance().executeUpdate("update bigbook_info set needpagediscuss=1 where bigbook_id=?",
                                         {cataloguetest::kOneStationComic}));
        }
        cacheChapterList(o.chapters, o.strip ? Value(4) : Value(0), o.listedCounts);
        for (long long n = 1; n <= o.chapters; ++n) {
            const Value list = o.uncached.count(n) ? Value() : numberedPageList(n, o.pagesOf(n));
            ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(n));
        }
        Value part = chapterEntry(o.chapter, o.listedOf(o.chapter));
        part["part_id"] = partIdOf(o.chapter);
        const Value params{{"bigBookId", std::to_string(cataloguetest::kOneStationComic)},
                           {"bookId", kBookText},
                           {"bookName", "漫画"},
                           {"bookPart", part},
                           {"pageNum", o.page},
                           {"saveReadPart", false}};
        screen = std::dynamic_pointer_cast<DevavevReaderVC>(ScreenRegistry::makeScreen(ScreenKind::BookReader, params));
        EXPECT_TRUE(screen) << "the BookReader kind answers the reading screen";
        if (!screen) return nullptr;
        if (o.afterTap) o.afterTap();
        nav->pushViewController(screen, false);
        advance(settleFor);
        return screen;
    }

    // The front-most toast on the window, without its padding; empty when none shows.
    std::string toast() const {
        for (auto it = window->subviews().rbegin(); it != window->subviews().rend(); ++it) {
            if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(*it)) {
                std::string text = label->text();
                const auto first = text.find_first_not_of(' ');
                const auto last = text.find_last_not_of(' ');
                return first == std::string::npos ? "" : text.substr(first, last - first + 1);
            }
        }
        return {};
    }
    void clearToast() {
        for (const auto& view : std::vector<std::shared_ptr<platform::ui::View>>(window->subviews()))
            if (std::dynamic_pointer_cast<platform::ui::Label>(view)) view->removeFromSuperview();
    }

    // A tap on the window as a finger makes it; the single tap waits for a double tap to fail.
    void tapAt(double x, double y) {
        platform::ui::Application::shared().tap({x, y});
        advance(0.4);
    }

    // The position shown: (chapter number, page number) from the manager's records.
    std::pair<long long, long long> shownPage() const {
        auto& info = manager().bookInfo();
        const auto& part = info.currentBookPart;
        return {part ? part->partnumber : -1, info.currentPageNumber};
    }

    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<DevavevReaderVC> screen;
    std::vector<std::shared_ptr<RecordingEndPage>> endPages;
};

}  // namespace readertest

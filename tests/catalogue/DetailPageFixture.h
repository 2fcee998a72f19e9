#pragma once
// The comic detail page and its chapter list against the stand-in server: a key window of the
// default screen size with a navigation controller, comics seeded into storage (record, stations
// and every station's chapter list) so that the page's data answers at once, the network settings,
// and helpers to read what the reader's screen and other later screens were opened with.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/ComicPartsView.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace cataloguetest {

class DetailPageFixture : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        const auto screen = platform::Screen::bounds();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, screen.width, screen.height});
        window->makeKeyAndVisible();
        root = std::make_shared<platform::ui::ViewController>();
        nav = platform::ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
        setNetwork(false, 5);
    }

    void TearDown() override {
        advance(1.0);  // pushes still animating end, so their screens are let go
        nav.reset();
        root.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        CatalogueFixture::TearDown();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // The comic's detail page, pushed on the stack and laid out.
    std::shared_ptr<ComicDetailHomeVC> open(long long id) {
        auto page = std::make_shared<ComicDetailHomeVC>();
        page->setBigBookId(std::to_string(id));
        nav->pushViewController(page, false);
        advance(0.5);
        window->layoutIfNeeded();
        return page;
    }

    // The Wi-Fi-only setting and the status bar's network type (1 to 3 mobile data, 5 Wi-Fi).
    static void setNetwork(bool wifiOnly, int type) {
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, wifiOnly));
        platform::StatusBar::setNetworkType(type);
    }

    // The comic's record, stations and every station's chapter list stored; the stored comic.
    std::shared_ptr<BigBook> seed(long long id) {
        loadComic(id);
        // Ask for the stations again now that the comic's row exists, so that they are stored.
        Received<Value> stationsAnswer;
        const int before = requests("/comic_v2/bigbooksource_v3");
        ComicDetailNetworkHelper::getSourceStationInfoWithBigBookId(std::to_string(id), stationsAnswer.block());
        EXPECT_TRUE(waitForRequests("/comic_v2/bigbooksource_v3", before + 1));
        EXPECT_TRUE(runUntil([&] { return stationsAnswer.calls > 0; }, 10));
        settle();
        for (const auto& station : stations(id)) {
            Received<Value> list;
            ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(std::to_string(station["book_id"].get<long long>()),
                                                                          list.block());
            EXPECT_TRUE(runUntil([&] { return list.calls > 0; }, 10));
        }
        settle();
        return storedComic(id);
    }

    static std::vector<Value> stations(long long id) {
        return DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(id);
    }
    static long long stationBook(long long id, std::size_t index) {
        return stations(id).at(index)["book_id"].get<long long>();
    }
    static std::shared_ptr<BigBook> storedComic(long long id) {
        auto stored = row(id);
        return stored.is_null() ? nullptr : BigBook::bookWithDictionary(stored);
    }

    // A chapter list built and wired under the root screen.
    std::shared_ptr<ComicPartsView> makeParts() {
        auto parts = ComicPartsView::createWithXib();
        parts->homeVC = root;
        return parts;
    }
    // A chapter list with comic `id` fully loaded (stations, comic, page appeared).
    std::shared_ptr<ComicPartsView> loadedParts(long long id) {
        auto parts = makeParts();
        parts->setBigBookId(std::to_string(id));
        parts->setBigBookInfo(storedComic(id));
        parts->setIsSuperVCDidAppear(true);
        parts->setFirstInReadVC(true);
        return parts;
    }

    // The screen on top of the navigation stack when it is a placeholder of `kind`.
    std::shared_ptr<PlaceholderScreen> topPlaceholder(ScreenKind kind) const {
        auto top = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        return top && top->kind() == kind ? top : nullptr;
    }
    std::size_t stackSize() const { return nav->viewControllers().size(); }

    // A label with exactly this text somewhere under the view.
    static bool showsText(const std::shared_ptr<platform::ui::View>& view, const std::string& text) {
        if (!view) return false;
        if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view); label && label->text() == text) return true;
        for (const auto& child : view->subviews()) {
            if (showsText(child, text)) return true;
        }
        return false;
    }

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
};

}  // namespace cataloguetest

#pragma once
// The download screens against the download manager and the stand-in on loopback: the manager
// fixture plus a key window of the default screen size whose navigation controller hosts the
// screen under test, the network settings, and helpers to seed the download tables and read what
// the screen shows.
#include <memory>
#include <string>
#include <vector>

#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/library/ManagerFixture.h"
#include "tests/library/screens/KeyWindowDelegate.h"
#include "tests/library/screens/ShownText.h"

namespace screenstest {

using platform::Value;

class ScreenHostFixture : public downloadtest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::AlertView::resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::ImageCodec::installNamedLoader();  // the pictures in resources/
        const auto screen = platform::Screen::bounds();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, screen.width, screen.height});
        window->makeKeyAndVisible();
        root = std::make_shared<platform::ui::ViewController>();
        nav = platform::ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
        KeyWindowDelegate::install(window);
        setNetwork(false, 5);
    }

    void TearDown() override {
        advance(1.0);  // pushes still animating end, so their screens are let go
        platform::ui::AlertView::resetForTesting();
        nav.reset();
        root.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::Image::setNamedLoader({});
        ManagerFixture::TearDown();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Pushes the screen without animation and lays the window out.
    void host(const std::shared_ptr<platform::ui::ViewController>& screen) {
        nav->pushViewController(screen, false);
        advance(0.1);
        window->layoutIfNeeded();
    }

    // The Wi-Fi-only setting and the status bar's network type (1 to 3 mobile data, 5 Wi-Fi).
    static void setNetwork(bool wifiOnly, int type) {
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, wifiOnly));
        platform::StatusBar::setNetworkType(type);
    }

    // Chapter rows of a book, as a hand-over by the manager would write them, without any task.
    static void seedRows(long long book, const std::vector<long long>& parts, int status = 0) {
        ASSERT_TRUE(DBOperator_book_download_table::tryUpdateBookDownload(book));
        for (long long part : parts) {
            DPartModel model = chapter(book, part);
            model.status = status;
            ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(book, model));
            if (status != 0) {
                ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(book, part, status));
            }
        }
    }

    // The visible alert with this message, or none.
    static std::shared_ptr<platform::ui::AlertView> alertSaying(const std::string& message) {
        for (const auto& alert : platform::ui::AlertView::visibleAlerts())
            if (alert->message() == message) return alert;
        return nullptr;
    }

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
};

}  // namespace screenstest

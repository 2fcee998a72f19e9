#pragma once
// The frame against a fresh headless application: a 320 × 568 key window owned by an AppDelegate,
// the outside SDKs' stand-ins reset, an empty screen registry, and the stand-in API server with its
// sample catalogue on a loopback port for the calls the frame makes.
#include <memory>

#include <gtest/gtest.h>

#include "core/log/LogServiceHosts.h"
#include "core/net/NetServiceHosts.h"
#include "frame/AppDelegate.h"
#include "frame/GDTAdManager.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/sdk/PushSDK.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/SearchableIndex.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/sdk/WeChatSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationShortcutItem.h"
#include "platform/ui/LocalNotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace frametest {

class FrameTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        resetServices();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->setWindow(window);
        platform::ui::Application::shared().setDelegate(appDelegate);
        // Until a test starts the stand-in server, what the launch asks of the API goes to a loopback
        // port that refuses at once, and so does what it asks of the log service: never to the
        // shipped outside hosts.
        pointServicesAt(testsupport::unreachableAddress());
        LogServiceHosts::setOverride(LogServiceHosts::onOneHost(testsupport::unreachableAddress()));
    }

    void TearDown() override {
        if (serverStarted) server.stop();
        appDelegate.reset();
        window.reset();
        resetServices();
        LogServiceHosts::setOverride(std::nullopt);
        PlatformTest::TearDown();
    }

    static void resetServices() {
        platform::ui::Application::shared().resetForTesting();
        platform::ui::AlertView::resetForTesting();
        platform::ui::LocalNotificationCenter::resetForTesting();
        platform::ui::ApplicationShortcutItems::resetForTesting();
        platform::ui::WebView::setLoadAnswer({});
        platform::Device::resetForTesting();
        platform::Screen::setBounds(320, 568);
        platform::AnalyticsSDK::resetForTesting();
        platform::ShareSDK::resetForTesting();
        platform::PushSDK::resetForTesting();
        platform::NativeAdLoader::resetForTesting();
        platform::SearchableIndex::defaultSearchableIndex().resetForTesting();
        platform::QQSDK::resetForTesting();
        platform::WeChatSDK::resetForTesting();
        ScreenRegistry::resetForTesting();
        GDTAdManager::setRandomSourceForTesting({});
    }

    // Starts the stand-in server and points the API client at it.
    void startServer() {
        ASSERT_TRUE(server.start(0));
        serverStarted = true;
        pointServicesAt(server.baseUrl());
    }

    // Every service of the API client at `base`; the mobile-data probe at its page there.
    static void pointServicesAt(const std::string& base) {
        auto hosts = NetServiceHosts::everyServiceAt(base);
        hosts[NetServiceHosts::kCellularProbeURL] = base + "comic/getproad";
        ASSERT_TRUE(NetServiceHosts::writeOverlay(hosts));
    }

    // A navigation stack on the window with a plain home screen at its root.
    std::shared_ptr<platform::ui::ViewController> homeInNavigation() {
        auto home = std::make_shared<platform::ui::ViewController>();
        nav = platform::ui::NavigationController::withRoot(home);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        return home;
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }
    static void drain() { platform::MainLoop::instance().runPending(); }

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<platform::ui::NavigationController> nav;
    apiserver::ApiServer server;
    bool serverStarted = false;
};

}  // namespace frametest

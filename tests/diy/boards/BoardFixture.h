/*
 * Builds a board whose service hooks store their arguments and completion block in pages, ads and
 * praises, so a request stays pending until a test calls its block. Page requests go through
 * answerPage(), which takes the oldest out of the list; banner and praise blocks are called in
 * place by index and stay listed. Setup and teardown reset the shared singletons around a test,
 * and advance() moves the main loop by hand.
 */
#pragma once
// The board screen in a key window of a 320-point screen, with its server calls answered by hand:
// every records page, banner group and praise it asks for waits in a list until the test answers.
#include <memory>
#include <string>
#include <vector>

#include "core/store/GlobalUserInfo.h"
#include "core/util/ProgressHUD.h"
#include "diy/boards/BoardCategory.h"
#include "diy/boards/WallPaperOrDIYManager.h"
#include "diy/boards/WallPaperOrDIYScreens.h"
#include "diy/boards/WallPaperOrDIYVC.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace boardstest {

using platform::Value;
using Records = WallPaperOrDIYVC::Records;

struct PageCall {
    int category;
    long long page;
    WallPaperOrDIYVC::RecordsBlock block;
};
struct AdCall {
    std::string platform;
    std::string groupId;
    WallPaperOrDIYVC::AdsBlock block;
};
struct PraiseCall {
    bool like;
    std::string id;
    WallPaperOrDIYVC::DoneBlock block;
};

// A picture post with a picture of the size.
inline std::shared_ptr<CommunityItem> post(long long id, double width = 300, double height = 400) {
    return CommunityItem::initWithJsonExcludeKeyWord(
        Value{{"id", id},
              {"content", "post " + std::to_string(id)},
              {"picurls", Value::array({Value{{"width", width}, {"height", height}, {"smallpicture", ""}, {"bigpicture", ""}}})}});
}
inline Records posts(long long first, int count) {
    Records out;
    for (int i = 0; i < count; ++i) out.push_back(post(first + i));
    return out;
}
// A null record shows up as -1, so a comparison fails readably instead of dereferencing it.
inline std::vector<long long> idsOf(const Records& records) {
    std::vector<long long> ids;
    for (const auto& r : records) ids.push_back(r ? r->identifer : -1);
    return ids;
}

class BoardFixture : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        platform::StatusBar::setNetworkType(5);
        manager().resetForTesting();
        // Registration has to follow the registry reset above, which would otherwise come after it
        // and clear the board's entries.
        registerWallPaperOrDIYScreens();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        root = std::make_shared<platform::ui::ViewController>();
        // The empty root lets a test pop the board and open another one in the same window.
        nav = platform::ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
    }

    void TearDown() override {
        // Work due within two seconds runs now, while the screen and the window still exist.
        advance(2.0);
        screen.reset();
        nav.reset();
        root.reset();
        window.reset();
        manager().resetForTesting();
        // Some tests sign in, and the login flag is shared, so it is put back here.
        GlobalUserInfo::sharedInstance().setIsLogin(false);
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        PlatformTest::TearDown();
    }

    static WallPaperOrDIYManager& manager() { return WallPaperOrDIYManager::sharedWallPaperOrDIYManager(); }
    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Makes the board of the category with hand-answered services and shows it.
    void open(int category) {
        screen = std::make_shared<WallPaperOrDIYVC>();
        // Category and hooks are set before the push, because showing the board starts its first
        // load.
        screen->category = category;
        screen->services.recordsPage = [this](int c, long long page, WallPaperOrDIYVC::RecordsBlock block) {
            pages.push_back({c, page, std::move(block)});
        };
        screen->services.advertiseList = [this](const std::string& p, const std::string& group, WallPaperOrDIYVC::AdsBlock block) {
            ads.push_back({p, group, std::move(block)});
        };
        screen->services.praise = [this](bool like, const std::string& id, WallPaperOrDIYVC::DoneBlock block) {
            praises.push_back({like, id, std::move(block)});
        };
        nav->pushViewController(screen, false);
        // The advance and the layout pass let that load and the header's creation happen, so pages
        // and ads can be checked once open() returns.
        advance(0.1);
        window->layoutIfNeeded();
    }

    // Answers the oldest waiting page request.
    void answerPage(const std::optional<Records>& records, const std::optional<std::string>& error = std::nullopt) {
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_FALSE(pages.empty());
        // The call leaves the list before its block runs, since the block may lead to a new
        // request that grows the same vector.
        auto call = std::move(pages.front());
        pages.erase(pages.begin());
        call.block(records, error);
        window->layoutIfNeeded();
    }
    // The new request goes to the end of pages, so it is pages[0] only if nothing else was
    // waiting.
    void pullUp() {
        screen->collectionView->loadMoreFooter()->beginRefreshing();
    }
    // Gives an empty string when no HUD is up, so "" stands for no message.
    std::string hud() const {
        auto h = ProgressHUD::HUDForView(*screen->view());
        return h ? h->detailsLabelText() : std::string();
    }
    // Lets a shown message go.
    void clearHud() { advance(2.0); }

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
    std::shared_ptr<WallPaperOrDIYVC> screen;
    std::vector<PageCall> pages;
    // Answered calls stay here and in praises, so the size counts the requests made so far in the
    // test.
    std::vector<AdCall> ads;
    std::vector<PraiseCall> praises;
};

}  // namespace boardstest

/*
 * Gives each test a running page: the server's community actions are installed first, then the
 * screen, the image loader and clean shared services, then a window with a plain root controller
 * that pages are pushed onto. Time moves only when a test or a helper advances the main loop, so
 * animations and transitions end at known points. A test opens a page, acts on its views, then
 * reads messages and requests; opening again replaces the page held here.
 */
#pragma once
// A user's home page against the stand-in server: the catalogue fixture with the community
// actions, a window with a navigation stack, a 320 × 568 screen, and helpers that open the page
// and read its head-up messages.
#include <memory>
#include <string>
#include <vector>

#include "community/person/PersonHomePageVC.h"
#include "core/net/CommunityItem.h"
#include "core/util/ProgressHUD.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/PersonPageSeed.h"

namespace persontest {

using apiserver::PersonPageSeed;
using platform::Value;

class PersonPageFixture : public cataloguetest::CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        apiserver::installCommunityActions(server, state);
        platform::Screen::setBounds(320, 568);
        platform::ImageCodec::installNamedLoader();
        platform::AnalyticsSDK::resetForTesting();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        root = std::make_shared<platform::ui::ViewController>();
        nav = platform::ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
    }

    void TearDown() override {
        // Lets running transitions and message timers finish while their page and window still
        // exist; after that the objects go from the page outwards to the window.
        advance(1.0);
        page.reset();
        nav.reset();
        root.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        CatalogueFixture::TearDown();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Sets just the two fields the page needs to identify a user; the rest keep their defaults.
    static std::shared_ptr<CommunityItem> topicBy(long long userid, const std::string& name = "作者") {
        auto topic = std::make_shared<CommunityItem>();
        topic->userid = userid;
        topic->screenname = name;
        return topic;
    }

    // The page of the topic's author, pushed and with its collected comics answered.
    std::shared_ptr<PersonHomePageVC> open(std::shared_ptr<CommunityItem> item, std::shared_ptr<CircleReplyItem> reply = nullptr) {
        page = std::make_shared<PersonHomePageVC>();
        // Topic and reply go in before the push, because the page sends its list request while
        // opening. Either one may be null.
        page->item = std::move(item);
        page->replyItem = std::move(reply);
        // Counted before the push, so a second page in the same test waits for its own request:
        // after one earlier request it waits for the second.
        const int before = requests("/comic/bigbookcollectlist");
        nav->pushViewController(page, false);
        advance(0.5);
        window->layoutIfNeeded();
        waitForRequests("/comic/bigbookcollectlist", before + 1);
        settle();
        return page;
    }

    // Reads only messages placed directly on the page's view, in the order of its subviews. A page
    // must have been opened first.
    std::vector<std::string> hudTexts() const {
        std::vector<std::string> texts;
        for (const auto& sub : page->view()->subviews()) {
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) texts.push_back(hud->detailsLabelText());
        }
        return texts;
    }

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
    std::shared_ptr<PersonHomePageVC> page;
};

}  // namespace persontest

#pragma once
// The mine tab's screens against the stand-in server: the sample catalogue's actions with the key
// exchange installed, a key window of 375 × 667 points with a navigation controller, an
// application delegate owning that window (toasts go there), and pictures loaded from resources/.
#include <memory>
#include <string>

#include "core/util/CLMsgBox.h"
#include "core/util/ProgressHUD.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/core/net/NetServerFixture.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/CatalogueState.h"
#include "tests/support/Replies.h"

namespace minetest {

using platform::Value;

class WindowOwner : public platform::ui::ApplicationDelegate {
public:
    std::shared_ptr<platform::ui::Window> window() const override { return window_; }
    std::shared_ptr<platform::ui::Window> window_;
};

class MineFixture : public nettest::NetServerFixture {
protected:
    void SetUp() override {
        NetServerFixture::SetUp();
        state = apiserver::installCatalogueActions(server);
        platform::ImageCodec::installNamedLoader();  // pictures by name from resources/
        platform::Device::resetForTesting();
        platform::Screen::setBounds(375, 667);
        platform::ui::Application::shared().resetForTesting();
        platform::ui::AlertView::resetForTesting();
        ScreenRegistry::resetForTesting();
        owner = std::make_shared<WindowOwner>();
        owner->window_ = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 375, 667});
        window = owner->window_;
        platform::ui::Application::shared().setDelegate(owner);
        window->makeKeyAndVisible();
        root = std::make_shared<platform::ui::ViewController>();
        nav = platform::ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
    }

    void TearDown() override {
        advance(5);  // messages, toasts and transitions end, so their screens are let go
        platform::GlobalQueue::drain();
        platform::MainLoop::instance().runPending();
        nav.reset();
        root.reset();
        window.reset();
        owner.reset();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::AlertView::resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::Device::resetForTesting();
        platform::Image::setNamedLoader({});
        NetServerFixture::TearDown();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }
    // Runs the main loop for a while, so that work already posted runs, and on until every request
    // sent by then has been answered (bounded): a request sent in that time has arrived at the
    // server however long a loaded machine takes, so the server's counts can be compared.
    static void settle(double seconds = 0.3) { testsupport::settleReplies(seconds, kSettleBound); }
    static constexpr double kSettleBound = 20;

    // The screen pushed without animation, its view loaded and laid out.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = std::make_shared<Screen>();
        nav->pushViewController(screen, false);
        advance(0.1);
        window->layoutIfNeeded();
        return screen;
    }

    // The text of the head-up message shown over the view, or empty.
    static std::string message(const std::shared_ptr<platform::ui::View>& view) {
        auto hud = view ? ProgressHUD::HUDForView(*view) : nullptr;
        if (!hud || !hud->isShowing()) return {};
        return hud->detailsLabelText().empty() ? hud->labelText() : hud->detailsLabelText();
    }

    // The toast on the application's window, or empty.
    std::string toast() const {
        for (const auto& sub : window->subviews()) {
            if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(sub)) {
                const std::string& text = label->text();
                const auto first = text.find_first_not_of(' ');
                return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
            }
        }
        return {};
    }

    int feedbackRequests() { return requests("/comic/addfeedback"); }

    std::shared_ptr<apiserver::CatalogueState> state;
    std::shared_ptr<WindowOwner> owner;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
};

}  // namespace minetest

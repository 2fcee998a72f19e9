#pragma once
// The posting screens against the stand-in server: the sample catalogue with a sealed channel and
// the upload service on loopback, a signed-in sample user, a key window (of a chosen width) owned by
// the application delegate with a navigation controller over a home screen, an album holding
// pictures of known sizes, and recording slots in the picture router.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "community/post/PostPictureRouter.h"
#include "core/net/NetServiceHosts.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ProgressHUD.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Device.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/core/net/NetworkServiceFixture.h"
#include "tests/core/net/ServiceAddresses.h"
#include "tests/support/Replies.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace posttest {

using platform::Value;
namespace ui = platform::ui;

class WindowOwner : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ui::Window> window_;
};

// What a router slot was asked for.
struct RoutedPicture {
    std::string slot;  // "upload" or "crop"
    std::shared_ptr<PostNewTopicRequest> request;
    platform::Image image;
    long navIndex = -1;
    std::function<void()> finishedUpload;
};

inline constexpr const char* kPost = "/comic_v2/adddiscuss_v2";
// One character of two UTF-16 units.
inline const std::string kEmoji = "\xF0\x9F\x98\x80";

inline std::string jpeg(int width, int height, int page = 1) {
    return apiserver::encodeJpegRgb(width, height, apiserver::PagePainter::paint(width, height, page));
}

class PostFixture : public nettest::NetworkServiceFixture {
protected:
    static constexpr long long kAuthor = apiserver::SampleCatalogue::kFirstUserId + 3;

    void SetUp() override {
        NetworkServiceFixture::SetUp();
        ASSERT_TRUE(NetServiceHosts::writeOverlay(
            nettest::servicesAt(server.baseUrl(), {{NetServiceHosts::kPicUploadBase, server.baseUrl()},
                                                   {NetServiceHosts::kPicUploadTestBase, server.baseUrl()}})));
        signIn(kAuthor);
        openSealedChannel();
        platform::ImageCodec::installNamedLoader();
        platform::Device::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        ui::ImagePickerController::resetForTesting();
        ui::ActionSheet::resetForTesting();
        platform::PhotoAlbum::resetForTesting();
        PostPictureRouter::resetForTesting();
        ScreenRegistry::resetForTesting();
        PostPictureRouter::setUploadPage([this](auto request, auto image, auto finished) {
            routed.push_back({"upload", request, image, -1, finished});
            return std::make_shared<ui::ViewController>();
        });
        PostPictureRouter::setCropStep([this](auto image, auto request, long navIndex) {
            routed.push_back({"crop", request, image, navIndex, {}});
            return std::make_shared<ui::ViewController>();
        });
        openWindow(375, 667);
    }

    void TearDown() override {
        closeWindow();
        PostPictureRouter::resetForTesting();
        ScreenRegistry::resetForTesting();
        ui::ImagePickerController::resetForTesting();
        ui::ActionSheet::resetForTesting();
        platform::Device::resetForTesting();
        platform::Image::setNamedLoader({});
        GlobalUserInfo::sharedInstance().setIsLogin(false);
        NetworkServiceFixture::TearDown();
    }

    void openWindow(double width, double height) {
        platform::Screen::setBounds(width, height);
        ui::Application::shared().resetForTesting();
        ui::AlertView::resetForTesting();
        owner = std::make_shared<WindowOwner>();
        owner->window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, width, height});
        window = owner->window_;
        ui::Application::shared().setDelegate(owner);
        window->makeKeyAndVisible();
        home = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::withRoot(home);
        window->setRootViewController(nav);
    }

    void closeWindow() {
        advance(5);  // toasts, messages and transitions end, so their screens are let go
        platform::GlobalQueue::drain();
        platform::MainLoop::instance().runPending();
        nav.reset();
        home.reset();
        window.reset();
        owner.reset();
        ui::Application::shared().resetForTesting();
        ui::AlertView::resetForTesting();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }
    // Runs the main loop for a while, so that work already posted runs, and on until every request
    // sent by then has been answered (bounded): a request sent in that time has arrived at the
    // server however long a loaded machine takes, so the server's counts can be compared.
    static void settle(double seconds = 0.3) { testsupport::settleReplies(seconds, kSettleBound); }
    static constexpr double kSettleBound = 20;

    // Files in the album: JPEGs of the sizes given, in order.
    static void fillAlbum(const std::vector<std::pair<int, int>>& sizes) {
        int page = 1;
        for (const auto& [w, h] : sizes) {
            // Shared with the completion, which may come after the wait ran out.
            auto saved = std::make_shared<bool>(false);
            platform::PhotoAlbum::savePicture(jpeg(w, h, page++), "jpg", [saved](const auto&) { *saved = true; });
            runUntil([&] { return *saved; }, 5);
        }
    }
    // A file in the album that is no picture.
    static void addBrokenAlbumFile(const std::string& bytes = "not a picture") {
        std::filesystem::create_directories(platform::PhotoAlbum::folder());
        std::ofstream(platform::PhotoAlbum::folder() / "IMG_9999.jpg", std::ios::binary) << bytes;
    }

    // The toast on the application's window, or empty.
    std::string toast() const {
        for (const auto& sub : window->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
                const std::string& text = label->text();
                const auto first = text.find_first_not_of(' ');
                return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
            }
        }
        return {};
    }
    // The head-up message over the key window, or empty.
    std::string message() const {
        auto hud = ProgressHUD::HUDForView(*window);
        if (!hud || !hud->isShowing()) return {};
        return hud->detailsLabelText().empty() ? hud->labelText() : hud->detailsLabelText();
    }

    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(nav->topViewController());
    }
    std::vector<std::string> analyticsLabels() const {
        std::vector<std::string> labels;
        for (const auto& e : platform::AnalyticsSDK::recordedEvents())
            if (e.eventId == "post_topic_related") labels.push_back(e.label.value_or(""));
        return labels;
    }

    std::shared_ptr<WindowOwner> owner;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<RoutedPicture> routed;
};

}  // namespace posttest

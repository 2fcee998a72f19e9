// The topic page's own views drawn as the screen shows them: the moderation panel's button area
// with its pictures over the veil, the reply bar, and the viewer's picture in its fitted place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "community/detail/CircleDownloadImageVC.h"
#include "community/circle/ReplyView.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace topicpageviewspicturetest {

namespace ui = platform::ui;
using platform::Color;

bool near(const Color& a, const Color& b) {
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

class TopicPageViewsPictureTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        platform::ImageCodec::installNamedLoader();
    }
    void TearDown() override {
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        UITest::TearDown();
    }
    // The picture of the window at scale 2; kept in COMIC_TEST_PICTURES when that names a folder.
    platform::Image shot(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = ui::ViewRenderer::render(*window, 2);
        if (const char* dir = std::getenv("COMIC_TEST_PICTURES"))
            ui::ViewRenderer::writePNG(picture, std::filesystem::path(dir) / (name + ".png"));
        return picture;
    }
    static Color at(const platform::Image& picture, double x, double y) {
        return picture.colorAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
};

TEST_F(TopicPageViewsPictureTest, ThePanelDrawsItsButtonsOverTheVeil) {
    window->setBackgroundColor(Color::white());
    auto panel = VDiscussAdministrationV::createWithXib();
    std::vector<std::shared_ptr<UserAdminModel>> rights;
    for (long long type : {1, 2, 3}) {
        rights.push_back(std::make_shared<UserAdminModel>());
        rights.back()->functiontype = type;
    }
    CommunityItem topic;
    topic.communityid = 1;
    topic.toptype = 2;
    panel->refreshViewWithUserAdmin(rights, topic);
    window->addSubview(panel);
    const auto picture = shot("topic-panel");

    // Every button shows its picture: the badge's colour at its centre.
    for (const auto& b : {panel->reportBtn(), panel->topBtn(), panel->deleteBtn(), panel->addCcreamBtn()}) {
        const auto frame = b->convertRectToView({0, 0, b->width(), b->height()}, nullptr);
        const Color badge = at(picture, frame.origin.x + 12, frame.origin.y + 22);
        EXPECT_FALSE(near(badge, Color::white())) << b->tag();
    }
    // Below the two rows the veil darkens the screen; inside the area it is white.
    EXPECT_TRUE(near(at(picture, 300, 95), Color::white()));
    EXPECT_TRUE(near(at(picture, 160, 400), Color{0.7, 0.7, 0.7, 1}));
}

TEST_F(TopicPageViewsPictureTest, TheReplyBarAndTheViewerDrawWhereTheyStand) {
    auto viewer = std::make_shared<CircleDownloadImageVC>();
    viewer->downloadImage = platform::Image::filled(Color::rgb(0, 0, 200), {100, 2000});
    viewer->communityName = "长图";
    window->setRootViewController(ui::NavigationController::withRoot(viewer));
    auto bar = ReplyView::inputReplyView();
    bar->setY(300);
    viewer->view()->addSubview(bar);
    const auto picture = shot("topic-viewer");

    const auto fitted = CircleDownloadImageVC::fittedFrame({100, 2000}, {320, 568});
    EXPECT_TRUE(near(at(picture, 160, fitted.origin.y + 100), Color::rgb(0, 0, 200)));
    EXPECT_FALSE(near(at(picture, fitted.origin.x - 4, fitted.origin.y + 100), Color::rgb(0, 0, 200)));
    // The save button's orange in the bottom bar.
    EXPECT_TRUE(near(at(picture, 160 - 50, 568 - 24), Color::rgb(255, 120, 0)));
    // The bar's grey send button and its light background.
    auto send = bar->sendButton();
    const auto sendFrame = send->convertRectToView({0, 0, send->width(), send->height()}, nullptr);
    EXPECT_TRUE(near(at(picture, sendFrame.origin.x + 4, sendFrame.origin.y + sendFrame.size.height / 2),
                     Color::rgb(184, 184, 184)));
    EXPECT_TRUE(near(at(picture, 2, 302), Color::rgb(245, 245, 245)));
}

}  // namespace topicpageviewspicturetest

// The picture viewer: the picture fitted between the bars, a pinch that springs back, and saving
// to the album with its two messages.
#include "community/detail/CircleDownloadImageVC.h"

#include <gtest/gtest.h>

#include "core/util/ProgressHUD.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {

namespace ui = platform::ui;
using ViewerVC = CircleDownloadImageVC;

// Drives the picture viewer inside a real window with touches, and reads the outcome from its
// views, the photo album and the recorded analytics events. Each test opens the viewer with a
// picture, then checks its frame, pinches it or taps the save button. A save is answered later
// through a message view, so those tests wait for the message before reading anything else. Screen
// size and album are process-wide, so they are set before the viewer opens and put back
// afterwards.
class CircleDownloadImageVCTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        platform::PhotoAlbum::resetForTesting();
    }
    void TearDown() override {
        platform::PhotoAlbum::resetForTesting();
        platform::Screen::reset();
        UITest::TearDown();
    }
    // Picture and title are set before the controller goes into the window, and the layout pass
    // then gives the views their final frames for the tests to read.
    std::shared_ptr<ViewerVC> open(platform::Image picture) {
        auto screen = std::make_shared<ViewerVC>();
        screen->downloadImage = std::move(picture);
        screen->communityName = "好看的图";
        window->setRootViewController(ui::NavigationController::withRoot(screen));
        window->layoutIfNeeded();
        return screen;
    }
    // Looks at the direct subviews of the screen's view, so a message that has not yet gone is
    // still counted.
    std::vector<std::string> huds(const std::shared_ptr<ViewerVC>& screen) {
        std::vector<std::string> texts;
        for (const auto& sub : screen->view()->subviews())
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) texts.push_back(hud->detailsLabelText());
        return texts;
    }
    // Converts the button's centre to window coordinates, which a null target view stands for, so
    // the save starts from a touch and not from a direct call.
    void tapSave(const std::shared_ptr<ViewerVC>& screen) {
        auto b = screen->downloadButton();
        window->tap(b->convertPointToView({b->width() / 2, b->height() / 2}, nullptr));
    }
};

TEST_F(CircleDownloadImageVCTest, PicturesFitBetweenTheBars) {
    struct Case {
        std::string name;
        platform::Size picture;
        platform::Rect frame;
    };
    // The band starts at 64 and ends 48 above the bottom edge, at 520.
    const double band = 568 - 48 - 64;  // 456
    // A picture no taller than it is wide gets the full width: 800x400 becomes 320x160, at y =
    // (456 - 160) / 2 + 64 = 212. A taller one gets the band's height, and its width is capped at
    // the screen's: 100x2000 gives 456 * 100 / 2000 = 22.8, while 300x301 would give about 454 and
    // is cut to 320.
    const std::vector<Case> cases = {
        {"square: the full width, centred in the band", {600, 600}, {0, (band - 320) / 2 + 64, 320, 320}},
        {"wide", {800, 400}, {0, (band - 160) / 2 + 64, 320, 160}},
        {"very tall: the band's height, centred across", {100, 2000}, {(320 - 22.8) / 2, 64, 22.8, band}},
        {"tall but wider than the screen once fitted", {300, 301}, {0, 64, 320, band}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = ViewerVC::fittedFrame(c.picture, {320, 568});
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-6);
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-6);
        EXPECT_NEAR(frame.size.width, c.frame.size.width, 1e-6);
        EXPECT_NEAR(frame.size.height, c.frame.size.height, 1e-6);
    }

    auto screen = open(platform::Image::filled(platform::Color::rgb(200, 0, 0), {600, 600}));
    auto picture = screen->iconImageView();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame(), ViewerVC::fittedFrame({600, 600}, {320, 568}));
    // The capped frame no longer has the picture's proportions, so aspect fit is what keeps such a
    // picture from being stretched.
    EXPECT_EQ(picture->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(screen->navigationItem().title(), "好看的图");
}

TEST_F(CircleDownloadImageVCTest, APinchSpringsBackToTheFit) {
    auto screen = open(platform::Image::filled(platform::Color::rgb(0, 0, 200), {400, 400}));
    auto picture = screen->iconImageView();
    const ui::Point centre{160, 296};
    window->pinch(centre, 40, 120);
    EXPECT_TRUE(picture->transform().isIdentity()) << "released: the transform animates back at once";
    // While the fingers are still down the picture is scaled.
    const int left = window->touchDown({centre.x - 20, centre.y});
    const int right = window->touchDown({centre.x + 20, centre.y});
    // The fingers start 40 apart and end 120 apart, a scale of 3. It is reached in eight moves,
    // each adding its own ratio (50/40, then 60/50 and so on); applying the total ratio at each
    // move would overshoot.
    for (double spread = 25; spread <= 60; spread += 5) {
        window->touchMove(left, {centre.x - spread, centre.y});
        window->touchMove(right, {centre.x + spread, centre.y});
    }
    EXPECT_NEAR(picture->transform().scaleX(), 3.0, 0.01) << "the steps multiply to the fingers' spread";
    window->touchUp(left);
    window->touchUp(right);
    EXPECT_TRUE(picture->transform().isIdentity());
    // The transform already reads as identity while the animation runs, so the frame is compared
    // after its full duration.
    advance(ViewerVC::kSnapBackSeconds);
    EXPECT_EQ(picture->frame(), ViewerVC::fittedFrame({400, 400}, {320, 568}));
}

TEST_F(CircleDownloadImageVCTest, SavingShowsWhatTheAlbumAnswered) {
    auto screen = open(platform::Image::filled(platform::Color::rgb(0, 120, 0), {300, 200}));
    tapSave(screen);
    ASSERT_TRUE(runUntil([&] { return !huds(screen).empty(); }, 5));
    EXPECT_EQ(huds(screen).back(), ViewerVC::kSavedMessage);
    EXPECT_EQ(platform::PhotoAlbum::savedPictures().size(), 1u);
    const auto events = platform::AnalyticsSDK::recordedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().eventId, "circle_related");
    EXPECT_EQ(events.back().label, std::optional<std::string>("下载"));

    // Gives the first message time to go. If it were still there, the next wait would end at once
    // on the old text.
    advance(2);
    platform::PhotoAlbum::setAccessGranted(false);
    tapSave(screen);
    ASSERT_TRUE(runUntil([&] { return !huds(screen).empty(); }, 5));
    EXPECT_EQ(huds(screen).back(), ViewerVC::kSaveFailedMessage);
    // The count stays at the one picture from the first save, so the refused save added nothing.
    EXPECT_EQ(platform::PhotoAlbum::savedPictures().size(), 1u);
}

// Album access is not refused here: the missing picture alone leads to the same failure message.
TEST_F(CircleDownloadImageVCTest, WithoutAPictureNothingShowsAndSavingFails) {
    auto screen = open(platform::Image());
    EXPECT_FALSE(screen->iconImageView());
    tapSave(screen);
    ASSERT_TRUE(runUntil([&] { return !huds(screen).empty(); }, 5));
    EXPECT_EQ(huds(screen).back(), ViewerVC::kSaveFailedMessage);
    EXPECT_TRUE(platform::PhotoAlbum::savedPictures().empty());
}

}  // namespace

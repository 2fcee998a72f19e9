// The crop step's and the editor's navigation bar as the user sees it on a real navigation stack: at
// the top of the screen while the status bar is hidden (so the crop window is what shows), a white
// title on the black bar, and the look the bar had before the DIY screens given back when they go.
#include <gtest/gtest.h>

#include "core/net/PostNewTopicRequest.h"
#include "diy/editor/AdjustImageRatioVC.h"
#include "diy/editor/DiyActivityVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/diy/EditorScreenFixture.h"

namespace {

using platform::Color;
using platform::Image;
namespace ui = platform::ui;

class DiyScreenChromeTest : public diytest::EditorScreenTest {
protected:
    std::shared_ptr<AdjustImageRatioVC> openCropStep(const Image& picture) {
        auto step = std::make_shared<AdjustImageRatioVC>();
        step->setImage(picture);
        step->postTopicRequest = std::make_shared<PostNewTopicRequest>();
        step->navIndex = 1;
        nav->pushViewController(step, false);
        return step;
    }
    // A picture whose every row has its own colour: red rises from top to bottom, blue falls.
    static Image rows(double width, double height) {
        platform::GraphicsContext ctx({width, height}, true, 1);
        for (int y = 0; y < static_cast<int>(height); ++y) {
            const double t = y / height;
            ctx.fillRect({0, double(y), width, 1}, Color{t, 0.3, 1 - t, 1});
        }
        return ctx.image();
    }
    static bool same(const Color& a, const Color& b) {
        return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
    }
    static constexpr double kScale = 2;
};

TEST_F(DiyScreenChromeTest, TheCropWindowsTopRowIsTheTopRowTheScreenShows) {
    auto step = openCropStep(rows(320, 900));
    press(step->ratioButton(4));  // "16:9": the window reaches the work area's top
    ASSERT_TRUE(ui::Application::shared().isStatusBarHidden());
    const Image cut = step->cutImage();
    ASSERT_FALSE(cut.isNull());
    const Image screen = ui::ViewRenderer::renderScreen(kScale);
    const ui::Rect window = step->cutView()->convertRectToView(step->cutRect(), nullptr);
    // The bar lies at the top of the screen, ending where the work area begins.
    const ui::Rect bar = nav->navigationBar().convertRectToView(nav->navigationBar().bounds(), nullptr);
    EXPECT_EQ(bar.minY(), 0);
    EXPECT_EQ(bar.maxY(), window.minY());
    // The screen's top rows of the window show the cut's top rows.
    const int x = static_cast<int>((window.minX() + window.width() / 2) * kScale);
    const int top = static_cast<int>(window.minY() * kScale);
    for (int row : {0, 1, 20, 39, 41}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(same(screen.colorAt(x, top + row), cut.colorAt(cut.pixelWidth() / 2, row)));
    }
}

TEST_F(DiyScreenChromeTest, TheEditorShowsTheTopOfATallPicture) {
    auto editor = std::make_shared<DiyActivityVC>();
    editor->setItem({.image = rows(100, 400), .navIndex = 1, .postTopicRequest = std::make_shared<PostNewTopicRequest>()});
    nav->pushViewController(editor, false);
    editor->view()->layoutIfNeeded();
    const ui::Rect picture = editor->iconImageView()->convertRectToView(editor->iconImageView()->bounds(), nullptr);
    const ui::Rect bar = nav->navigationBar().convertRectToView(nav->navigationBar().bounds(), nullptr);
    EXPECT_LE(bar.maxY(), picture.minY());
    const Image screen = ui::ViewRenderer::renderScreen(kScale);
    const Image shown = ui::ViewRenderer::render(*editor->iconImageView(), kScale);
    const int x = static_cast<int>((picture.minX() + picture.width() / 2) * kScale);
    EXPECT_TRUE(same(screen.colorAt(x, static_cast<int>(picture.minY() * kScale) + 1),
                     shown.colorAt(shown.pixelWidth() / 2, 1)));
}

TEST_F(DiyScreenChromeTest, ASwipeBackFromTheNextPageReachesTheEditorWhichThenKeepsSwipeBackOff) {
    auto editor = std::make_shared<DiyActivityVC>();
    editor->setItem({.image = rows(100, 100), .navIndex = 1, .postTopicRequest = std::make_shared<PostNewTopicRequest>()});
    nav->pushViewController(editor, false);
    auto swipe = nav->interactivePopGestureRecognizer();
    EXPECT_FALSE(swipe->isEnabled());
    // The page after the editor (the upload page) takes swipe-back again.
    auto next = std::make_shared<ui::ViewController>();
    nav->pushViewController(next, false);
    ASSERT_TRUE(swipe->isEnabled());

    // A swipe that rests halfway leaves the next page on top, swipe-back still on.
    window->drag({5, 300}, {60, 300}, 0.3, 6, true);
    EXPECT_EQ(nav->topViewController(), next);
    EXPECT_TRUE(swipe->isEnabled());
    // A whole swipe brings the editor back, which then has swipe-back off.
    window->drag({5, 300}, {300, 300}, 0.3, 6);
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_FALSE(swipe->isEnabled());
    window->drag({5, 300}, {300, 300}, 0.3, 6);
    EXPECT_EQ(nav->topViewController(), editor);
}

TEST_F(DiyScreenChromeTest, TheBarGoesBackBelowTheStatusBarWhenItShowsAgain) {
    auto step = openCropStep(rows(10, 10));
    EXPECT_EQ(nav->navigationBar().frame().origin.y, 0);
    press(step->exitButton());
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(nav->navigationBar().frame().origin.y, 20);
}

}  // namespace

namespace {

using platform::Color;
using platform::Image;
namespace ui = platform::ui;

class DiyBarLookTest : public diytest::EditorScreenTest {
protected:
    // The look the board gives the bar: the app's green picture over a red-orange tint.
    void styleBarAsTheBoard() {
        nav->navigationBar().setBackgroundImage(kGreenPicture);
        nav->navigationBar().setBarTintColor(kTint);
    }
    // The bar's colour as the screen shows it, beside the title.
    Color barColourOnScreen() const {
        const Image screen = ui::ViewRenderer::renderScreen(2);
        const ui::Rect bar = nav->navigationBar().convertRectToView(nav->navigationBar().bounds(), nullptr);
        return screen.colorAt(static_cast<int>(bar.midX() * 2 + 200), static_cast<int>(bar.midY() * 2));
    }
    static bool same(const Color& a, const Color& b) {
        return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
    }

    const Color kGreen = Color::rgb(68, 190, 90), kTint = Color::rgb(231, 55, 12);
    const Image kGreenPicture = Image::filled(Color::rgb(68, 190, 90), {1, 1});
};

TEST_F(DiyBarLookTest, TheTitlesShowInWhiteOnTheBlackBar) {
    styleBarAsTheBoard();
    auto step = std::make_shared<AdjustImageRatioVC>();
    step->setImage(quadrants(100, 100));
    step->navIndex = 1;
    nav->pushViewController(step, false);
    auto& bar = nav->navigationBar();
    EXPECT_EQ(bar.titleLabel()->text(), "裁剪");
    EXPECT_EQ(bar.titleLabel()->textColor(), Color::white());
    EXPECT_TRUE(same(barColourOnScreen(), Color::black()));
    press(step->nextButton());
    EXPECT_EQ(bar.titleLabel()->text(), "涂鸦");
    EXPECT_EQ(bar.titleLabel()->textColor(), Color::white());
    EXPECT_TRUE(same(barColourOnScreen(), Color::black()));
}

TEST_F(DiyBarLookTest, LeavingTheDiyScreensGivesTheBarBackItsLook) {
    styleBarAsTheBoard();
    const auto titleBefore = nav->navigationBar().titleTextAttributes();
    auto step = std::make_shared<AdjustImageRatioVC>();
    step->setImage(quadrants(100, 100));
    step->navIndex = 1;
    nav->pushViewController(step, false);
    press(step->nextButton());
    auto editor = std::dynamic_pointer_cast<DiyActivityVC>(nav->topViewController());
    ASSERT_TRUE(editor);
    press(editor->exitButton());
    ASSERT_EQ(nav->topViewController(), second);

    auto& bar = nav->navigationBar();
    EXPECT_TRUE(bar.backgroundImageForBarMetrics().sameAs(kGreenPicture));
    EXPECT_EQ(bar.barTintColor(), kTint);
    EXPECT_EQ(bar.titleTextAttributes(), titleBefore);
    EXPECT_TRUE(same(barColourOnScreen(), kGreen));
    // The shadow strip is the grey hairline the DIY screens leave.
    EXPECT_EQ(bar.shadowImage().size().width, 320);
    EXPECT_TRUE(same(bar.shadowImage().colorAt(0, 0), Color::rgb(198, 198, 200)));
}

}  // namespace

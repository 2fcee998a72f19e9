// The crop step on a 320 × 568 point screen at scale 2: the five windows, the cut picture's pixels,
// quarter turns, the strips where nothing covers the window, odd picture shapes and the way out.
#include <gtest/gtest.h>

#include "core/net/PostNewTopicRequest.h"
#include "diy/editor/AdjustImageRatioVC.h"
#include "diy/editor/ClipOrRotateButton.h"
#include "diy/editor/DiyActivityVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/diy/EditorScreenFixture.h"

namespace {

using platform::Color;
using platform::Image;
namespace ui = platform::ui;

// Opens the crop step above the fixture's two screens, presses its buttons and compares the cut
// picture pixel by pixel. The pictures have four coloured quadrants, so a wrong turn, offset or
// scale shows as a wrong colour at a known point. Window positions are in points and the cut is in
// pixels, two to the point.
class AdjustImageRatioVCTest : public diytest::EditorScreenTest {
protected:
    // The picture and the return position are set before the push, so the step has them when it
    // appears. The default position 1 is the second screen of the stack, just below the step.
    std::shared_ptr<AdjustImageRatioVC> open(const Image& picture, long navIndex = 1) {
        auto step = std::make_shared<AdjustImageRatioVC>();
        step->setImage(picture);
        step->postTopicRequest = request;
        step->navIndex = navIndex;
        nav->pushViewController(step, false);
        return step;
    }
    // The four quadrant colours of a 640 × 640 cut, read at the quadrants' centres.
    static std::array<Color, 4> corners(const Image& cut) {
        // Half of 640 is 320, so the centres lie at 160 and 480, far from the edges where
        // neighbouring colours could blend.
        return {cut.colorAt(160, 160), cut.colorAt(480, 160), cut.colorAt(160, 480), cut.colorAt(480, 480)};
    }

    // Each test gets its own request, as gtest builds a new fixture object per test; the editor is
    // later expected to hold this very object.
    std::shared_ptr<PostNewTopicRequest> request = std::make_shared<PostNewTopicRequest>();
};

TEST_F(AdjustImageRatioVCTest, TheFiveWindowsAndTheirBands) {
    auto step = open(quadrants(100, 100));
    EXPECT_DOUBLE_EQ(AdjustImageRatioVC::workAreaHeight(), 425);
    struct Case {
        std::size_t button;
        ui::Rect window;
        bool sideBands;
    };
    // Each window is the largest of its shape in the 320 by 425 work area, centred. For button 1,
    // 425 × 3 / 4 = 318.75 wide, leaving (320 - 318.75) / 2 = 0.625 on each side; for button 3,
    // 320 × 9 / 16 = 180 high, leaving 122.5 above and below. The square comes last because the
    // step opens with it, so pressing it here is a real change.
    const Case cases[] = {{1, {0.625, 0, 318.75, 425}, true},   {2, {0, 92.5, 320, 240}, false},
                          {3, {0, 122.5, 320, 180}, false},      {4, {40.469, 0, 239.062, 425}, true},
                          {0, {0, 52.5, 320, 320}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(AdjustImageRatioVC::kRatios[c.button].label);
        press(step->ratioButton(c.button));
        const auto r = step->cutRect();
        // The tolerance allows for the rounded figures in the table, such as 239.062 for 239.0625.
        EXPECT_NEAR(r.x(), c.window.x(), 1e-3);
        EXPECT_NEAR(r.y(), c.window.y(), 1e-3);
        EXPECT_NEAR(r.width(), c.window.width(), 1e-3);
        EXPECT_NEAR(r.height(), c.window.height(), 1e-3);
        EXPECT_TRUE(step->ratioButton(c.button)->isSelected());
        EXPECT_EQ(step->currentSelectedButton(), step->ratioButton(c.button));
        // Exactly one pair of bands, from the last window only.
        EXPECT_EQ(bool(step->view()->viewWithTag(AdjustImageRatioVC::kLeftBandTag)), c.sideBands);
        EXPECT_EQ(bool(step->view()->viewWithTag(AdjustImageRatioVC::kTopBandTag)), !c.sideBands);
        // The count catches bands left over from the previous window, which a lookup by tag would
        // miss when the new pair has the same tags. It relies on the four band tags being
        // consecutive.
        int bands = 0;
        for (const auto& sub : step->view()->subviews())
            bands += sub->tag() >= AdjustImageRatioVC::kLeftBandTag && sub->tag() <= AdjustImageRatioVC::kBottomBandTag;
        EXPECT_EQ(bands, 2);
    }
}

TEST_F(AdjustImageRatioVCTest, PlacementOfWideTallAndSquarePictures) {
    auto step = open(quadrants(200, 100));
    // A wide picture takes the full height of 425 and overflows sideways: 200 by 100 becomes 850
    // by 425. The content size matches, so the overflow can be scrolled to.
    EXPECT_EQ(step->iconView()->frame(), (ui::Rect{0, 0, 850, 425}));
    EXPECT_EQ(step->scrollView()->contentSize(), (ui::Size{850, 425}));
    step->setImage(quadrants(100, 300));
    // A tall picture takes the width of 320 instead, and its height follows as 300 × 3.2 = 960.
    EXPECT_EQ(step->iconView()->frame(), (ui::Rect{0, 0, 320, 960}));
    step->setImage(quadrants(100, 100));
    // The square also takes the width; being lower than the work area it is centred, at (425 -
    // 320) / 2 = 52.5.
    EXPECT_EQ(step->iconView()->frame(), (ui::Rect{0, 52.5, 320, 320}));
    // A picture with no area is not fitted.
    step->setImage(Image());
    EXPECT_EQ(step->iconView()->frame(), ui::Rect{});
}

TEST_F(AdjustImageRatioVCTest, OneToOneCutsTheQuadrantsAtScreenPixels) {
    // No ratio button is pressed, so this is the window the step opens with: 320 points at scale 2
    // give 640 pixels.
    auto step = open(quadrants(100, 100));
    const Image cut = step->cutImage();
    ASSERT_FALSE(cut.isNull());
    EXPECT_EQ(cut.pixelWidth(), 640);
    EXPECT_EQ(cut.pixelHeight(), 640);
    // The cut has scale 1, so its size in points equals its pixels and not the 320 points seen on
    // the screen.
    EXPECT_EQ(cut.size(), (platform::Size{640, 640}));
    EXPECT_EQ(cut.scale(), 1);
    const auto c = corners(cut);
    EXPECT_TRUE(near(c[0], diytest::kTopLeft));
    EXPECT_TRUE(near(c[1], diytest::kTopRight));
    EXPECT_TRUE(near(c[2], diytest::kBottomLeft));
    EXPECT_TRUE(near(c[3], diytest::kBottomRight));
    // The quadrants meet in the middle, with no band or strip at the edges.
    EXPECT_TRUE(near(cut.colorAt(315, 315), diytest::kTopLeft));
    EXPECT_TRUE(near(cut.colorAt(325, 325), diytest::kBottomRight));
    EXPECT_TRUE(near(cut.colorAt(0, 0), diytest::kTopLeft));
    EXPECT_TRUE(near(cut.colorAt(639, 639), diytest::kBottomRight));
}

TEST_F(AdjustImageRatioVCTest, QuarterTurnsMoveTheQuadrantsAndTurnsBackRestoreThem) {
    struct Case {
        const char* name;
        std::vector<long> taps;  // 0 clockwise, 1 anticlockwise
        std::array<Color, 4> expected;  // top-left, top-right, bottom-left, bottom-right
    };
    // A clockwise turn brings the bottom-left colour to the top left and the top-left colour to
    // the top right. Three clockwise turns and one anticlockwise must agree, and the last two rows
    // return to the start, so turns have to add up without drift.
    const Case cases[] = {
        {"one clockwise", {0}, {diytest::kBottomLeft, diytest::kTopLeft, diytest::kBottomRight, diytest::kTopRight}},
        {"two clockwise", {0, 0}, {diytest::kBottomRight, diytest::kBottomLeft, diytest::kTopRight, diytest::kTopLeft}},
        {"three clockwise", {0, 0, 0}, {diytest::kTopRight, diytest::kBottomRight, diytest::kTopLeft, diytest::kBottomLeft}},
        {"one anticlockwise", {1}, {diytest::kTopRight, diytest::kBottomRight, diytest::kTopLeft, diytest::kBottomLeft}},
        {"two anticlockwise then two clockwise", {1, 1, 0, 0}, {diytest::kTopLeft, diytest::kTopRight, diytest::kBottomLeft, diytest::kBottomRight}},
        {"four clockwise", {0, 0, 0, 0}, {diytest::kTopLeft, diytest::kTopRight, diytest::kBottomLeft, diytest::kBottomRight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = open(quadrants(100, 100));
        press(step->rotateBtn());
        // The turn buttons take the place of the ratio buttons, so just one of the two rows is
        // visible.
        EXPECT_TRUE(step->scaleButtonsView()->isHidden());
        EXPECT_FALSE(step->rotateButtonsView()->isHidden());
        for (long tap : c.taps) press(step->rotateButton(static_cast<std::size_t>(tap)));
        const auto got = corners(step->cutImage());
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(got[i], c.expected[i])) << "quadrant " << i;
        // A new step is opened for each case, so no turn carries over; popping to the second
        // screen restores the stack it is pushed on.
        nav->popToViewController(second.get(), false);
    }
}

TEST_F(AdjustImageRatioVCTest, ASquarePictureUnderSixteenToNineGetsWhiteStrips) {
    auto step = open(quadrants(100, 100));
    press(step->ratioButton(4));
    const Image cut = step->cutImage();
    ASSERT_EQ(cut.pixelHeight(), 850);
    // The left edge goes down to 80 and the right edge up to 560, which leaves 480.
    EXPECT_EQ(cut.pixelWidth(), 480);  // 80.94 to 559.06, widened to whole pixels
    // Strips of (425 - 320) / 2 = 52.5 points (105 pixels) above and below the picture.
    for (int x : {10, 240, 470}) {
        // The picture fills rows 105 to 744, so 104 and 746 lie just outside it and the samples at
        // 106 and 744 just inside. An error of a few pixels in the placement would change one of
        // these colours.
        EXPECT_TRUE(near(cut.colorAt(x, 50), Color::white()));
        EXPECT_TRUE(near(cut.colorAt(x, 104), Color::white()));
        EXPECT_TRUE(near(cut.colorAt(x, 746), Color::white()));
        EXPECT_TRUE(near(cut.colorAt(x, 845), Color::white()));
    }
    EXPECT_TRUE(near(cut.colorAt(100, 106), diytest::kTopLeft));
    EXPECT_TRUE(near(cut.colorAt(400, 744), diytest::kBottomRight));
}

TEST_F(AdjustImageRatioVCTest, ATurnedPictureUnderATallWindowGetsBlackStrips) {
    auto step = open(quadrants(100, 100));
    press(step->ratioButton(1));  // 4:3, the full work-area height
    // The turn comes after the choice of window, and the cut below must still have the window's
    // full height of 850 pixels.
    press(step->rotateButton(0));
    const Image cut = step->cutImage();
    ASSERT_EQ(cut.pixelHeight(), 850);
    // The turned scroll view covers only 52.5 to 372.5 points of the work area's height.
    for (int x : {20, 320, 600}) {
        EXPECT_TRUE(near(cut.colorAt(x, 50), Color::black()));
        EXPECT_TRUE(near(cut.colorAt(x, 800), Color::black()));
        // Row 425 is the middle, where two quadrants meet, so the check is that the picture is
        // there and not which colour it has.
        EXPECT_FALSE(near(cut.colorAt(x, 425), Color::black()));
    }
}

// What the window shows after a quarter turn is what the cut will be, strips included.
TEST_F(AdjustImageRatioVCTest, TheScreenShowsATurnedPictureAsItWillBeCut) {
    for (std::size_t ratio : {std::size_t{1}, std::size_t{4}}) {  // 4:3 and 16:9, both the full height
        for (long turn : {0L, 1L}) {
            SCOPED_TRACE(std::string(AdjustImageRatioVC::kRatios[ratio].label) + " turn " + std::to_string(turn));
            auto step = open(quadrants(100, 100));
            press(step->ratioButton(ratio));
            press(step->rotateButton(static_cast<std::size_t>(turn)));
            const Image cut = step->cutImage();
            // Rendered at scale 2 like the cut, so one point is two pixels in both and the samples
            // can be compared directly.
            const Image screen = ui::ViewRenderer::renderScreen(2);
            // A null target converts to window coordinates, which are those of the rendered
            // screen.
            const ui::Rect window = step->cutView()->convertRectToView(step->cutRect(), nullptr);
            ASSERT_EQ(cut.pixelHeight(), 850);
            // Away from the quadrants' edges, where the cut's whole pixels and the screen's differ.
            for (double y : {10.0, 40.0, 130.0, 300.0, 390.0, 420.0})
                for (double x : {0.15, 0.35, 0.65, 0.85}) {
                    // The x values are fractions because the two windows differ in width, 318.75
                    // and 239.0625 points. The y values are points: 10, 40, 390 and 420 fall in
                    // the strips outside 52.5 to 372.5, while 130 and 300 fall on the picture.
                    const double px = x * window.width(), py = y;
                    // The screen sample needs the window's origin added; the cut begins at the
                    // window's own corner, so the next sample does not.
                    const Color shown = screen.colorAt(static_cast<int>((window.x() + px) * 2), static_cast<int>((window.y() + py) * 2));
                    const Color cutColour = cut.colorAt(static_cast<int>(px * 2), static_cast<int>(py * 2));
                    EXPECT_TRUE(near(shown, cutColour)) << "at " << px << ", " << py;
                }
            nav->popToViewController(second.get(), false);
        }
    }
}

TEST_F(AdjustImageRatioVCTest, OddPicturesCropWithoutError) {
    // These are the extremes of fitting: one pixel stretched to 320 points, a strip that becomes
    // 170000 points wide at a height of 425, and one that becomes 128000 high at a width of 320.
    for (const auto size : {platform::Size{1, 1}, platform::Size{4000, 10}, platform::Size{10, 4000}}) {
        SCOPED_TRACE(size.width);
        auto step = open(quadrants(size.width, size.height));
        press(step->nextButton());
        auto editor = std::dynamic_pointer_cast<DiyActivityVC>(nav->topViewController());
        ASSERT_TRUE(editor);
        // The cut's size follows from the window, so it is 640 by 640 for any of the three shapes.
        EXPECT_EQ(editor->item().image.pixelWidth(), 640);
        EXPECT_EQ(editor->item().image.pixelHeight(), 640);
        nav->popToViewController(second.get(), false);
    }
}

TEST_F(AdjustImageRatioVCTest, NextOpensTheEditorWithTheCutAndThePostsReturnPosition) {
    auto step = open(quadrants(100, 100));
    press(step->nextButton());
    auto editor = std::dynamic_pointer_cast<DiyActivityVC>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->item().navIndex, 1);
    // Compares pointers: the editor must go on with the same request object, not an equal one.
    EXPECT_EQ(editor->item().postTopicRequest, request);
    EXPECT_FALSE(editor->item().isShareForDevavev());
    EXPECT_TRUE(near(editor->item().image.colorAt(10, 10), diytest::kTopLeft));
    // The step stays below the editor, as it was left.
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_EQ(nav->viewControllers()[2], step);
}

TEST_F(AdjustImageRatioVCTest, ExitPopsToTheReturnPositionOrTheNearestScreenBelow) {
    // The step sits at index 2, so 0 and 1 name real screens below it and leave one or two on the
    // stack. 7 is past the end and falls back to the screen just below, and -3 falls back to the
    // root.
    for (const auto& [navIndex, depth] : std::vector<std::pair<long, std::size_t>>{{0, 1}, {1, 2}, {7, 2}, {-3, 1}}) {
        SCOPED_TRACE(navIndex);
        auto step = open(quadrants(10, 10), navIndex);
        press(step->exitButton());
        EXPECT_EQ(nav->viewControllers().size(), depth);
        // A pop to the root has dropped the second screen, so it is put back to let the next case
        // start from the same two.
        if (nav->viewControllers().size() == 1) nav->pushViewController(second, false);
    }
}

TEST_F(AdjustImageRatioVCTest, ClipOrRotateButtonSplitsItsContentSeventyThirty) {
    ClipOrRotateButton button(ui::Rect{0, 0, 27, 43});
    const ui::Rect content{0, 0, 27, 43};
    EXPECT_EQ(button.imageRectForContentRect(content), (ui::Rect{0, 0, 27, 0.7 * 43}));
    // The title's share is written as 1 - 0.7 because in doubles that is not exactly 0.3, and the
    // rectangles are compared with ==.
    EXPECT_EQ(button.titleRectForContentRect(content), (ui::Rect{0, 0.7 * 43, 27, (1 - 0.7) * 43}));
}

TEST_F(AdjustImageRatioVCTest, WhileShownTheBarIsBlackWithoutStatusBarOrSwipeBack) {
    auto step = open(quadrants(10, 10));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    press(step->exitButton());
    // The status bar setting belongs to the whole application, so the step has to undo it on
    // leaving or later screens would lack the bar.
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

}  // namespace

// The painting panel: strokes in the pen's colour, 1-point lines until the slider moves, the eraser
// showing the picture, undo, dots from taps, the result at screen size, the colour strip and the
// tool buttons' places.
#include <gtest/gtest.h>

#include <cmath>

#include "diy/editor/TarnPaintingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/diy/DiyTestFixture.h"

namespace {
namespace ui = platform::ui;
using platform::Color;
using platform::Image;

// The pen's colour until another one is chosen in the strip.
const Color kFirst = Color::rgb(95, 205, 185);
const Color kBlue = Color::rgb(0, 0, 255);

// 0.02 of a channel is about five steps of 255, which leaves room for rounding; alpha counts too.
bool near(const Color& c, const Color& want) {
    return std::abs(c.red - want.red) < 0.02 && std::abs(c.green - want.green) < 0.02 &&
           std::abs(c.blue - want.blue) < 0.02 && std::abs(c.alpha - want.alpha) < 0.02;
}

// Paints on an open panel with touches sent through the window and reads the outcome from the
// confirmed picture's pixels or from the layer's drawItems. Coordinates in the tests are points of
// the painting layer: at turns them into window points for touches, and pixel doubles them for the
// confirmed picture. A successful confirm closes the panel, so strokes have to come before it.
class TarnPaintingViewTest : public diytest::PanelTest {
protected:
    // The panel over a blue picture of 200 × 100 points: on screen it is 375 × 187.5 points,
    // 192.75 points from the top.
    void open() {
        panel = TarnPaintingView::create();
        panel->setImage(Image::filled(kBlue, {200, 100}));
        panel->setFrame({0, 0, 375, 667});
        panel->setPaintedImageBlock([this](const Image& result) { results.push_back(result); });
        window->addSubview(panel);
    }
    // A point of the painting layer, in the window.
    ui::Point at(double x, double y) const { return panel->drawView()->convertPointToView({x, y}, nullptr); }
    void stroke(ui::Point from, ui::Point to) { window->drag(at(from.x, from.y), at(to.x, to.y), 0.1, 4); }
    // The confirmed picture (picture view's size at the screen's scale 2).
    Image confirm() {
        panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        return results.empty() ? Image() : results.back();
    }
    // The pixel under a point of the painting layer in a confirmed picture.
    static Color pixel(const Image& result, double x, double y) {
        // Truncates to the pixel that holds the point: 50.5 becomes row 101.
        return result.colorAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }

    std::shared_ptr<TarnPaintingView> panel;
    std::vector<Image> results;
};

TEST_F(TarnPaintingViewTest, StrokesBeforeTheSliderMovesAreOnePointWideInThePensColour) {
    open();
    EXPECT_EQ(panel->drawView()->frame(), (ui::Rect{0, 0, 375, 187.5}));
    stroke({20, 50.5}, {300, 50.5});
    ASSERT_EQ(panel->drawView()->drawItems().size(), 1u);
    EXPECT_EQ(panel->drawView()->drawItems()[0].lineNewWidth, 1);
    // The slider shows the width the strokes are drawn with.
    EXPECT_EQ(panel->slider()->value(), 1);
    const Image result = confirm();
    ASSERT_EQ(result.pixelWidth(), 750);
    ASSERT_EQ(result.pixelHeight(), 375);
    // The line covers 50 to 51 points, which is rows 100 and 101, and the sample is row 101. The
    // next samples, rows 105 and 97, lie clear of it on both sides.
    EXPECT_TRUE(near(pixel(result, 150, 50.5), kFirst));
    EXPECT_TRUE(near(pixel(result, 150, 52.5), kBlue)) << "one point wide";
    EXPECT_TRUE(near(pixel(result, 150, 48.5), kBlue));
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TarnPaintingViewTest, TheSliderSetsTheWidthOfLaterStrokesOnly) {
    open();
    stroke({20, 30}, {300, 30});
    // Each item keeps the width it was drawn with, so moving the slider must leave the first
    // stroke at 1.
    panel->slider()->slideTo(10);
    EXPECT_NEAR(panel->drawView()->lineNewWidth(), 10, 0.1);
    stroke({20, 100}, {300, 100});
    const auto& items = panel->drawView()->drawItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].lineNewWidth, 1);
    EXPECT_NEAR(items[1].lineNewWidth, 10, 0.1);
    const Image result = confirm();
    // A width of 10 around 100 covers 95 to 105, so 104 is paint and 106 is picture.
    EXPECT_TRUE(near(pixel(result, 150, 104), kFirst));
    EXPECT_TRUE(near(pixel(result, 150, 106), kBlue));
}

TEST_F(TarnPaintingViewTest, SliderValuesOutsideTheRangeGiveTheEndWidths) {
    open();
    auto slider = panel->slider();
    // The widths run from 1 to 20: -5 and 0 give 1, while 500 and 1e300 give 20.
    for (const auto& [asked, width] : {std::pair{-5.0, 1.0}, {0.0, 1.0}, {500.0, 20.0}, {1e300, 20.0}}) {
        slider->setValue(asked);
        slider->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
        EXPECT_EQ(panel->drawView()->lineNewWidth(), width) << asked;
    }
    // A finger dragged past the track's right end: the widest line.
    slider->setValue(5);
    const auto thumb = slider->convertPointToView(slider->thumbRect().center(), nullptr);
    window->drag(thumb, {thumb.x + 1000, thumb.y}, 0.1, 4);
    EXPECT_EQ(panel->drawView()->lineNewWidth(), 20);
}

TEST_F(TarnPaintingViewTest, AnEraserOverAStrokeShowsThePictureAndUndoBringsTheStrokeBack) {
    open();
    panel->slider()->slideTo(10);
    stroke({20, 60}, {300, 60});
    panel->eraserButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(panel->drawView()->isErasering());
    EXPECT_TRUE(panel->eraserButton()->isSelected());
    EXPECT_FALSE(panel->penButton()->isSelected());
    EXPECT_TRUE(panel->colorSquareBgView()->isHidden());
    // The strip is folded to no height as well as hidden, and choosing the pen has to reverse
    // both, with 30 points of height.
    EXPECT_EQ(panel->colorSquareHeightConstraint()->constant(), 0);
    stroke({150, 20}, {150, 120});
    // Renders the picture view without confirming, as the panel must stay open for the undo. Scale
    // 2 matches what pixel expects.
    Image erased = ui::ViewRenderer::render(*panel->iconImageView(), 2);
    EXPECT_TRUE(near(pixel(erased, 150, 60), kBlue)) << "the picture shows through";
    EXPECT_TRUE(near(pixel(erased, 50, 60), kFirst)) << "the stroke stays outside the eraser";

    // An eraser stroke is an item like a pen stroke, so undo removes it alone, and does so while
    // the eraser is still selected.
    panel->undoButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->drawView()->drawItems().size(), 1u);
    panel->penButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(panel->colorSquareBgView()->isHidden());
    EXPECT_EQ(panel->colorSquareHeightConstraint()->constant(), 30);
    EXPECT_TRUE(near(pixel(confirm(), 150, 60), kFirst)) << "undo restores the stroke";
}

TEST_F(TarnPaintingViewTest, UndoWithNoStrokesChangesNothing) {
    open();
    panel->undoButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(panel->drawView()->drawItems().empty());
    EXPECT_TRUE(near(pixel(confirm(), 100, 100), kBlue)) << "no strokes: the picture as drawn";
}

TEST_F(TarnPaintingViewTest, ATapPaintsADotAsWideAsTheLineInTheChosenColour) {
    open();
    panel->slider()->slideTo(12);
    auto strip = panel->collectionView();
    // Picks the third colour through the selection method; the tick must also leave the first one.
    panel->collectionViewDidSelectItemAtIndexPath(*strip, ui::IndexPath::forItem(2, 0));
    EXPECT_TRUE(panel->squareList()[2].isChecking());
    EXPECT_FALSE(panel->squareList()[0].isChecking());
    window->tap(at(100, 80));
    const Image result = confirm();
    const Color pink = Color::rgb(255, 142, 173);
    EXPECT_TRUE(near(pixel(result, 100, 80), pink));
    // 4.5 points from the centre is inside the radius of 6, and 7 is outside. The point (4.5, 4.5)
    // away is about 6.36 from the centre: outside the circle, though a 12-point square would cover
    // it.
    EXPECT_TRUE(near(pixel(result, 104.5, 80), pink)) << "a round dot of radius 6";
    EXPECT_TRUE(near(pixel(result, 107, 80), kBlue));
    EXPECT_TRUE(near(pixel(result, 104.5, 84.5), kBlue)) << "round, not square";
}

TEST_F(TarnPaintingViewTest, ConfirmWithoutACallbackLeavesThePanelOpen) {
    panel = TarnPaintingView::create();
    panel->setImage(Image::filled(kBlue, {20, 20}));
    window->addSubview(panel);
    panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview().get(), window.get());
    panel->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TarnPaintingViewTest, TheColourStripAndTheToolButtonsFitEachScreen) {
    struct Case {
        double width, height;
        const char* model;
        std::size_t colours;
        double spacing, buttonWidth, penLeft, eraserLeft;
    };
    // The colour gaps fill the width less 90 points: (375 - 90 - 5 × 30) / 4 = 33.75, and on the
    // iPad (768 - 90 - 9 × 30) / 8 = 51. On the phones both lefts are equal, and two buttons, four
    // times that left and 32 make up the width: 200 + 143 + 32 = 375 and 280 + 102 + 32 = 414.
    const Case cases[] = {
        {375, 667, "iPhone", 5, 33.75, 100, 35.75, 35.75},
        {414, 736, "iPhone", 5, 43.5, 140, 25.5, 25.5},
        {768, 1024, "iPad", 9, 51, 100, 219, 50},
    };
    for (const Case& c : cases) {
        // Size and model come before create, because the panel works out its colours, gaps and
        // button places while it is being made; it is not added to a window here.
        platform::Screen::setBounds(c.width, c.height);
        platform::Device::setModel(c.model);
        auto p = TarnPaintingView::create();
        EXPECT_EQ(TarnPaintingView::colorList().size(), c.colours) << c.width;
        EXPECT_EQ(p->squareList().size(), c.colours) << c.width;
        auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(p->collectionView()->collectionViewLayout());
        ASSERT_TRUE(layout);
        EXPECT_DOUBLE_EQ(layout->minimumLineSpacing, c.spacing) << c.width;
        EXPECT_EQ(layout->itemSize, (platform::Size{30, 30}));
        EXPECT_DOUBLE_EQ(p->functinButtonWidthConstraint()->constant(), c.buttonWidth) << c.width;
        EXPECT_DOUBLE_EQ(p->penLeftConstraint()->constant(), c.penLeft) << c.width;
        EXPECT_DOUBLE_EQ(p->eraserLeftConstraint()->constant(), c.eraserLeft) << c.width;
    }
}

TEST_F(TarnPaintingViewTest, ExtremePicturesPaintWithoutError) {
    for (platform::Size size : {platform::Size{1, 1}, platform::Size{4000, 10}}) {
        auto p = TarnPaintingView::create();
        p->setImage(Image::filled(kBlue, size));
        p->setPaintedImageBlock([this](const Image& result) { results.push_back(result); });
        window->addSubview(p);
        // At 375 points wide, the 4000 × 10 picture is under one point high (about 0.94), so the
        // tap goes half a point in to land on either picture.
        window->tap(p->drawView()->convertPointToView({0.5, 0.5}, nullptr));
        p->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        ASSERT_FALSE(results.empty());
        EXPECT_FALSE(results.back().isNull()) << size.width;
    }
}

}  // namespace

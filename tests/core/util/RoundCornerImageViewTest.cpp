// Rounded covers drawn once off the main thread and shared between views; colour pictures.
#include <gtest/gtest.h>

#include "core/util/RoundCornerImageView.h"
#include "core/util/Tool.h"
#include "core/util/UIImageButtonBgColor.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

// Uses a 320 × 568 screen at scale 2, which the expected pixel numbers below depend on. The cache
// of rounded pictures is shared by all views, so it is emptied before and after each test to keep
// the counts exact.
class RoundCornerImageViewTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::Screen::setBounds(320, 568);
        platform::Screen::setScale(2);
        RoundCornerImageView::clearMemoryCache();
    }
    void TearDown() override {
        RoundCornerImageView::clearMemoryCache();
        platform::Screen::reset();
        PlatformTest::TearDown();
    }
    // The height is fixed at 100 points; only the width and the radius vary.
    static std::shared_ptr<RoundCornerImageView> roundView(double width, double radius) {
        auto view = ui::make<RoundCornerImageView>(ui::Rect{0, 0, width, 100});
        view->setCornerRadius(radius);
        return view;
    }
    // Waits until the view shows a rounded picture (its top-left pixel is clear).
    static bool showsRounded(const RoundCornerImageView& view) {
        // The null check comes first because the view has no picture until the drawing is done.
        // The corner pixel tells a rounded copy from the solid source picture.
        return runUntil([&] { return !view.image().isNull() && view.image().colorAt(0, 0).alpha == 0; });
    }

    // Each is made once per test. Cache keys follow the picture's pixels in memory and not its
    // colour, so tests that want a cache hit must pass this same object or a copy of it.
    Image red = imageWithColor(Color::rgb(255, 0, 0), {50, 50});
    Image blue = imageWithColor(Color::rgb(0, 0, 255), {50, 50});
};

TEST_F(RoundCornerImageViewTest, NoRadiusOrNoPictureShowsItAsItIsWithoutCaching) {
    auto flat = roundView(100, 0);
    flat->setImage(red);
    EXPECT_TRUE(flat->image().sameAs(red));
    auto rounded = roundView(100, 10);
    rounded->setImage(Image());
    EXPECT_TRUE(rounded->image().isNull());
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 0u);
    // Setting an empty picture counts as well.
    EXPECT_EQ(rounded->imageSetTimes(), 1);
}

TEST_F(RoundCornerImageViewTest, APictureIsRoundedOffTheMainLoopAtTheScreenScale) {
    auto view = roundView(100, 20);
    view->setImage(red);
    EXPECT_TRUE(view->image().isNull());  // not yet drawn
    ASSERT_TRUE(showsRounded(*view));
    Image shown = view->image();
    // 100 points at screen scale 2 make 200 pixels, although the source picture is only 50 points
    // wide. The pixel at 199, 199 below is thus the last one in the opposite corner.
    EXPECT_EQ(shown.pixelWidth(), 200);
    EXPECT_EQ(shown.scale(), 2);
    EXPECT_EQ(shown.colorAt(100, 100), Color::rgb(255, 0, 0));
    EXPECT_EQ(shown.colorAt(199, 199).alpha, 0);
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 1u);
}

TEST_F(RoundCornerImageViewTest, OnlyTheLatestPictureIsShown) {
    auto view = roundView(100, 10);
    view->setImage(red);
    view->setImage(blue);
    // The overtaken red picture is still drawn and cached. Waiting for both entries and then
    // running the main loop gives a late red result its chance to replace the blue one wrongly.
    ASSERT_TRUE(runUntil([] { return RoundCornerImageView::cachedImageCount() == 2; }));
    platform::MainLoop::instance().runPending();
    ASSERT_TRUE(showsRounded(*view));
    EXPECT_EQ(view->image().colorAt(100, 100), Color::rgb(0, 0, 255));
    EXPECT_EQ(view->imageSetTimes(), 2);
}

TEST_F(RoundCornerImageViewTest, AnotherViewOfTheSameSizeGetsTheCachedCopyAtOnce) {
    auto first = roundView(100, 10);
    first->setImage(red);
    ASSERT_TRUE(showsRounded(*first));
    // The cache key uses whole points, so 100.7 and 100.2 both become 100. The check after
    // setImage does not wait, which shows that the cached copy is set within the call.
    auto second = roundView(100.7, 10);  // truncates to the same width
    second->setImage(red);
    EXPECT_TRUE(second->image().sameAs(first->image()));
    EXPECT_EQ(RoundCornerImageView::cacheKey(red, {100.7, 50}, 10), RoundCornerImageView::cacheKey(red, {100.2, 50}, 10));
}

TEST_F(RoundCornerImageViewTest, DifferentRadiiAndPicturesAreCachedApart) {
    EXPECT_NE(RoundCornerImageView::cacheKey(red, {100, 100}, 5), RoundCornerImageView::cacheKey(red, {100, 100}, 20));
    EXPECT_NE(RoundCornerImageView::cacheKey(red, {100, 100}, 5), RoundCornerImageView::cacheKey(blue, {100, 100}, 5));
    // Equal pictures loaded separately are different pictures; a copy shares the pixels.
    Image redAgain = imageWithColor(Color::rgb(255, 0, 0), {50, 50});
    EXPECT_NE(RoundCornerImageView::cacheKey(red, {100, 100}, 5), RoundCornerImageView::cacheKey(redAgain, {100, 100}, 5));
    // Copying an image shares its pixels, so the key stays the same.
    Image sameRed = red;
    EXPECT_EQ(RoundCornerImageView::cacheKey(red, {100, 100}, 5), RoundCornerImageView::cacheKey(sameRed, {100, 100}, 5));

    auto slight = roundView(100, 5), strong = roundView(100, 40);
    slight->setImage(red);
    ASSERT_TRUE(showsRounded(*slight));
    strong->setImage(red);
    ASSERT_TRUE(showsRounded(*strong));
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 2u);
    // 20 pixels in along the top edge: inside the slight rounding, outside the strong one.
    EXPECT_EQ(slight->image().colorAt(20, 1).alpha, 1);
    // At scale 2 the radius of 40 points is 80 pixels, with the arc's centre at 80, 80. Pixel 20,
    // 1 is about 99 pixels away from it and so outside the arc. The radius of 5 ends after 10
    // pixels, well before it.
    EXPECT_EQ(strong->image().colorAt(20, 1).alpha, 0);
}

TEST_F(RoundCornerImageViewTest, ClearingTheCacheDrawsAgainOnNextUse) {
    auto first = roundView(100, 10);
    first->setImage(red);
    ASSERT_TRUE(showsRounded(*first));
    RoundCornerImageView::clearMemoryCache();
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 0u);
    auto second = roundView(100, 10);
    second->setImage(red);
    // After a cache hit the picture would be there already; its absence shows that a new drawing
    // has been started.
    EXPECT_TRUE(second->image().isNull());
    ASSERT_TRUE(showsRounded(*second));
    EXPECT_EQ(RoundCornerImageView::cachedImageCount(), 1u);
}

TEST_F(RoundCornerImageViewTest, AViewGoneBeforeItsDrawingEndsIsLeftAlone) {
    {
        // The view is destroyed at the end of this block, right after its drawing was requested.
        // The drawing still finishes and fills the cache, and handing over its result must not
        // touch the view that is gone.
        auto view = roundView(100, 10);
        view->setImage(red);
    }
    ASSERT_TRUE(runUntil([] { return RoundCornerImageView::cachedImageCount() == 1; }));
    platform::MainLoop::instance().runPending();
}

TEST_F(RoundCornerImageViewTest, ColourPicturesHaveTheirSizeAtScaleOne) {
    // The bar takes its width from the screen and is 64 high. Its scale is 1 although the screen's
    // is 2, so points and pixels are the same here.
    Image bar = Tool::getBarImageWithColor(Color::rgb(10, 20, 30));
    EXPECT_EQ(bar.size(), (platform::Size{320, 64}));
    EXPECT_EQ(bar.scale(), 1);
    EXPECT_EQ(bar.colorAt(319, 63), Color::rgb(10, 20, 30));
    Image button = buttonImageFromColor(Color{1, 1, 1, 0.5});
    EXPECT_EQ(button.pixelWidth(), 320);
    EXPECT_EQ(button.pixelHeight(), 568);
    EXPECT_NEAR(button.colorAt(5, 5).alpha, 0.5, 0.01);
    // A size with no width gives an empty picture instead of failing.
    EXPECT_TRUE(Tool::imageWithColor(Color::black(), {0, 10}).isNull());
}

TEST_F(RoundCornerImageViewTest, PreRenderedCopyIsOpaqueAtScaleOne) {
    platform::GraphicsContext ctx({4, 2}, false, 2.0);
    // Fills only the left half of the 4 × 2 points; the right half stays transparent. The copy has
    // one pixel per point, so pixel 3, 1 comes from the unfilled half.
    ctx.fillRect({0, 0, 2, 2}, Color::rgb(0, 255, 0));
    Image page = ctx.image();
    Image pre = preRenderedImage(page);
    EXPECT_EQ(pre.scale(), 1);
    EXPECT_EQ(pre.pixelWidth(), 4);
    EXPECT_EQ(pre.colorAt(0, 0), Color::rgb(0, 255, 0));
    EXPECT_EQ(pre.colorAt(3, 1), Color::black());  // transparent areas come out black
    EXPECT_TRUE(preRenderedImage(Image()).isNull());
    EXPECT_TRUE(pre.isOpaque());
    // The result is opaque and at scale 1, so it meets the condition for being handed back
    // unchanged.
    EXPECT_TRUE(preRenderedImage(pre).sameAs(pre));  // no second pass
}

TEST_F(RoundCornerImageViewTest, AnOpaquePictureAtScaleOneIsAlreadyPreRendered) {
    // Taller than any drawing context may be: only the opaque path can hand it over.
    platform::GraphicsContext strip({4, 20000}, true, 1.0);
    EXPECT_FALSE(strip.isValid());
    // Filled directly, without a drawing context, and marked opaque by hand, since a context of
    // this height is not valid.
    Image tall = Image::filled(Color::rgb(1, 2, 3), {4, 20000}).withOpaque(true);
    ASSERT_FALSE(tall.isNull());
    EXPECT_TRUE(preRenderedImage(tall).sameAs(tall));
    // Not opaque, or not at scale 1: drawn anew.
    Image translucent = Image::filled(Color::rgb(1, 2, 3), {4, 4});
    // The colour is solid, but the picture has not been marked opaque, and it is the mark that
    // counts.
    EXPECT_FALSE(preRenderedImage(translucent).sameAs(translucent));
    Image retina = Image::filled(Color::rgb(1, 2, 3), {4, 4}, 2.0).withOpaque(true);
    EXPECT_EQ(preRenderedImage(retina).scale(), 1.0);
}

TEST_F(RoundCornerImageViewTest, ButtonBorderMarksTheChosenOption) {
    ui::Button button;
    Tool::getBtnBorderColor(button, true);
    EXPECT_TRUE(button.clipsToBounds());
    EXPECT_EQ(button.layer().borderWidth(), 1);
    EXPECT_EQ(button.layer().borderColor(), Color::rgb(209, 238, 244));
    // Uses the same button again, so the grey must replace the colour set for the chosen state.
    Tool::getBtnBorderColor(button, false);
    EXPECT_EQ(button.layer().borderColor(), Color::rgb(150, 150, 150));
}

}  // namespace

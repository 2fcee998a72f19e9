// What the renderer draws of a navigation stack, of page dots and template pictures, and of views in
// the middle of an animation, checked by pixels of a screen drawn at two pixels per point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

const Color kGreen = Color::rgb(161, 199, 24);
const Color kContent = Color::rgb(240, 240, 240);

// Compares each channel on its own and leaves alpha out. The default tolerance of 0.03 is a little
// over 7 steps of 255, which absorbs rounding and blending.
bool nearColor(const Color& c, const Color& want, double tolerance = 0.03) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance;
}

// The rectangle (in points) covered by pixels of one colour, or an empty one.
ui::Rect areaOf(const Image& shot, const Color& color) {
    // The minimums start above any pixel index and the maximums at -1, so the first match sets all
    // four, and an x1 still at -1 means there was no match.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.pixelHeight(); ++y)
        for (int x = 0; x < shot.pixelWidth(); ++x)
            if (nearColor(shot.colorAt(x, y), color, 0.05)) {
                // This grows one box around all matches, so two separate patches of the colour
                // give a single rectangle spanning both. Tests therefore use a colour found
                // nowhere else on the screen.
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    // Halving turns pixels into points, so the picture must be drawn at scale 2. The last pixel is
    // included, hence the + 1: columns 0 to 79 give (79 - 0 + 1) / 2 = 40 points.
    return {x0 / 2.0, y0 / 2.0, (x1 - x0 + 1) / 2.0, (y1 - y0 + 1) / 2.0};
}

// A picture of one colour, as a template or as it is.
Image square(Color color, double side, bool asTemplate) {
    Image image = Image::filled(color, {side, side}, 2);
    // As a template the picture gives only its shape and the view's tint gives the colour;
    // otherwise its own colour is drawn.
    return asTemplate ? image.withRenderingMode(Image::RenderingMode::AlwaysTemplate) : image;
}

// Adds a fixed screen size and a white window to the base fixture, with helpers that show a
// navigation stack, draw the screen and read pixels by their position in points.
class ViewRendererTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The same size as the window the base class has just made, so window points and screen
        // points agree.
        platform::Screen::setBounds(320, 568);
        window->setBackgroundColor(Color::white());
    }
    void TearDown() override {
        // The default shadow picture is shared by the whole class of bars, not held by one of
        // them, so it is emptied here to keep one test's setting out of the next.
        ui::NavigationBar::appearanceShadowImage() = Image();
        platform::Screen::reset();
        UITest::TearDown();
    }
    // A screen with a plain light-grey view.
    static std::shared_ptr<ui::ViewController> screen(const std::string& title) {
        auto vc = std::make_shared<ui::ViewController>();
        vc->view()->setBackgroundColor(kContent);
        vc->setTitle(title);
        return vc;
    }
    // Lays the window out before returning, so the bar and the content have their frames when a
    // test reads or taps them. The window keeps the controller as its root.
    std::shared_ptr<ui::NavigationController> showStack(std::shared_ptr<ui::ViewController> root) {
        auto nav = ui::NavigationController::withRoot(std::move(root));
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        return nav;
    }
    // The scale of 2 is tied to the factors in at(), ink() and areaOf(); changing one means
    // changing them all.
    static Image shot() { return ui::ViewRenderer::renderScreen(2); }
    // Truncates to the pixel holding the point: y 63.5 is row 127, the last row above 64 points,
    // and y 64.25 is row 128, the first below it.
    static Color at(const Image& image, double x, double y) { return image.colorAt(int(x * 2), int(y * 2)); }
    // Pixels darker than mid-grey in a rectangle of points.
    static int ink(const Image& image, ui::Rect r) {
        // The right and bottom edges are left out, so a rectangle 100 by 44 points covers 200 by
        // 88 pixels.
        int n = 0;
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
                Color c = image.colorAt(x, y);
                // The average of the channels decides, so pure blue, at 1/3, counts as ink as well
                // as black does.
                n += (c.red + c.green + c.blue) / 3 < 0.5;
            }
        return n;
    }
};

// One way of styling the bar and the colour it should give. The style runs after the stack is on
// show, so the change has to reach a bar that is already laid out.
struct BarLookCase {
    const char* name;
    std::function<void(ui::NavigationController&)> style;
    Color bar;  // in the status bar area and in the bar; the content shows below
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const BarLookCase& c, std::ostream* os) { *os << c.name; }

class BarLookTest : public ViewRendererTest, public ::testing::WithParamInterface<BarLookCase> {};

TEST_P(BarLookTest, TheBarFillsTheTopSixtyFourPointsAndTheContentShowsBelow) {
    auto nav = showStack(screen("书城"));
    GetParam().style(*nav);
    auto image = shot();
    // Beside the status bar's own marks, within the 20-point status bar area, and in the bar.
    EXPECT_TRUE(nearColor(at(image, 100, 3), GetParam().bar)) << GetParam().name;
    // Row 32, in the lower part of the status bar area, which ends at 20 points; the bar's own 44
    // points follow and end at 64.
    EXPECT_TRUE(nearColor(at(image, 100, 16), GetParam().bar)) << GetParam().name;
    EXPECT_TRUE(nearColor(at(image, 60, 42), GetParam().bar)) << GetParam().name;
    EXPECT_TRUE(nearColor(at(image, 60, 63.5), GetParam().bar)) << GetParam().name;
    // Taken 6 points below the bar's edge, clear of the hairline that lies just under it.
    EXPECT_TRUE(nearColor(at(image, 60, 70), kContent)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Looks, BarLookTest,
    ::testing::Values(
        BarLookCase{"one-pixel background picture",
                    [](ui::NavigationController& nav) {
                        // A picture of a single point has to fill the whole width of the bar,
                        // since the samples are far from its corner.
                        nav.navigationBar().setBackgroundImage(Image::filled(kGreen, {1, 1}));
                        nav.navigationBar().setBarTintColor(Color::rgb(255, 0, 0));  // the picture wins
                    },
                    kGreen},
        BarLookCase{"bar tint", [](ui::NavigationController& nav) { nav.navigationBar().setBarTintColor(Color::rgb(231, 55, 12)); },
                    Color::rgb(231, 55, 12)},
        BarLookCase{"default opaque look",
                    [](ui::NavigationController& nav) { nav.navigationBar().setTranslucent(false); },
                    Color{0.97, 0.97, 0.97, 1}},
        BarLookCase{"hidden bar", [](ui::NavigationController& nav) {
                        // The green picture is set first, so a bar that was still drawn would show
                        // up green against the expected grey.
                        nav.navigationBar().setBackgroundImage(Image::filled(kGreen, {1, 1}));
                        nav.setNavigationBarHidden(true);
                    },
                    kContent}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "one-pixel
        // background picture" becomes "one_pixel_background_picture".
        std::string name = info.param.name;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which a plain char can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(ViewRendererTest, TheShadowPictureLiesUnderTheBarAndAClearOneHidesTheHairline) {
    auto nav = showStack(screen("书城"));
    auto& bar = nav->navigationBar();
    bar.setBackgroundImage(Image::filled(kGreen, {1, 1}));
    // Without a picture of its own: a darker hairline of half a point.
    Color hairline = at(shot(), 160, 64.25);
    // Half a point is a single pixel row here, row 128, so the sample at 64.25 is the one place
    // where the hairline can be seen.
    EXPECT_LT(hairline.red, kContent.red - 0.15);
    // Two points high, it covers y 64 to 66: the sample at 65.5 falls in its last row and the one
    // at 67 is past it.
    bar.setShadowImage(Image::filled(Color::rgb(0, 0, 255), {320, 2}));
    auto image = shot();
    EXPECT_TRUE(nearColor(at(image, 160, 65.5), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 160, 67), kContent));
    // A clear picture still counts as a shadow picture, so it replaces the hairline and the
    // content shows through right up to the bar.
    bar.setShadowImage(Image::filled(Color::clear(), {320, 1}));
    EXPECT_TRUE(nearColor(at(shot(), 160, 64.25), kContent));
}

TEST_F(ViewRendererTest, TheTitleIsDrawnInItsAttributesInTheMiddleOfTheBar) {
    // Without the font the glyphs, and so the ink counted below, would not be the expected ones.
    if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "the CJK face is not installed";
    auto nav = showStack(screen("书架书架"));
    auto& bar = nav->navigationBar();
    bar.setBackgroundImage(Image::filled(Color::white(), {1, 1}));
    bar.setTitleTextAttributes({platform::Font::boldSystemFontOfSize(21), Color::black()});
    auto image = shot();
    // The four characters take about 84 points, x 118 to 202, so they fit in the middle box, and
    // the boxes on either side must have no ink at all.
    EXPECT_GT(ink(image, {110, 20, 100, 44}), 300);  // four wide characters of 21 points around x 160
    EXPECT_EQ(ink(image, {0, 20, 100, 44}), 0);
    EXPECT_EQ(ink(image, {220, 20, 100, 44}), 0);
    EXPECT_EQ(bar.titleLabel()->text(), "书架书架");

    // A title view takes the title's place.
    auto custom = ui::make(ui::Rect{0, 0, 40, 30});
    custom->setBackgroundColor(Color::rgb(0, 0, 255));
    nav->topViewController()->navigationItem().setTitleView(custom);
    image = shot();
    EXPECT_GT(ink(image, {110, 20, 100, 44}), 0);  // the blue box counts as dark
    ui::Rect box = areaOf(image, Color::rgb(0, 0, 255));
    // The bar's centre: 320 / 2 = 160 across, and 20 + 44 / 2 = 42 down.
    EXPECT_DOUBLE_EQ(box.midX(), 160);
    EXPECT_DOUBLE_EQ(box.midY(), 42);
    EXPECT_TRUE(bar.titleLabel()->isHidden());
}

TEST_F(ViewRendererTest, APushedScreenWithoutLeftItemsGetsABackButtonThatGoesBack) {
    // Nothing sets a tint on the bar itself, so red in the picture shows that the bar takes the
    // window's tint. Red is used nowhere else, which lets areaOf find the back button.
    window->setTintColor(Color::rgb(255, 0, 0));
    auto nav = showStack(screen("书架"));
    nav->navigationBar().setBackgroundImage(Image::filled(Color::white(), {1, 1}));
    EXPECT_FALSE(nav->navigationBar().backButton());
    EXPECT_TRUE(areaOf(shot(), Color::rgb(255, 0, 0)).isEmpty());

    // Pushed without animation, so the bar can be checked without moving the clock.
    nav->pushViewController(screen("详情"), false);
    window->layoutIfNeeded();
    auto back = nav->navigationBar().backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), "书架");  // the screen below's title
    // The chevron and the title in the bar's tint, at the left edge of the bar.
    ui::Rect drawn = areaOf(shot(), Color::rgb(255, 0, 0));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_GE(drawn.minX(), 8);
    EXPECT_LT(drawn.maxX(), 80);
    EXPECT_GT(drawn.minY(), 20);
    EXPECT_LT(drawn.maxY(), 64);

    // The tap goes to the middle of the red pixels, not to the button's frame, so it also checks
    // that the button takes touches where it is drawn.
    window->tap(drawn.center());
    // Gives the animated return time to finish on the manual clock.
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(nav->navigationBar().backButton());

    // A screen that hides the back button, or has a left item, shows none.
    auto hiding = screen("隐藏");
    hiding->navigationItem().setHidesBackButton(true);
    nav->pushViewController(hiding, false);
    EXPECT_FALSE(nav->navigationBar().backButton());
}

// One kind of bar button item. The factory gets the test's tap counter by reference and the item's
// handler keeps that reference, so the counter must live as long as the item can be tapped.
struct ItemCase {
    const char* name;
    // Makes the item; the colour it is drawn in; what a tap on it counts.
    std::function<std::shared_ptr<ui::BarButtonItem>(int& taps)> make;
    Color drawn;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class BarItemTest : public ViewRendererTest, public ::testing::WithParamInterface<ItemCase> {};

// Finds the item by its pixels, taps there, taps beside it, then removes it. Drawing and hit
// testing must agree for the count to end at exactly 1.
TEST_P(BarItemTest, ATouchAtTheRightItemsDrawnPositionReachesIt) {
    auto top = screen("书城");
    auto nav = showStack(top);
    nav->navigationBar().setBackgroundImage(Image::filled(Color::white(), {1, 1}));
    int taps = 0;
    auto item = GetParam().make(taps);
    // The bar has already been built for this screen, so it must pick up the change by itself.
    top->navigationItem().setRightBarButtonItem(item);  // after the screen is on show

    auto view = nav->navigationBar().viewForItem(item.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview().get(), &nav->navigationBar());
    ui::Rect drawn = areaOf(shot(), GetParam().drawn);
    ASSERT_FALSE(drawn.isEmpty()) << GetParam().name;
    // One point of slack is allowed for soft edges and for rounding to pixels.
    EXPECT_NEAR(drawn.maxX(), 320 - ui::NavigationBar::edgeMargin, 1) << GetParam().name;
    EXPECT_GT(drawn.minY(), 20);
    EXPECT_LT(drawn.maxY(), 64);

    window->tap(drawn.center());
    EXPECT_EQ(taps, 1) << GetParam().name;
    // 20 points to the left of the drawn pixels is still on the bar, and the item must not take
    // touches there.
    window->tap({drawn.minX() - 20, drawn.midY()});  // beside it, on the bar
    EXPECT_EQ(taps, 1) << GetParam().name;

    top->navigationItem().setRightBarButtonItem(nullptr);
    // The test still holds the view, so it can see that the bar has let go of it and not merely
    // hidden it.
    EXPECT_FALSE(view->superview());
    EXPECT_TRUE(areaOf(shot(), GetParam().drawn).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Items, BarItemTest,
    ::testing::Values(
        ItemCase{"CustomViewButton",
                 [](int& taps) {
                     auto button = ui::make<ui::Button>(ui::Rect{0, 0, 30, 30});
                     button->setBackgroundColor(Color::rgb(0, 0, 255));
                     button->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
                     return ui::BarButtonItem::withCustomView(button);
                 },
                 Color::rgb(0, 0, 255)},
        ItemCase{"ImageItemInItsTint",
                 [](int& taps) {
                     // The picture is black and not marked as a template, yet red is expected: the
                     // item draws it as a shape in its own tint.
                     auto item = ui::BarButtonItem::withImage(square(Color::black(), 22, false), ui::BarButtonItem::Style::Plain,
                                                              [&taps](ui::BarButtonItem&) { ++taps; });
                     item->setTintColor(Color::rgb(255, 0, 0));
                     return item;
                 },
                 Color::rgb(255, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewRendererTest, TheBarFollowsTheStackWithTheTopScreensItems) {
    auto root = screen("书架");
    auto rootButton = ui::make<ui::Button>(ui::Rect{0, 0, 30, 30});
    root->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(rootButton));
    auto nav = showStack(root);
    auto& bar = nav->navigationBar();
    EXPECT_EQ(rootButton->superview().get(), &bar);
    // In the bar's coordinates: 16 points of margin on the left, and (44 - 30) / 2 = 7 to centre
    // it in the bar's height.
    EXPECT_EQ(rootButton->frame(), (ui::Rect{16, 7, 30, 30}));

    auto next = screen("详情");
    // The space is added to the margin, so a width of -10 moves the next item from x 16 to x 6.
    auto spacer = ui::BarButtonItem::fixedSpace(-10);
    auto nextButton = ui::make<ui::Button>(ui::Rect{0, 0, 34, 44});
    next->navigationItem().setLeftBarButtonItems({spacer, ui::BarButtonItem::withCustomView(nextButton)});
    nav->pushViewController(next, true);
    // The push is animated and the clock has not moved, so the bar must swap its items at once and
    // not when the transition ends.
    EXPECT_FALSE(rootButton->superview());
    EXPECT_EQ(nextButton->frame(), (ui::Rect{6, 0, 34, 44}));  // the negative space pulls it to the edge
    // There is a screen below, but the new screen's own left items take the back button's place.
    EXPECT_FALSE(bar.backButton());
    EXPECT_EQ(bar.titleLabel()->text(), "详情");

    // Lets the push finish before the stack is changed again.
    advance(0.5);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(nextButton->superview());
    EXPECT_EQ(rootButton->superview().get(), &bar);
    EXPECT_EQ(bar.titleLabel()->text(), "书架");
    // The title changes while its screen is on show, and the bar must follow without a push or a
    // layout call from the test.
    root->setTitle("书城");
    EXPECT_EQ(bar.titleLabel()->text(), "书城");
}

TEST_F(ViewRendererTest, PageDotsAndTemplatePicturesAreDrawnInTheirColours) {
    auto dots = ui::make<ui::PageControl>(ui::Rect{0, 100, 320, 37});
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    dots->setPageIndicatorTintColor(Color::rgb(0, 0, 255));
    dots->setCurrentPageIndicatorTintColor(Color::rgb(255, 0, 0));
    window->addSubview(dots);
    // Two equal black squares with the same tint, differing only in the template mode: one must
    // come out green and the other stay black.
    auto tinted = ui::make<ui::ImageView>(ui::Rect{100, 200, 20, 20});
    tinted->setImage(square(Color::black(), 20, true));
    tinted->setTintColor(Color::rgb(0, 160, 0));
    window->addSubview(tinted);
    auto plain = ui::make<ui::ImageView>(ui::Rect{200, 200, 20, 20});
    plain->setImage(square(Color::black(), 20, false));
    plain->setTintColor(Color::rgb(0, 160, 0));
    window->addSubview(plain);

    auto image = shot();
    // The dots are centred in the control at y 100 + 37 / 2 = 118.5 and 16 points apart: x 144,
    // 160 and 176. Page 1, counted from zero, is the middle one, and x 152 falls in the gap.
    EXPECT_TRUE(nearColor(at(image, 160, 118.5), Color::rgb(255, 0, 0)));  // the middle dot is current
    EXPECT_TRUE(nearColor(at(image, 144, 118.5), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 176, 118.5), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 152, 118.5), Color::white()));
    EXPECT_TRUE(nearColor(at(image, 110, 210), Color::rgb(0, 160, 0)));
    EXPECT_TRUE(nearColor(at(image, 210, 210), Color::black()));

    // With one page left its dot would sit at x 160, so white there shows that the whole control
    // is gone.
    dots->setHidesForSinglePage(true);
    dots->setNumberOfPages(1);
    EXPECT_TRUE(nearColor(at(shot(), 160, 118.5), Color::white()));
}

TEST_F(ViewRendererTest, ASwitchShowsItsStateInItsTintAndKnob) {
    auto onOff = ui::make<ui::Switch>(ui::Rect{100, 100, 51, 31});
    onOff->setOnTintColor(Color::rgb(0, 160, 0));
    window->addSubview(onOff);
    // The switch spans x 100 to 151, and both samples lie on its middle line, y 115.5. While it is
    // off the track has no colour fill, so both read white.
    auto image = shot();
    EXPECT_TRUE(nearColor(at(image, 110, 115.5), Color::white()));       // the knob on the left
    EXPECT_TRUE(nearColor(at(image, 140, 115.5), Color::white()));       // no tint while off
    onOff->setOn(true);
    image = shot();
    EXPECT_TRUE(nearColor(at(image, 115, 115.5), Color::rgb(0, 160, 0)));
    EXPECT_TRUE(nearColor(at(image, 136, 115.5), Color::white()));       // the knob on the right
}

TEST_F(ViewRendererTest, ASliderShowsItsTracksOnEitherSideOfTheThumb) {
    auto slider = ui::make<ui::Slider>(ui::Rect{20, 100, 200, 31});
    slider->setMinimumTrackTintColor(Color::rgb(255, 0, 0));
    slider->setMaximumTrackTintColor(Color::rgb(0, 0, 255));
    // Halfway along a slider from x 20 to 220 puts the thumb near x 120, so x 60 is on the filled
    // side and x 180 on the other.
    slider->setValue(0.5);
    window->addSubview(slider);
    auto image = shot();
    EXPECT_TRUE(nearColor(at(image, 60, 115.5), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(nearColor(at(image, 120, 115.5), Color::white()));  // the thumb in the middle
    EXPECT_TRUE(nearColor(at(image, 180, 115.5), Color::rgb(0, 0, 255)));
    // The thumb moves to the right end, so the same point at x 180 changes from the maximum
    // track's colour to the minimum track's.
    slider->setValue(1);
    EXPECT_TRUE(nearColor(at(shot(), 180, 115.5), Color::rgb(255, 0, 0)));
}

// A view of the system's own draws by overriding drawRect: in its bounds' coordinates (its scrolled
// origin counted), over its background, under its subviews, inside its clip.
class Stripes : public ui::View {
public:
    using View::View;
    // Draws from the origin of the rectangle it is given, so the red half stays at the view's left
    // edge when the bounds scroll, while the blue band has a fixed place and moves with the
    // content.
    void drawRect(platform::GraphicsContext& ctx, const ui::Rect& rect) override {
        drawn = rect;
        ctx.fillRect({rect.x(), rect.y(), rect.width() / 2, rect.height()}, Color::rgb(255, 0, 0));
        // The band runs from x -50 to 250 in a view 100 points wide, so it passes both sides by
        // far more than the 20 points at which the test samples.
        ctx.fillRect({-50, 50, 300, 10}, Color::rgb(0, 0, 255));  // past the bounds: clipped
    }
    // The rectangle of the latest drawing, kept so the test can check that the renderer passes the
    // view's bounds with their origin.
    ui::Rect drawn;
};

TEST_F(ViewRendererTest, AViewOfItsOwnDrawsItsContentUnderItsSubviewsAndInsideItsClip) {
    auto stripes = ui::make<Stripes>(ui::Rect{100, 100, 100, 100});
    stripes->setBackgroundColor(Color::rgb(0, 160, 0));
    stripes->setClipsToBounds(true);
    // Covers the lowest 20 points of the view, y 180 to 200 on screen, over part of the red half.
    auto cover = ui::make(ui::Rect{0, 80, 100, 20});
    cover->setBackgroundColor(Color::black());
    stripes->addSubview(cover);
    window->addSubview(stripes);
    auto image = shot();
    EXPECT_EQ(stripes->drawn, ui::Rect(0, 0, 100, 100));
    EXPECT_TRUE(nearColor(at(image, 120, 120), Color::rgb(255, 0, 0)));  // its own left half
    EXPECT_TRUE(nearColor(at(image, 180, 120), Color::rgb(0, 160, 0)));  // the background beside it
    EXPECT_TRUE(nearColor(at(image, 120, 190), Color::black()));         // the subview over it
    EXPECT_TRUE(nearColor(at(image, 170, 155), Color::rgb(0, 0, 255)));
    // x 80 is -20 in the view and x 220 is 120. The band reaches both, so white there comes from
    // the clip alone.
    EXPECT_TRUE(nearColor(at(image, 80, 155), Color::white()));           // clipped at its bounds
    EXPECT_TRUE(nearColor(at(image, 220, 155), Color::white()));

    // A scrolled origin: the view draws in its bounds' coordinates, so the content moves up.
    stripes->setBounds({0, 20, 100, 100});
    image = shot();
    EXPECT_EQ(stripes->drawn, ui::Rect(0, 20, 100, 100));
    // Scrolled by 20, the band at y 50 to 60 shows at y 130 to 140 on screen. At y 155 the view's
    // own y is 75, below the band and above the cover at 80, so the background shows.
    EXPECT_TRUE(nearColor(at(image, 170, 135), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 170, 155), Color::rgb(0, 160, 0)));
}

TEST_F(ViewRendererTest, AProgressViewShowsItsProgressOverItsTrackInTheirColours) {
    auto bar = ui::make<ui::ProgressView>(ui::Rect{20, 100, 200, 2});
    bar->setProgressTintColor(Color::rgb(255, 0, 0));
    bar->setTrackTintColor(Color::rgb(0, 0, 255));
    // A quarter of 200 points is 50, so the colours meet at x 70; the samples at 65 and 75 sit on
    // either side of it.
    bar->setProgress(0.25);
    window->addSubview(bar);
    auto image = shot();
    EXPECT_TRUE(nearColor(at(image, 25, 101), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(nearColor(at(image, 65, 101), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(nearColor(at(image, 75, 101), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 215, 101), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(nearColor(at(image, 120, 103), Color::white()));  // two points high
    bar->setProgress(1);
    EXPECT_TRUE(nearColor(at(shot(), 215, 101), Color::rgb(255, 0, 0)));
    // With no progress even the left end shows the track, so no stub of the progress colour may
    // remain.
    bar->setProgress(0);
    EXPECT_TRUE(nearColor(at(shot(), 25, 101), Color::rgb(0, 0, 255)));
}

TEST_F(ViewRendererTest, TheKeyboardCoversTheBottomOfTheScreenWhileItIsUp) {
    // The keyboard is shared by the whole process, so it is reset before and after to keep its
    // state from passing between tests.
    ui::Keyboard::shared().resetForTesting();
    auto field = ui::make<ui::TextField>(ui::Rect{20, 100, 200, 30});
    window->addSubview(field);
    auto under = ui::make(ui::Rect{0, 300, 320, 268});
    under->setBackgroundColor(Color::rgb(0, 0, 255));
    window->addSubview(under);
    // Shows that the blue view really is at this point before the keyboard comes up; the same
    // point is read again once it is up and once it has gone.
    EXPECT_TRUE(nearColor(at(shot(), 160, 568 - 211), Color::rgb(0, 0, 255)));
    // Taking the focus is what brings the keyboard up, so without it the rest of the test would
    // mean nothing.
    ASSERT_TRUE(field->becomeFirstResponder());
    auto image = shot();
    const Color backdrop = Color::rgb(210, 213, 219);
    // Above its first row of keys, and on either side at the bottom: the keyboard's own grey.
    EXPECT_TRUE(nearColor(at(image, 160, 568 - 211), backdrop));
    EXPECT_TRUE(nearColor(at(image, 1, 566), backdrop));
    // Blue at y 348 and grey at y 357 place the keyboard's top edge between the two.
    EXPECT_TRUE(nearColor(at(image, 160, 568 - 220), Color::rgb(0, 0, 255)));  // what lies above it shows
    field->resignFirstResponder();
    EXPECT_TRUE(nearColor(at(shot(), 160, 568 - 211), Color::rgb(0, 0, 255)));
    ui::Keyboard::shared().resetForTesting();
}

// The emoji font draws "😀" in colour, not as the box of a missing glyph (which is drawn in the
// text's own colour).
TEST_F(ViewRendererTest, AnActionSheetDimsTheScreenAndShowsItsButtonsAtTheBottom) {
    // No delegate is given, since only the drawing is checked here.
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), std::string("取消"),
                                                   std::string("相册"), std::vector<std::string>{"拍照"});
    sheet->showInView(window);
    const Image image = shot();
    // The sheet is taken down as soon as the picture exists. The checks below read only the
    // picture, so a failing one leaves no sheet behind for the next test.
    ui::ActionSheet::resetForTesting();
    // The white window dimmed above the sheet; the sheet's light rows at the bottom: the cancel row
    // 8 points above the screen's edge, the two others above it; titles drawn in them.
    const auto dimmed = at(image, 160, 100);
    EXPECT_LT(dimmed.red, 0.7);
    // Each row is 57 points high. The cancel row spans y 503 to 560, and after a gap of 8 the two
    // others span 438 to 495 and 381 to 438. The samples at x 20 keep clear of the titles.
    EXPECT_GT(at(image, 20, 568 - 8 - 28).red, 0.9);
    EXPECT_GT(at(image, 20, 568 - 8 - 57 - 8 - 28).red, 0.9);
    EXPECT_GT(at(image, 20, 568 - 8 - 57 - 8 - 57 - 28).red, 0.9);
    EXPECT_LT(at(image, 20, 568 - 8 - 57 - 8 - 2 * 57 - 20).red, 0.7) << "nothing above the group";
    // Counts blue pixels along the middle line of the row that starts at top, from x 100 to 220.
    // The row is light, so a blue pixel there belongs to a title.
    auto drawn = [&](double top) {
        int n = 0;
        for (double x = 100; x < 220; x += 0.5) {
            const Color c = at(image, x, top + 28.5);
            n += c.blue > 0.8 && c.red < 0.5;
        }
        return n;
    };
    EXPECT_GT(drawn(568 - 8 - 57), 0) << "取消";
    EXPECT_GT(drawn(568 - 8 - 57 - 8 - 57), 0) << "拍照";
}

TEST_F(ViewRendererTest, AnEmojiIsDrawnAsItsColouredGlyph) {
    auto label = ui::make<ui::Label>(ui::Rect{20, 100, 100, 60});
    label->setFont(platform::Font::systemFontOfSize(40));
    label->setTextColor(Color::black());
    label->setText("😀");
    window->addSubview(label);
    auto image = shot();
    // Two counts: pixels with a clear hue, and pixels that are not close to white. A glyph drawn
    // in the black text colour has only greys, so it would raise the second count and leave the
    // first near zero.
    int coloured = 0, inked = 0;
    // The label's area in pixels: x 20 to 120 and y 100 to 160 in points, doubled.
    for (int y = 200; y < 320; ++y)
        for (int x = 40; x < 240; ++x) {
            Color c = image.colorAt(x, y);
            const double hi = std::max({c.red, c.green, c.blue}), lo = std::min({c.red, c.green, c.blue});
            coloured += hi - lo > 0.3;
            inked += lo < 0.9;
        }
    // The face fills a good part of a 40-point glyph (1,600 pixels of 6,400 at two pixels a point).
    EXPECT_GT(coloured, 1500);
    EXPECT_GT(inked, 1500);
}

// An animation seen on screen: the model has its final values at once, the picture moves on the clock.
TEST_F(ViewRendererTest, AFadeShowsItsPresentationValueMidwayWhileCodeReadsTheFinalValue) {
    auto card = ui::make(ui::Rect{100, 300, 100, 100});
    card->setBackgroundColor(Color::black());
    window->addSubview(card);
    bool finished = false;
    // The alpha reads 0 right after this call, but the picture stays black until the clock moves:
    // the renderer draws the animated value and code reads the final one.
    ui::View::animateWithDuration(1.0, [&] { card->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_DOUBLE_EQ(card->alpha(), 0);
    EXPECT_TRUE(nearColor(at(shot(), 150, 350), Color::black()));
    advance(0.5);
    EXPECT_TRUE(nearColor(at(shot(), 150, 350), Color{0.5, 0.5, 0.5, 1}, 0.02));  // halfway, eased both ways
    advance(0.25);
    Color later = at(shot(), 150, 350);
    // A steady fade would give 0.75 at this time. Only one that slows towards its end is already
    // between 0.8 and 0.9.
    EXPECT_GT(later.red, 0.8);
    EXPECT_LT(later.red, 0.9);
    EXPECT_FALSE(finished);
    // Makes exactly one second in all, at which the completion must run and pass true.
    advance(0.25);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(nearColor(at(shot(), 150, 350), Color::white()));
}

// One motion of the card. Besides starting it, the start function may fill in a second action,
// which the test runs halfway through, just before the picture is taken.
struct MotionCase {
    const char* name;
    std::function<void(ui::View&, std::function<void()>& stopOrChange)> start;
    double atHalf;    // where the card's left edge shows halfway through
    // The x that code reads straight after the start, before any second action; that action may
    // lead the card elsewhere.
    double atEnd;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

class MotionTest : public ViewRendererTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(MotionTest, AMovingViewIsDrawnWhereItsAnimationHasGot) {
    auto card = ui::make(ui::Rect{0, 300, 40, 40});
    card->setBackgroundColor(Color::rgb(0, 0, 255));
    window->addSubview(card);
    std::function<void()> then;
    GetParam().start(*card, then);
    EXPECT_DOUBLE_EQ(card->x(), GetParam().atEnd);  // code reads the final value at once
    advance(0.5);
    // No time passes between this and the picture, so atHalf is what shows at the very moment of
    // the change.
    if (then) then();
    // Half a point is one pixel at this scale.
    EXPECT_NEAR(areaOf(shot(), Color::rgb(0, 0, 255)).minX(), GetParam().atHalf, 0.5) << GetParam().name;
    // Long enough for the slowest case, a delay of one second and a motion of one second, which
    // ends 2 seconds after the start.
    advance(2.0);
    // Compared with the card's present x and not with atEnd, since the second action may have
    // changed it: to 250 in one case and back to 0 in another.
    EXPECT_NEAR(areaOf(shot(), Color::rgb(0, 0, 255)).minX(), card->x(), 0.5) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Motions, MotionTest,
    ::testing::Values(
        MotionCase{"SlideOverOneSecond",
                   [](ui::View& v, auto&) { ui::View::animateWithDuration(1.0, [&v] { v.setX(200); }); }, 100, 200},
        MotionCase{"StillDuringTheDelay",
                   [](ui::View& v, auto&) { ui::View::animateWithDuration(1.0, 1.0, [&v] { v.setX(200); }, {}); }, 0,
                   200},
        MotionCase{"LaterChangeWithoutAnimationShowsAtOnce",
                   [](ui::View& v, std::function<void()>& then) {
                       // The card is held by reference in these functions; it belongs to the test
                       // body and outlives every run of the clock.
                       ui::View::animateWithDuration(1.0, [&v] { v.setX(200); });
                       // Set outside an animation block, the new x must show at once, although the
                       // slide to 200 still has half a second to go.
                       then = [&v] { v.setX(250); };
                   },
                   250, 200},
        MotionCase{"StoppedAnimationJumpsToTheEnd",
                   [](ui::View& v, std::function<void()>& then) {
                       ui::View::animateWithDuration(1.0, [&v] { v.setX(200); });
                       // With the animation gone nothing stands between the view and the picture,
                       // so the final value of 200 shows straight away.
                       then = [&v] { v.layer().removeAllAnimations(); };
                   },
                   200, 200},
        MotionCase{"TransformFromTheMiddleOfAnother",
                   [](ui::View& v, std::function<void()>& then) {
                       // The frame's x includes the transform, so the card reads 200 at once
                       // although its position was never set.
                       ui::View::animateWithDuration(1.0, [&v] { v.setTransform(platform::AffineTransform::translation(200, 0)); });
                       // Halfway (100), a new animation back to the start begins from where it shows.
                       then = [&v] {
                           // By now the view's own value is already 200. Starting from that would
                           // make the card jump from 100 to 200 before turning back.
                           ui::View::animateWithDuration(
                               1.0, [&v] { v.setTransform(platform::AffineTransform::identity()); });
                       };
                   },
                   100, 200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

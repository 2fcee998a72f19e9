// The filter panel: its list, the rendering from the unfiltered picture, the slider applied when the
// finger lifts inside it, confirm and cancel.
#include <gtest/gtest.h>

#include <set>

#include "diy/editor/TarnFilterView.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Slider.h"
#include "tests/diy/DiyTestFixture.h"

namespace {
namespace ui = platform::ui;
using platform::Color;
using platform::Image;

// Drives one panel through its own entry points and compares the pixels it shows or hands back
// with the picture it was given. A test opens the panel, chooses a filter by name, reads what the
// picture view shows, and finds confirmed pictures in results. Some touches go through the window,
// so hit-testing counts; others are sent straight to a control or to the strip's selection method.
class TarnFilterViewTest : public diytest::PanelTest {
protected:
    // A panel as the editor opens it, with the results it hands back recorded.
    std::shared_ptr<TarnFilterView> open(const Image& picture) {
        auto panel = TarnFilterView::create();
        panel->setImage(picture);
        panel->setFrame({0, 0, 375, 667});
        panel->setFilteredImageBlock([this](const Image& result) { results.push_back(result); });
        window->addSubview(panel);
        return panel;
    }
    // Gives the list's size when no item has the name, so a misspelt name reaches choose as a row
    // past the end.
    static std::size_t indexOf(TarnFilterView& panel, const std::string& name) {
        auto& items = panel.filterData();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].filterName == name) return i;
        return items.size();
    }
    // Calls the selection method directly instead of tapping the strip, so a filter can be chosen
    // even when its cell is scrolled out of sight.
    static void choose(TarnFilterView& panel, const std::string& name) {
        auto strip = panel.collectionView();
        panel.collectionViewDidSelectItemAtIndexPath(*strip, ui::IndexPath::forItem(int(indexOf(panel, name)), 0));
    }
    static Image shown(TarnFilterView& panel) { return panel.iconImageView()->image(); }
    // The slider's thumb, in the window.
    static ui::Point thumb(TarnFilterView& panel) {
        // The place follows the slider's current value, so ask again after each change instead of
        // keeping the point.
        auto slider = panel.slider();
        return slider->convertPointToView(slider->thumbRect().center(), nullptr);
    }
    static ui::Point sliderEnd(TarnFilterView& panel, bool right) {
        auto slider = panel.slider();
        const auto b = slider->bounds();
        return slider->convertPointToView({right ? b.width() - 1 : 1, b.midY()}, nullptr);
    }

    std::vector<Image> results;
};

TEST_F(TarnFilterViewTest, TheListStartsWithNoneThenTheEightFiltersAndNoneIsSelected) {
    auto panel = TarnFilterView::create();
    auto& items = panel->filterData();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].filterName, "None");
    std::set<std::string> names;
    // Names are compared as sets, so the strip's order after None is free; a name listed twice
    // would leave only seven in the set.
    for (std::size_t i = 1; i < items.size(); ++i) names.insert(items[i].filterName);
    const auto& known = platform::ImageFilter::knownNames();
    EXPECT_EQ(names, std::set<std::string>(known.begin(), known.end()));
    EXPECT_TRUE(items[0].isChecking());
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_FALSE(items[i].isChecking());
    EXPECT_TRUE(panel->sliderContainer()->isHidden());
    EXPECT_EQ(panel->collectionView()->numberOfItemsInSection(0), 9);
}

TEST_F(TarnFilterViewTest, ConfirmRightAwayHandsBackTheUnfilteredPictureAndCloses) {
    const Image picture = halves({40, 20});
    auto panel = open(picture);
    window->tap(panel->confirmButton()->convertPointToView(panel->confirmButton()->bounds().center(), nullptr));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].sameAs(picture));
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TarnFilterViewTest, NoneAfterAFilterHandsBackTheUnfilteredPicture) {
    const Image picture = halves({40, 20});
    auto panel = open(picture);
    // Sepia goes first so that None has a rendering to undo; otherwise the last check would hold
    // without None doing anything.
    choose(*panel, "CISepiaTone");
    EXPECT_FALSE(shown(*panel).sameAs(picture));
    EXPECT_FALSE(panel->sliderContainer()->isHidden());
    choose(*panel, "None");
    EXPECT_TRUE(panel->sliderContainer()->isHidden());
    EXPECT_TRUE(shown(*panel).sameAs(picture));
}

TEST_F(TarnFilterViewTest, EachFilterStartsAtItsValueFromTheUnfilteredPicture) {
    struct Case {
        const char* name;
        const char* key;
        double minimum, maximum, start;
    };
    // Starts are written out since they are not always the exact middle: 0.4 is half of 0 to 0.8,
    // but 0.37 is below the middle of 0.375 and 5 below that of 5.5. CIMaskToAlpha is absent
    // because it shows no slider.
    const Case cases[] = {
        {"CISepiaTone", "inputIntensity", 0, 0.8, 0.4},       {"CIColorMonochrome", "inputIntensity", 0, 0.75, 0.37},
        {"CIGammaAdjust", "inputPower", 0.8, 1.8, 1.3},       {"CIVibrance", "inputAmount", -1, 1, 0},
        {"CIColorControls", "inputSaturation", 0, 1.7, 0.85}, {"CIPixellate", "inputScale", 1, 10, 5},
        {"CISharpenLuminance", "inputSharpness", 0, 2, 1},
    };
    // 30 × 10 points at scale 2 are 60 × 20 pixels, which gives the width of 60 checked below.
    const Image picture = halves({30, 10}, 2.0);
    auto panel = open(picture);
    for (const Case& c : cases) {
        choose(*panel, "CISepiaTone");  // filters never stack: each starts from the given picture
        choose(*panel, c.name);
        auto slider = panel->slider();
        EXPECT_FALSE(panel->sliderContainer()->isHidden()) << c.name;
        EXPECT_EQ(slider->minimumValue(), c.minimum) << c.name;
        EXPECT_EQ(slider->maximumValue(), c.maximum) << c.name;
        EXPECT_EQ(slider->value(), c.start) << c.name;
        EXPECT_EQ(panel->currentFilterKeyName(), c.key) << c.name;
        // The same filter, run outside the panel on the given picture, supplies the expected
        // colours; a panel that fed it the sepia rendering would not match them.
        platform::ImageFilter direct(c.name);
        direct.setInputImage(picture);
        direct.setValue(c.start, c.key);
        const Image want = direct.outputImage(), got = shown(*panel);
        // Full pixel size, at scale 1.
        ASSERT_EQ(got.pixelWidth(), 60) << c.name;
        EXPECT_EQ(got.scale(), 1.0) << c.name;
        for (auto [x, y] : {std::pair{5, 5}, {45, 15}}) EXPECT_EQ(got.colorAt(x, y), want.colorAt(x, y)) << c.name;
    }
}

TEST_F(TarnFilterViewTest, MaskToAlphaHidesTheSliderAndShowsTheRenderingAtOnce) {
    auto panel = open(Image::filled(Color::black(), {8, 8}));
    // No slider event is sent after this, so the rendering has to come from the choice itself.
    choose(*panel, "CIMaskToAlpha");
    EXPECT_TRUE(panel->sliderContainer()->isHidden());
    EXPECT_EQ(shown(*panel).colorAt(3, 3).alpha, 0) << "black becomes fully transparent";
}

TEST_F(TarnFilterViewTest, AnUnknownFilterNameShowsThePictureAsNoneDoes) {
    const Image picture = halves({20, 20});
    auto panel = open(picture);
    choose(*panel, "CISepiaTone");
    // Called directly because the list holds no such name to choose. The sepia before it makes
    // sure that an old rendering and a visible slider have to go.
    panel->setupFilterWithName("CINoSuchFilter");
    EXPECT_TRUE(panel->sliderContainer()->isHidden());
    EXPECT_TRUE(shown(*panel).sameAs(picture));
}

TEST_F(TarnFilterViewTest, TheSliderAppliesItsValueOnlyWhenTheFingerLiftsInsideIt) {
    const Image picture = halves({40, 20});
    auto panel = open(picture);
    choose(*panel, "CIColorControls");
    const Image start = shown(*panel);
    int finger = window->touchDown(thumb(*panel));
    window->touchMove(finger, sliderEnd(*panel, false));
    EXPECT_EQ(panel->slider()->value(), 0);
    EXPECT_TRUE(shown(*panel).sameAs(start)) << "nothing while dragging";
    window->touchUp(finger);
    const Color c = shown(*panel).colorAt(5, 5);
    EXPECT_NEAR(c.red, c.green, 0.01) << "saturation 0 on touch-up: grey";
    EXPECT_NEAR(c.green, c.blue, 0.01);

    // Lifted far outside the slider: the rendering stays.
    const Image grey = shown(*panel);
    finger = window->touchDown(thumb(*panel));
    window->touchMove(finger, sliderEnd(*panel, true));
    // The value has moved right by now, so a lift that still rendered would bring colour back and
    // fail the comparison with the grey.
    window->touchMove(finger, {300, 100});
    window->touchUp(finger);
    EXPECT_TRUE(shown(*panel).sameAs(grey));
}

TEST_F(TarnFilterViewTest, SliderValuesOutsideTheRangeAreClamped) {
    const std::pair<const char*, const char*> sliders[] = {
        {"CISepiaTone", "inputIntensity"}, {"CIColorMonochrome", "inputIntensity"}, {"CIGammaAdjust", "inputPower"},
        {"CIVibrance", "inputAmount"},     {"CIColorControls", "inputSaturation"},  {"CIPixellate", "inputScale"},
        {"CISharpenLuminance", "inputSharpness"},
    };
    auto panel = open(halves({20, 20}));
    for (const auto& [name, key] : sliders) {
        SCOPED_TRACE(name);
        choose(*panel, name);
        auto slider = panel->slider();
        // Each value is far beyond one end, and 1e300 also catches arithmetic that only copes with
        // ordinary sizes. For CIVibrance, which runs from -1 to 1, -50 must arrive as -1 and 500
        // as 1.
        for (const double asked : {-50.0, 500.0, -1e300, 1e300}) {
            slider->setValue(asked);
            slider->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
            EXPECT_EQ(panel->filter()->valueForKey(key), asked < 0 ? slider->minimumValue() : slider->maximumValue())
                << asked;
        }
        // The rendering follows the clamped value: the picture at the top of the range.
        platform::ImageFilter direct(name);
        direct.setInputImage(panel->image());
        direct.setValue(slider->maximumValue(), key);
        EXPECT_EQ(shown(*panel).colorAt(5, 5), direct.outputImage().colorAt(5, 5));
    }
}

TEST_F(TarnFilterViewTest, ConfirmWithoutACallbackLeavesThePanelOpenAndCancelHandsBackNothing) {
    auto panel = TarnFilterView::create();
    panel->setImage(halves({20, 20}));
    window->addSubview(panel);
    // No block has been set yet, so there is nobody to hand the picture to and the panel must
    // stay.
    panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview().get(), window.get());
    // Set before cancelling, so that an empty results list shows that cancel does not call it.
    panel->setFilteredImageBlock([this](const Image& result) { results.push_back(result); });
    panel->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(results.empty());
}

TEST_F(TarnFilterViewTest, ThePictureViewFitsThePicture) {
    auto panel = open(halves({1000, 500}));
    // The picture has 375 × 573 points to fit into. 1000 × 500 is limited by the width: it becomes
    // 187.5 high, with (573 - 187.5) / 2 = 192.75 above it.
    EXPECT_EQ(panel->iconImageView()->frame(), (ui::Rect{0, 192.75, 375, 187.5}));
    EXPECT_EQ(panel->pictureConstraints().top->constant(), 192.75);
    // A new picture on an open panel is fitted again: 500 × 1000 is limited by the height, so it
    // is 286.5 wide with (375 - 286.5) / 2 = 44.25 at the left.
    panel->setImage(halves({500, 1000}));
    EXPECT_EQ(panel->iconImageView()->frame(), (ui::Rect{44.25, 0, 286.5, 573}));
    EXPECT_EQ(panel->pictureConstraints().left->constant(), 44.25);
}

TEST_F(TarnFilterViewTest, ExtremePicturesFilterWithoutError) {
    // A single pixel leaves a filter no neighbours to read, and 4000 × 10 is far wider than the
    // screen; in both the rendering keeps the picture's width in pixels.
    for (platform::Size size : {platform::Size{1, 1}, platform::Size{4000, 10}}) {
        auto panel = open(Image::filled(Color::rgb(200, 120, 40), size));
        for (const auto& name : platform::ImageFilter::knownNames()) {
            choose(*panel, name);
            EXPECT_EQ(shown(*panel).pixelWidth(), int(size.width)) << name;
        }
        panel->removeFromSuperview();
    }
}

}  // namespace

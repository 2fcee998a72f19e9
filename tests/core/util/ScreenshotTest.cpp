// A small screen with Chinese text drawn to a PNG: size and known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/util/UIImageButtonBgColor.h"
#include "core/util/ViewUtils.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/core/util/MessageTestFixture.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

bool near(const Color& c, const Color& want, double tolerance = 0.03) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}

class ScreenshotTest : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "the CJK face is not installed";
        platform::Screen::setScale(2);
        platform::PangoTextMeasurer::install();
        window->setBackgroundColor(Color::white());
    }
    template <class T = ui::View>
    std::shared_ptr<T> add(ui::Rect frame, Color background = Color::clear()) {
        auto v = ui::make<T>(frame);
        v->setBackgroundColor(background);
        window->addSubview(v);
        return v;
    }
    // The screen drawn to a PNG file and read back.
    platform::Image screenshot() {
        auto path = home() / "screen.png";
        EXPECT_TRUE(ui::ViewRenderer::writeScreenPNG(path));
        if (const char* keep = std::getenv("COMIC_KEEP_SCREENSHOT")) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
        auto decoded = platform::ImageCodec::decodeFile(path, {});
        EXPECT_TRUE(decoded.ok()) << decoded.error;
        return decoded.image;
    }
    // Pixels darker than mid-grey in a rectangle of points.
    static int ink(const platform::Image& image, ui::Rect r) {
        int n = 0;
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
                Color c = image.colorAt(x, y);
                n += (c.red + c.green + c.blue) / 3 < 0.5;
            }
        return n;
    }
};

TEST_F(ScreenshotTest, AScreenWithChineseTextIsDrawnToPng) {
    auto bar = add({0, 0, 320, 120}, Color::rgb(255, 90, 90));
    bar->setHeight(64);
    // Inside a view of its own: the toast takes away labels placed directly on the window.
    auto title = ui::make<ui::Label>(ui::Rect{20, 80, 280, 30});
    add({0, 0, 320, 568})->addSubview(title);
    title->setText("网络错误，请稍后再试");
    title->setFont(platform::Font::systemFontOfSize(18));

    platform::GraphicsContext bands({40, 20}, false, 1.0);
    bands.fillRect({0, 0, 40, 10}, Color::rgb(255, 0, 0));
    bands.fillRect({0, 10, 40, 10}, Color::rgb(0, 0, 255));
    auto picture = add<ui::ImageView>({20, 130, 100, 80});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->setImage(bands.image());

    auto card = add({140, 130, 100, 100}, Color::rgb(0, 160, 0));
    card->layer().setCornerRadius(20);
    card->layer().setBorderWidth(4);
    card->layer().setBorderColor(Color::rgb(0, 0, 255));

    auto clipper = add({20, 250, 100, 100});
    clipper->setClipsToBounds(true);
    auto child = ui::make(ui::Rect{50, 50, 100, 100});
    child->setBackgroundColor(Color::rgb(255, 200, 0));
    clipper->addSubview(child);

    add({140, 250, 100, 100}, Color::black())->setAlpha(0.5);
    add({260, 250, 50, 50}, Color::rgb(255, 0, 0))->setHidden(true);

    auto button = add<ui::Button>({20, 380, 120, 44}, Color::rgb(0, 122, 255));
    button->setTitle("确定", ui::ControlStates::Normal);
    button->setTitleColor(Color::white(), ui::ControlStates::Normal);

    auto turned = add({200, 400, 80, 20}, Color::rgb(255, 0, 255));
    turned->setTransform(platform::AffineTransform::rotation(M_PI / 2));

    ViewUtils::showToast("已加入书架");

    platform::Image shot = screenshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_EQ(shot.pixelHeight(), 1136);
    auto at = [&](double x, double y) { return shot.colorAt(int(x * 2), int(y * 2)); };

    EXPECT_TRUE(near(at(5, 5), Color::rgb(255, 90, 90)));        // the bar
    EXPECT_TRUE(near(at(310, 560), Color::white()));              // the window
    // The label's ten wide characters of 18 points take 180 points from its left edge.
    EXPECT_GT(ink(shot, {20, 80, 180, 30}), 400);
    EXPECT_EQ(ink(shot, {205, 80, 95, 30}), 0);
    // Aspect fit: 100 × 50 centred in 100 × 80, red over blue.
    EXPECT_TRUE(near(at(70, 150), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(near(at(70, 185), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(near(at(70, 140), Color::white()));
    EXPECT_TRUE(near(at(70, 200), Color::white()));
    // Rounded corner, border, fill.
    EXPECT_TRUE(near(at(141, 131), Color::white()));
    EXPECT_TRUE(near(at(190, 131), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(near(at(190, 180), Color::rgb(0, 160, 0)));
    // The child shows inside its clipping parent only.
    EXPECT_TRUE(near(at(100, 330), Color::rgb(255, 200, 0)));
    EXPECT_TRUE(near(at(130, 330), Color::white()));
    // Half-transparent black over white; the hidden view is not drawn.
    EXPECT_TRUE(near(at(190, 300), Color{0.5, 0.5, 0.5, 1}, 0.02));
    EXPECT_TRUE(near(at(285, 275), Color::white()));
    // The button's background and its white title.
    EXPECT_TRUE(near(at(25, 385), Color::rgb(0, 122, 255)));
    int white = 0;
    for (double x = 60; x < 100; x += 0.5) white += near(at(x, 402), Color::white(), 0.2);
    EXPECT_GT(white, 3);
    // The view turned a quarter: 20 wide and 80 high around its centre.
    EXPECT_TRUE(near(at(240, 375), Color::rgb(255, 0, 255)));
    EXPECT_TRUE(near(at(205, 440), Color::white()));
    // The toast at two thirds of the screen: dark, with white text.
    EXPECT_GT(ink(shot, {100, 568.0 * 4 / 6, 120, 30}), 1000);
}

TEST_F(ScreenshotTest, AnAlertOnShowIsDrawnAboveTheWindow) {
    ViewUtils::showAlertWithTitle("Pellivar", "确定删除吗？", {"取消", "确定"}, [](long) {});
    platform::Image shot = screenshot();
    // The screen is dimmed and the box in its middle is light.
    EXPECT_TRUE(near(shot.colorAt(10, 10), Color{0.6, 0.6, 0.6, 1}, 0.02));
    Color middle = shot.colorAt(320, 568);
    EXPECT_GT(middle.red, 0.9);
}

TEST_F(ScreenshotTest, AViewAloneIsDrawnAtItsBoundsWhateverItsPlace) {
    auto card = ui::make(ui::Rect{500, 500, 30, 20});
    card->setBackgroundColor(Color::rgb(0, 0, 255));
    card->setTransform(platform::AffineTransform::scale(3, 3));
    platform::Image image = ui::ViewRenderer::render(*card, 1);
    EXPECT_EQ(image.pixelWidth(), 30);
    EXPECT_EQ(image.pixelHeight(), 20);
    EXPECT_TRUE(near(image.colorAt(0, 0), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(ui::ViewRenderer::render(*ui::make(ui::Rect{0, 0, 0, 10})).isNull());
}

}  // namespace

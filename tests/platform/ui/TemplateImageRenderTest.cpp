// Template pictures on screen: an image view draws one in its tint colour, which it takes from the
// nearest view up its chain that has one (a button's image takes the button's tint).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {
namespace ui = platform::ui;
using platform::Color;
using platform::Image;

bool near(const Color& c, const Color& want) {
    const double t = 0.02;
    return std::abs(c.red - want.red) < t && std::abs(c.green - want.green) < t && std::abs(c.blue - want.blue) < t &&
           std::abs(c.alpha - want.alpha) < t;
}

// A black square glyph of 10 × 10 points, drawn as a template.
Image glyph() {
    platform::GraphicsContext ctx({10, 10}, false, 2.0);
    ctx.fillRect({0, 0, 10, 10}, Color::black());
    return ctx.image().withRenderingMode(Image::RenderingMode::AlwaysTemplate);
}

class TemplateImageRenderTest : public uitest::UITest {};

TEST_F(TemplateImageRenderTest, AnImageViewDrawsATemplateInTheTintItInherits) {
    const Color green = Color::rgb(161, 199, 24);
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 40, 20});
    root->setTintColor(green);
    auto icon = ui::make<ui::ImageView>(ui::Rect{0, 0, 10, 10});
    icon->setImage(glyph());
    root->addSubview(icon);
    auto button = ui::make<ui::Button>(ui::Rect{20, 0, 10, 10});
    button->setImage(glyph(), ui::ControlStates::Normal);
    button->setTintColor(Color::white());
    root->addSubview(button);
    root->layoutIfNeeded();

    const Image drawn = ui::ViewRenderer::render(*root, 1);
    EXPECT_TRUE(near(drawn.colorAt(5, 5), green));
    EXPECT_TRUE(near(drawn.colorAt(25, 5), Color::white()));
    EXPECT_EQ(drawn.colorAt(15, 5).alpha, 0);
}

}  // namespace

// Drawing on cairo: fills at a scale, rounded clips, scaled pictures, transforms and group opacity.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Image;

bool near(const Color& c, const Color& want, double tolerance = 0.02) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}

class GraphicsContextTest : public testsupport::PlatformTest {};

TEST_F(GraphicsContextTest, PointsArePixelsTimesTheScale) {
    GraphicsContext ctx({10, 5}, false, 2.0);
    ASSERT_TRUE(ctx.isValid());
    ctx.fillRect({5, 0, 5, 5}, Color::rgb(0, 255, 0));
    Image image = ctx.image();
    EXPECT_EQ(image.pixelWidth(), 20);
    EXPECT_EQ(image.pixelHeight(), 10);
    EXPECT_EQ(image.size().width, 10);
    EXPECT_EQ(image.colorAt(9, 5).alpha, 0);
    EXPECT_TRUE(near(image.colorAt(10, 5), Color::rgb(0, 255, 0)));
}

TEST_F(GraphicsContextTest, EmptyOrHugeContextsAreInvalidAndDrawNothing) {
    GraphicsContext empty({0, 10}, false, 1.0), huge({100000, 100000}, false, 2.0);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(huge.isValid());
    empty.fillRect({0, 0, 1, 1}, Color::black());
    EXPECT_TRUE(empty.image().isNull());
}

TEST_F(GraphicsContextTest, RoundedClipLeavesTheCornersClear) {
    GraphicsContext ctx({40, 40}, false, 1.0);
    ctx.clipToRoundedRect({0, 0, 40, 40}, 10);
    ctx.fillRect({0, 0, 40, 40}, Color::rgb(200, 0, 0));
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(0, 0).alpha, 0);
    EXPECT_EQ(image.colorAt(39, 39).alpha, 0);
    EXPECT_TRUE(near(image.colorAt(20, 0), Color::rgb(200, 0, 0)));
    EXPECT_TRUE(near(image.colorAt(20, 20), Color::rgb(200, 0, 0)));
}

TEST_F(GraphicsContextTest, SaveAndRestoreUndoTheClipAndTheTransform) {
    GraphicsContext ctx({20, 20}, false, 1.0);
    ctx.saveState();
    ctx.clipToRect({0, 0, 5, 5});
    ctx.translate(100, 100);
    ctx.restoreState();
    ctx.fillRect({10, 10, 5, 5}, Color::black());
    EXPECT_TRUE(near(ctx.image().colorAt(12, 12), Color::black()));
}

TEST_F(GraphicsContextTest, ImagesAreDrawnScaledIntoTheRectangle) {
    GraphicsContext source({2, 2}, false, 1.0);
    source.fillRect({0, 0, 1, 2}, Color::rgb(255, 0, 0));
    source.fillRect({1, 0, 1, 2}, Color::rgb(0, 0, 255));
    GraphicsContext ctx({40, 20}, false, 1.0);
    ctx.drawImage(source.image(), {10, 0, 20, 20});
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(5, 10).alpha, 0);
    EXPECT_TRUE(near(image.colorAt(12, 10), Color::rgb(255, 0, 0), 0.1));
    EXPECT_TRUE(near(image.colorAt(27, 10), Color::rgb(0, 0, 255), 0.1));
    EXPECT_EQ(image.colorAt(35, 10).alpha, 0);
}

TEST_F(GraphicsContextTest, TransformsMoveWhatIsDrawn) {
    GraphicsContext ctx({40, 40}, false, 1.0);
    // A quarter turn around the centre takes the top band to the right edge.
    ctx.concat(AffineTransform::translation(-20, -20).concat(AffineTransform::rotation(M_PI / 2))
                   .concat(AffineTransform::translation(20, 20)));
    ctx.fillRect({0, 0, 40, 10}, Color::black());
    Image image = ctx.image();
    EXPECT_TRUE(near(image.colorAt(35, 20), Color::black()));
    EXPECT_EQ(image.colorAt(20, 5).alpha, 0);
}

TEST_F(GraphicsContextTest, ATransparencyLayerFadesOverlapsAsOne) {
    GraphicsContext ctx({10, 10}, false, 1.0);
    ctx.beginTransparencyLayer(0.5);
    ctx.fillRect({0, 0, 10, 10}, Color::black());
    ctx.fillRect({0, 0, 10, 10}, Color::white());
    ctx.endTransparencyLayer();
    EXPECT_TRUE(near(ctx.image().colorAt(5, 5), Color{1, 1, 1, 0.5}));
}

TEST_F(GraphicsContextTest, PathsFillAndStroke) {
    GraphicsContext ctx({30, 30}, false, 1.0);
    ctx.fillPath(BezierPath::oval({0, 0, 30, 30}), Color::rgb(0, 0, 255));
    ctx.strokeInsideRoundedRect({0, 0, 30, 30}, 0, Color::rgb(255, 0, 0), 2);
    Image image = ctx.image();
    EXPECT_TRUE(near(image.colorAt(15, 15), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(near(image.colorAt(0, 0), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(near(image.colorAt(15, 1), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(near(image.colorAt(15, 2), Color::rgb(0, 0, 255)));
}

TEST_F(GraphicsContextTest, AnOpaqueContextHasNoTransparency) {
    GraphicsContext ctx({4, 4}, true, 1.0);
    ctx.fillRect({0, 0, 2, 4}, Color{1, 1, 1, 0.5});
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(3, 0).alpha, 1);
    EXPECT_TRUE(near(image.colorAt(0, 0), Color{0.5, 0.5, 0.5, 1}, 0.01));
}

}  // namespace

// Drawing on cairo: fills at a scale, rounded clips, scaled, stretchable and template pictures,
// transforms and group opacity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Image;

// Each channel is compared on its own, from 0 to 1; the default 0.02 is about five steps of an
// 8-bit value, room for rounding and blending.
bool near(const Color& c, const Color& want, double tolerance = 0.02) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}

class GraphicsContextTest : public testsupport::PlatformTest {};

TEST_F(GraphicsContextTest, PointsArePixelsTimesTheScale) {
    GraphicsContext ctx({10, 5}, false, 2.0);
    ASSERT_TRUE(ctx.isValid());
    // The rectangle starts at 5 points, which is pixel 10. colorAt counts in pixels, so 9 must be
    // untouched and 10 filled.
    ctx.fillRect({5, 0, 5, 5}, Color::rgb(0, 255, 0));
    Image image = ctx.image();
    EXPECT_EQ(image.pixelWidth(), 20);
    EXPECT_EQ(image.pixelHeight(), 10);
    EXPECT_EQ(image.size().width, 10);
    EXPECT_EQ(image.colorAt(9, 5).alpha, 0);
    EXPECT_TRUE(near(image.colorAt(10, 5), Color::rgb(0, 255, 0)));
}

TEST_F(GraphicsContextTest, EmptyOrHugeContextsAreInvalidAndDrawNothing) {
    // One has no width, the other would be 200 000 pixels a side.
    GraphicsContext empty({0, 10}, false, 1.0), huge({100000, 100000}, false, 2.0);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(huge.isValid());
    // Drawing on an invalid context is allowed and does nothing, and its image is the null one, so
    // callers need not check before each call.
    empty.fillRect({0, 0, 1, 1}, Color::black());
    EXPECT_TRUE(empty.image().isNull());
}

TEST_F(GraphicsContextTest, RoundedClipLeavesTheCornersClear) {
    GraphicsContext ctx({40, 40}, false, 1.0);
    // The centre of pixel (0, 0) is about 13.4 from the arc's centre at (10, 10), outside the
    // radius of 10. Pixel (20, 0) is on the straight part of the edge, from x = 10 to 30, and must
    // stay filled.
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
    // One pixel checks both: a clip left in force would cut (12, 12) away, and a translation left
    // in force would move the rectangle to 110.
    ctx.fillRect({10, 10, 5, 5}, Color::black());
    EXPECT_TRUE(near(ctx.image().colorAt(12, 12), Color::black()));
}

TEST_F(GraphicsContextTest, ImagesAreDrawnScaledIntoTheRectangle) {
    // The left column is red and the right blue, so each source pixel becomes a band 10 wide, red
    // from x = 10 and blue from x = 20.
    GraphicsContext source({2, 2}, false, 1.0);
    source.fillRect({0, 0, 1, 2}, Color::rgb(255, 0, 0));
    source.fillRect({1, 0, 1, 2}, Color::rgb(0, 0, 255));
    GraphicsContext ctx({40, 20}, false, 1.0);
    ctx.drawImage(source.image(), {10, 0, 20, 20});
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(5, 10).alpha, 0);
    // Bilinear smoothing mixes the two only between their centres, x = 15 and 25, so the probes at
    // 12 and 27 stay outside that range.
    EXPECT_TRUE(near(image.colorAt(12, 10), Color::rgb(255, 0, 0), 0.1));
    EXPECT_TRUE(near(image.colorAt(27, 10), Color::rgb(0, 0, 255), 0.1));
    EXPECT_EQ(image.colorAt(35, 10).alpha, 0);
}

TEST_F(GraphicsContextTest, TransformsMoveWhatIsDrawn) {
    GraphicsContext ctx({40, 40}, false, 1.0);
    // A quarter turn around the centre takes the top band to the right edge.
    ctx.concat(AffineTransform::translation(-20, -20).concat(AffineTransform::rotation(M_PI / 2))
                   .concat(AffineTransform::translation(20, 20)));
    // The transforms apply in the order written. The point (20, 5) in the band moves to (0, -15),
    // turns to (15, 0) and moves back to (35, 20), where the first probe looks.
    ctx.fillRect({0, 0, 40, 10}, Color::black());
    Image image = ctx.image();
    EXPECT_TRUE(near(image.colorAt(35, 20), Color::black()));
    EXPECT_EQ(image.colorAt(20, 5).alpha, 0);
}

TEST_F(GraphicsContextTest, ATransparencyLayerFadesOverlapsAsOne) {
    GraphicsContext ctx({10, 10}, false, 1.0);
    // The layer gathers both fills at full strength and is faded once, leaving pure white at half
    // alpha. Fading each fill by itself would let the black through: a light grey with alpha 0.75.
    ctx.beginTransparencyLayer(0.5);
    ctx.fillRect({0, 0, 10, 10}, Color::black());
    ctx.fillRect({0, 0, 10, 10}, Color::white());
    // The layer reaches the context only when it is ended, so the image is read after this.
    ctx.endTransparencyLayer();
    EXPECT_TRUE(near(ctx.image().colorAt(5, 5), Color{1, 1, 1, 0.5}));
}

TEST_F(GraphicsContextTest, PathsFillAndStroke) {
    GraphicsContext ctx({30, 30}, false, 1.0);
    ctx.fillPath(BezierPath::oval({0, 0, 30, 30}), Color::rgb(0, 0, 255));
    // The stroke lies wholly inside the rectangle: 2 points wide, it covers rows 0 and 1, and row
    // 2 is the oval's blue again. The corner is outside the oval, so red there can come only from
    // the stroke.
    ctx.strokeInsideRoundedRect({0, 0, 30, 30}, 0, Color::rgb(255, 0, 0), 2);
    Image image = ctx.image();
    EXPECT_TRUE(near(image.colorAt(15, 15), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(near(image.colorAt(0, 0), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(near(image.colorAt(15, 1), Color::rgb(255, 0, 0)));
    EXPECT_TRUE(near(image.colorAt(15, 2), Color::rgb(0, 0, 255)));
}

TEST_F(GraphicsContextTest, AnOpaqueContextHasNoTransparency) {
    GraphicsContext ctx({4, 4}, true, 1.0);
    // An opaque context starts out black: half-transparent white over it gives mid grey with alpha
    // 1, and the part never drawn on has alpha 1 too.
    ctx.fillRect({0, 0, 2, 4}, Color{1, 1, 1, 0.5});
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(3, 0).alpha, 1);
    EXPECT_TRUE(near(image.colorAt(0, 0), Color{0.5, 0.5, 0.5, 1}, 0.01));
}

// Three bands of `cap`, `middle` and `cap` points across, red, green and blue, at `scale`.
Image threeBands(double cap, double middle, double scale) {
    // With caps of 8 and a middle of 4 the picture is 20 points wide, whatever the scale; at scale
    // 2 that is 40 pixels.
    GraphicsContext ctx({2 * cap + middle, 4}, false, scale);
    ctx.fillRect({0, 0, cap, 4}, Color::rgb(255, 0, 0));
    ctx.fillRect({cap, 0, middle, 4}, Color::rgb(0, 255, 0));
    ctx.fillRect({cap + middle, 0, cap, 4}, Color::rgb(0, 0, 255));
    return ctx.image();
}

TEST_F(GraphicsContextTest, StretchablePicturesKeepTheirCapsAndStretchTheMiddle) {
    const Color red = Color::rgb(255, 0, 0), green = Color::rgb(0, 255, 0), blue = Color::rgb(0, 0, 255);
    // `x` is in points of the context drawn into, not of the source picture.
    struct Probe {
        double x;
        Color want;
    };
    struct Case {
        const char* what;
        double scale;      // of the picture
        double width;      // of the rectangle it is drawn into, in points
        std::vector<Probe> probes;
    } cases[] = {
        // Scaled as a whole, x = 10 of 100 would still be red; with 8-point caps it is the middle.
        {"wide, @1x", 1, 100, {{4, red}, {7.5, red}, {8.5, green}, {10, green}, {50, green}, {91.5, green}, {92.5, blue}, {96, blue}}},
        {"wide, @2x caps count in points", 2, 100, {{7.5, red}, {8.5, green}, {91.5, green}, {92.5, blue}}},
        {"as wide as its caps: no middle", 1, 16, {{7.5, red}, {8.5, blue}}},
        {"narrower than its caps: they shrink together", 1, 8, {{1, red}, {3.5, red}, {4.5, blue}, {7, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the left and right insets are set. Drawn 100 wide, red takes 0 to 8, green 8 to 92
        // and blue 92 to 100; scaled as a whole, red would reach x = 40.
        Image tile = threeBands(8, 4, c.scale).resizableWithCapInsets({0, 8, 0, 8});
        // Two pixels to the point let the probes sit half a point either side of a boundary: 7.5
        // reads pixel 15 and 8.5 reads pixel 17, around the edge at 16. At width 8 the two caps
        // shrink to 4 points each, so the edge moves to pixel 8.
        GraphicsContext ctx({c.width, 10}, false, 2.0);
        ctx.drawImage(tile, {0, 0, c.width, 10});
        Image drawn = ctx.image();
        for (const Probe& p : c.probes) {
            const int px = static_cast<int>(p.x * 2);
            EXPECT_TRUE(near(drawn.colorAt(px, 10), p.want, 0.05)) << "at x = " << p.x;
        }
    }
}

TEST_F(GraphicsContextTest, TemplatePicturesTakeTheTintThroughTheirAlpha) {
    GraphicsContext source({4, 4}, false, 1.0);
    source.fillRect({0, 0, 2, 4}, Color::rgb(255, 0, 0));
    // The half-transparent right side shows whether the picture's alpha scales the tint or is
    // lost.
    source.fillRect({2, 0, 2, 4}, Color::rgb(255, 0, 0, 0.5));
    const Image glyph = source.image();
    const Color tint = Color::rgb(161, 199, 24);
    // A clear tint stands for no tint at all. A template given a real one loses its own colours
    // and keeps only its alpha.
    struct Case {
        const char* what;
        Image image;
        Color tint;
        Color left, right;
    } cases[] = {
        {"template with a tint", glyph.withRenderingMode(Image::RenderingMode::AlwaysTemplate), tint, tint,
         tint.withAlpha(0.5)},
        {"template without a tint is drawn as it is", glyph.withRenderingMode(Image::RenderingMode::AlwaysTemplate),
         Color::clear(), Color::rgb(255, 0, 0), Color::rgb(255, 0, 0, 0.5)},
        {"an ordinary picture ignores the tint", glyph, tint, Color::rgb(255, 0, 0), Color::rgb(255, 0, 0, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicsContext ctx({8, 4}, false, 1.0);
        // The picture covers only the left half of the context, so pixel 6 shows whether the tint
        // spills beyond it.
        ctx.drawImage(c.image, {0, 0, 4, 4}, c.tint);
        Image drawn = ctx.image();
        EXPECT_TRUE(near(drawn.colorAt(1, 2), c.left));
        EXPECT_TRUE(near(drawn.colorAt(3, 2), c.right));
        EXPECT_EQ(drawn.colorAt(6, 2).alpha, 0);
    }
}

TEST_F(GraphicsContextTest, AStretchableTemplateIsTintedInEveryPart) {
    // The rendering mode is set after the caps and must not drop them.
    Image tile = threeBands(8, 4, 1).resizableWithCapInsets({0, 8, 0, 8}).withRenderingMode(
        Image::RenderingMode::AlwaysTemplate);
    GraphicsContext ctx({60, 4}, false, 1.0);
    ctx.drawImage(tile, {0, 0, 60, 4}, Color::rgb(0, 0, 0));
    // The three probes fall in the left cap (0 to 8), the middle (8 to 52) and the right cap (52
    // to 60). Black is none of the bands' own colours, so a part drawn untinted would show.
    for (int x : {2, 30, 57}) EXPECT_TRUE(near(ctx.image().colorAt(x, 2), Color::black())) << x;
}

}  // namespace

namespace {

TEST_F(GraphicsContextTest, RoundCapsPaintADotForAZeroLengthLineAndButtCapsNothing) {
    // Moving to a point and drawing a line to the same point is what a tap without movement leaves
    // behind.
    BezierPath tap;
    tap.moveTo({10, 10});
    tap.lineTo({10, 10});
    for (auto [cap, painted] : {std::pair{GraphicsContext::LineCap::Round, true}, {GraphicsContext::LineCap::Butt, false}}) {
        GraphicsContext ctx({20, 20}, false, 1.0);
        ctx.setLineCap(cap);
        // At width 8 the round dot reaches 4 points from (10, 10), so it ends at 14 and pixel 15
        // stays clear with either cap.
        ctx.strokePath(tap, Color::rgb(255, 0, 0), 8);
        Image image = ctx.image();
        EXPECT_EQ(near(image.colorAt(10, 10), Color::rgb(255, 0, 0)), painted);
        EXPECT_EQ(image.colorAt(10, 15).alpha, 0) << "the dot is as wide as the line";
    }
}

TEST_F(GraphicsContextTest, RoundJoinsRoundTheOuterCorner) {
    BezierPath corner;
    corner.moveTo({4, 30});
    corner.lineTo({30, 30});
    corner.lineTo({30, 4});
    // `miter` keeps the join a new context starts with; only `round` changes it.
    GraphicsContext miter({40, 40}, false, 1.0), round({40, 40}, false, 1.0);
    round.setLineJoin(GraphicsContext::LineJoin::Round);
    // Half the width is 5, so the mitred tip reaches (35, 35). The centre of pixel (34, 34) is
    // about 6.4 from the bend at (30, 30), beyond the 5 that a round join covers.
    miter.strokePath(corner, Color::black(), 10);
    round.strokePath(corner, Color::black(), 10);
    // The outer corner's tip at (34.5, 34.5) belongs to the mitred corner only.
    EXPECT_GT(miter.image().colorAt(34, 34).alpha, 0.9);
    EXPECT_LT(round.image().colorAt(34, 34).alpha, 0.5);
}

TEST_F(GraphicsContextTest, ClearBlendStrokesMakePixelsTransparentWhateverTheColour) {
    GraphicsContext ctx({20, 20}, false, 2.0);
    ctx.fillRect({0, 0, 20, 20}, Color::rgb(0, 0, 255));
    ctx.saveState();
    // The blend mode is part of the saved state, so the restore below brings back Normal without
    // setting it.
    ctx.setBlendMode(GraphicsContext::BlendMode::Clear);
    EXPECT_EQ(ctx.blendMode(), GraphicsContext::BlendMode::Clear);
    BezierPath line;
    line.moveTo({0, 10});
    line.lineTo({20, 10});
    // A clear colour would change nothing in Normal mode, so a hole here can come only from the
    // Clear mode. At scale 2 the stroke covers rows 16 to 23; row 30 must stay blue.
    ctx.strokePath(line, Color::clear(), 4);
    ctx.restoreState();
    EXPECT_EQ(ctx.blendMode(), GraphicsContext::BlendMode::Normal);
    // Painting again shows that the restore changed the drawing itself, not just the value that
    // blendMode() reports.
    ctx.fillRect({0, 0, 2, 2}, Color::rgb(255, 0, 0));
    Image image = ctx.image();
    EXPECT_EQ(image.colorAt(20, 20).alpha, 0);
    EXPECT_TRUE(near(image.colorAt(20, 30), Color::rgb(0, 0, 255)));
    EXPECT_TRUE(near(image.colorAt(1, 1), Color::rgb(255, 0, 0))) << "normal drawing again after the restore";
}

}  // namespace

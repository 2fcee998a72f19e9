// Colour filters by name: the identities, known answers of each kernel, pixellated blocks, alpha
// from luminance, full-size output at scale 1, and pictures of extreme shapes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageFilter.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageFilter;

// Draws small pictures, runs them through a filter chosen by name, and compares the pixels with an
// untouched input, with hand-worked colours or with a second run. Most tests go through gradient
// for the picture, filtered for one run with at most one input set, and largestDifference for a
// comparison of whole pictures. Colours are compared in 8-bit levels where rounding matters,
// usually with one level of tolerance. One test leaves the filter object aside and calls the pixel
// kernels on raw cairo surface data.
class ImageFilterTest : public testsupport::PlatformTest {};

// A picture whose every pixel differs: red across, green down, blue from both, a translucent column.
Image gradient(int w, int h, double scale = 1.0) {
    // The context is sized in points, so w / scale points at that scale give w by h pixels.
    GraphicsContext ctx({w / scale, h / scale}, false, scale);
    cairo_t* cr = ctx.cairo();
    // Dropping the context's own transform makes one unit one device pixel, so the cells below
    // land on exact pixels at scale 2 as well.
    cairo_identity_matrix(cr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The factors wrap at 256, so neighbours differ by large steps: red runs 0, 37, 74 up
            // to 222 at x = 6, then 3 at x = 7.
            cairo_set_source_rgba(cr, (x * 37 % 256) / 255.0, (y * 53 % 256) / 255.0, ((x + y) * 11 % 256) / 255.0,
                                  x == 1 ? 0.5 : 1.0);
            cairo_rectangle(cr, x, y, 1, 1);
            cairo_fill(cr);
        }
    return ctx.image();
}

// Runs one filter once. Without a key no input is set, so the filter works with its defaults; note
// that setValue takes the value before the key.
Image filtered(const Image& input, const std::string& name, const char* key = nullptr, double value = 0) {
    ImageFilter filter(name);
    filter.setInputImage(input);
    if (key) filter.setValue(value, key);
    return filter.outputImage();
}

// Rounds to the nearest level rather than cutting off, so that 0.9999 counts as 255 and not 254.
int levels(double v) { return static_cast<int>(std::lround(v * 255)); }

// Largest difference, in levels of 255, between two pictures' pixels (premultiplied, as stored).
int largestDifference(const Image& a, const Image& b) {
    // The loops follow the size of a and read b at the same places, so callers must know that b is
    // at least as large; several tests assert the size first for this reason.
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Color p = a.colorAt(x, y), q = b.colorAt(x, y);
            // The channels are multiplied by alpha because a one-level rounding in a stored pixel
            // of alpha 0.5 grows to about two levels once alpha is divided out. The first entry
            // names the pair type, which the braced ones after it take on.
            for (auto [u, v] : {std::pair{p.red * p.alpha, q.red * q.alpha}, {p.green * p.alpha, q.green * q.alpha},
                                {p.blue * p.alpha, q.blue * q.alpha}, {p.alpha, q.alpha}})
                worst = std::max(worst, std::abs(levels(u) - levels(v)));
        }
    return worst;
}

TEST_F(ImageFilterTest, IdentitySettingsLeaveEveryPixelWithinOneLevel) {
    struct Case {
        const char* name;
        const char* key;
        double value;
    };
    // Each filter is given the value at which it should do nothing, which is 0 for some and 1 for
    // others. An unknown name must also hand the picture through instead of failing.
    const Case cases[] = {
        {"None", nullptr, 0},
        {"CINoSuchFilter", nullptr, 0},
        {"CISepiaTone", "inputIntensity", 0},
        {"CIColorMonochrome", "inputIntensity", 0},
        {"CIGammaAdjust", "inputPower", 1},
        {"CIVibrance", "inputAmount", 0},
        {"CIColorControls", "inputSaturation", 1},
        {"CIPixellate", "inputScale", 1},
        {"CISharpenLuminance", "inputSharpness", 0},
    };
    const Image input = gradient(23, 17);
    for (const Case& c : cases) {
        const Image out = filtered(input, c.name, c.key, c.value);
        // A wrong size must stop the test here, since the comparison below reads the input at the
        // output's coordinates.
        ASSERT_EQ(out.pixelWidth(), 23) << c.name;
        ASSERT_EQ(out.pixelHeight(), 17) << c.name;
        EXPECT_LE(largestDifference(out, input), 1) << c.name;
    }
}

TEST_F(ImageFilterTest, KnownAnswersClampEachChannel) {
    struct Case {
        const char* name;
        const char* key;
        double value;
        Color in, want;
    };
    // The saturation case can be worked by hand: the luminance of (0.8, 0.2, 0.2) is 0.2 + 0.6 *
    // 0.2125 = 0.3275. Doubling the distance from it gives 0.3275 + 2 * 0.4725 = 1.2725 for red,
    // clamped to 1, and 0.3275 - 2 * 0.1275 = 0.0725 for the others.
    const Case cases[] = {
        // White through full sepia: red and green overflow and are clamped.
        {"CISepiaTone", "inputIntensity", 1, Color::white(), Color{1, 1, 0.937, 1}},
        {"CIGammaAdjust", "inputPower", 2, Color{0.5, 0.5, 0.5, 1}, Color{0.25, 0.25, 0.25, 1}},
        // White in the tint, brightened by the tint's own luminance: red overflows.
        {"CIColorMonochrome", "inputIntensity", 1, Color::white(), Color{1, 0.955, 0.637, 1}},
        // A grey has nothing to make more vivid.
        {"CIVibrance", "inputAmount", 1, Color{0.4, 0.4, 0.4, 1}, Color{0.4, 0.4, 0.4, 1}},
        {"CIColorControls", "inputSaturation", 2, Color{0.8, 0.2, 0.2, 1}, Color{1, 0.0725, 0.0725, 1}},
    };
    for (const Case& c : cases) {
        const Color got = filtered(Image::filled(c.in, {2, 2}), c.name, c.key, c.value).colorAt(1, 1);
        EXPECT_NEAR(got.red, c.want.red, 0.01) << c.name;
        EXPECT_NEAR(got.green, c.want.green, 0.01) << c.name;
        EXPECT_NEAR(got.blue, c.want.blue, 0.01) << c.name;
        EXPECT_NEAR(got.alpha, c.want.alpha, 0.01) << c.name;
    }
}

TEST_F(ImageFilterTest, VibranceLiftsMutedColoursMoreAndNeverTurnsAColourWhite) {
    struct Case {
        const char* name;
        double amount;
        int in[3], want[3];
    };
    // Luma-weighted mixes: a muted colour gains more of its saturation than a vivid one; negative
    // amounts move both towards their grey alike.
    const Case cases[] = {
        {"muted +0.5", 0.5, {128, 115, 115}, {133, 114, 114}},
        {"vivid +0.5", 0.5, {204, 51, 51}, {228, 44, 44}},
        {"muted -0.5", -0.5, {128, 115, 115}, {123, 116, 116}},
        {"vivid -0.5", -0.5, {204, 51, 51}, {144, 67, 67}},
        {"pure red -0.5", -0.5, {255, 0, 0}, {155, 27, 27}},
        {"pure red +1", 1, {255, 0, 0}, {255, 0, 0}},
        {"grey +1", 1, {102, 102, 102}, {102, 102, 102}},
    };
    for (const Case& c : cases) {
        const Color in = Color::rgb(c.in[0], c.in[1], c.in[2]);
        const Color got = filtered(Image::filled(in, {2, 2}), "CIVibrance", "inputAmount", c.amount).colorAt(1, 1);
        EXPECT_NEAR(levels(got.red), c.want[0], 1) << c.name;
        EXPECT_NEAR(levels(got.green), c.want[1], 1) << c.name;
        EXPECT_NEAR(levels(got.blue), c.want[2], 1) << c.name;
    }
}

TEST_F(ImageFilterTest, SaturationZeroGivesGrey) {
    const Image out = filtered(gradient(12, 9), "CIColorControls", "inputSaturation", 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            // The translucent column is checked too: equal stored channels stay equal when alpha
            // is divided out.
            const Color c = out.colorAt(x, y);
            EXPECT_LE(std::abs(levels(c.red) - levels(c.green)), 1) << x << "," << y;
            EXPECT_LE(std::abs(levels(c.green) - levels(c.blue)), 1) << x << "," << y;
        }
}

TEST_F(ImageFilterTest, PixellateFiveGivesUniformFiveByFiveBlocks) {
    // Both sides are multiples of 5, so no block is cut off at the border and each has its middle
    // pixel inside the picture.
    const Image input = gradient(20, 15);
    const Image out = filtered(input, "CIPixellate", "inputScale", 5);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            // Integer division finds the block's first pixel: x = 13 gives 13 / 5 * 5 = 10, and
            // the block's middle is then column 12.
            const int bx = x / 5 * 5, by = y / 5 * 5;
            EXPECT_EQ(out.colorAt(x, y), out.colorAt(bx, by)) << x << "," << y;
            // Each block shows the pixel in its middle.
            EXPECT_EQ(out.colorAt(x, y), input.colorAt(bx + 2, by + 2)) << x << "," << y;
        }
    // Neighbouring blocks must differ, or a picture of one single colour could pass for blocks.
    EXPECT_NE(out.colorAt(0, 0), out.colorAt(5, 0));
    EXPECT_NE(out.colorAt(0, 0), out.colorAt(0, 5));
}

TEST_F(ImageFilterTest, PixellateScalesBelowOneActAsOne) {
    const Image input = gradient(6, 6);
    // Zero, a negative and a fraction stand for the sizes that cannot form a block; each must
    // leave the picture as scale 1 does.
    for (double scale : {0.0, -3.0, 0.25})
        EXPECT_LE(largestDifference(filtered(input, "CIPixellate", "inputScale", scale), input), 1) << scale;
}

TEST_F(ImageFilterTest, MaskToAlphaGivesWhiteWithAlphaEqualToLuminance) {
    const Image input = gradient(10, 8);
    const Image out = filtered(input, "CIMaskToAlpha");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x == 1) continue;  // the translucent column
            const Color in = input.colorAt(x, y), got = out.colorAt(x, y);
            const double luminance = 0.2125 * in.red + 0.7154 * in.green + 0.0721 * in.blue;
            EXPECT_LE(std::abs(levels(got.alpha) - levels(luminance)), 1) << x << "," << y;
            // Colour is stored multiplied by alpha in 8 bits, so at low alpha one level of
            // rounding moves it far. Above 0.1 alpha is at least 26 levels, and 25 / 26 is still
            // 0.96.
            if (got.alpha > 0.1) EXPECT_GT(got.red, 0.95);
        }
}

TEST_F(ImageFilterTest, SharpeningRaisesTheContrastOfAnEdge) {
    // The edge lies between columns 3 and 4, and row 2 is clear of the top and bottom borders.
    GraphicsContext ctx({8, 4}, true, 1.0);
    ctx.fillRect({0, 0, 4, 4}, Color{0.3, 0.3, 0.3, 1});
    ctx.fillRect({4, 0, 4, 4}, Color{0.7, 0.7, 0.7, 1});
    const Image out = filtered(ctx.image(), "CISharpenLuminance", "inputSharpness", 1);
    // The dark side must get darker than 0.3 and the light side lighter than 0.7, each by more
    // than rounding could explain.
    EXPECT_LT(out.colorAt(3, 2).red, 0.29);
    EXPECT_GT(out.colorAt(4, 2).red, 0.71);
    EXPECT_NEAR(out.colorAt(0, 2).red, 0.3, 0.01) << "flat areas stay as they are";
}

TEST_F(ImageFilterTest, OutputIsTheFullPixelSizeAtScaleOne) {
    // 20 by 10 pixels at scale 2 measure 10 by 5 points. The output keeps the pixels but has scale
    // 1, so its size in points doubles.
    const Image input = gradient(20, 10, 2.0);
    ASSERT_EQ(input.size().width, 10);
    const Image out = filtered(input, "CISepiaTone", "inputIntensity", 0.4);
    EXPECT_EQ(out.scale(), 1.0);
    EXPECT_EQ(out.pixelWidth(), 20);
    EXPECT_EQ(out.size().width, 20);
    EXPECT_EQ(out.size().height, 10);
}

TEST_F(ImageFilterTest, ExtremeShapesFilterWithoutError) {
    // The single pixel has no neighbours for a filter that looks around itself, and the long strip
    // has very uneven sides. No input is set, so every known filter runs with its defaults.
    for (auto [w, h] : {std::pair{1, 1}, {4000, 10}}) {
        const Image input = Image::filled(Color::rgb(200, 100, 50), {double(w), double(h)});
        for (const auto& name : ImageFilter::knownNames()) {
            ImageFilter filter(name);
            filter.setInputImage(input);
            const Image out = filter.outputImage();
            EXPECT_EQ(out.pixelWidth(), w) << name;
            EXPECT_EQ(out.pixelHeight(), h) << name;
        }
    }
}

TEST_F(ImageFilterTest, KernelsInPlaceMatchKernelsIntoAnotherPicture) {
    const Image input = gradient(17, 13);
    cairo_surface_t* source = input.cairoSurface();
    // cairo may hold back drawing, so a surface is flushed before its bytes are read or written
    // directly.
    cairo_surface_flush(source);
    const int stride = cairo_image_surface_get_stride(source);
    for (const auto& name : ImageFilter::knownNames()) {
        // A fresh pair for each name keeps one kernel's result from feeding the next; input itself
        // is only read and serves as the reference throughout.
        const Image inPlace = input.copy(), into = Image::blank({17, 13});
        cairo_surface_t* a = inPlace.cairoSurface();
        cairo_surface_t* b = into.cairoSurface();
        cairo_surface_flush(a);
        cairo_surface_flush(b);
        // The copy is walked with the source's stride, which relies on both having rows of equal
        // length; the blank picture below is given its own.
        platform::applyColorKernel(name, 3, cairo_image_surface_get_data(a), 17, 13, stride);
        platform::applyColorKernel(name, 3, cairo_image_surface_get_data(source), stride, cairo_image_surface_get_data(b),
                                   cairo_image_surface_get_stride(b), 17, 13);
        // After writing to the bytes directly, cairo must be told, or it may go on using what it
        // knew of the old contents.
        cairo_surface_mark_dirty(a);
        cairo_surface_mark_dirty(b);
        EXPECT_EQ(largestDifference(inPlace, into), 0) << name;
        // Without this, two kernels that both did nothing would agree and pass. The value 3 is
        // neither 0 nor 1, the settings that leave a picture alone.
        EXPECT_GT(largestDifference(inPlace, input), 1) << name << " changes the picture at 3";
    }
}

TEST_F(ImageFilterTest, HugeInputValuesGiveTheEndResults) {
    const Image input = gradient(20, 14);
    // A block far wider than the picture: every pixel takes the corner pixel's colour (the
    // blocks meet at (150, 150), beyond the picture).
    for (double scale : {1e10, 1e300, std::numeric_limits<double>::max()}) {
        const Image out = filtered(input, "CIPixellate", "inputScale", scale);
        ASSERT_EQ(out.pixelWidth(), 20) << scale;
        EXPECT_EQ(largestDifference(out, filtered(input, "CIPixellate", "inputScale", 1e6)), 0) << scale;
        EXPECT_EQ(out.colorAt(19, 13), input.colorAt(0, 0)) << scale;
    }
    // Vibrance beyond its range acts as its ends.
    for (double amount : {1e308, -1e308}) {
        const Image out = filtered(input, "CIVibrance", "inputAmount", amount);
        const Image end = filtered(input, "CIVibrance", "inputAmount", amount > 0 ? 1 : -1);
        EXPECT_EQ(largestDifference(out, end), 0) << amount;
    }
}

TEST_F(ImageFilterTest, InputsKeepTheirDefaultsAndIgnoreUnknownKeys) {
    ImageFilter filter("CIPixellate");
    EXPECT_EQ(filter.valueForKey("inputScale"), 8);
    // This filter has no such input: the value is dropped, and reading the key back gives 0 rather
    // than 3.
    filter.setValue(3, "inputRadius");
    // A NaN is ignored as well, so the default of 8 survives.
    filter.setValue(NAN, "inputScale");
    EXPECT_EQ(filter.valueForKey("inputScale"), 8);
    EXPECT_EQ(filter.valueForKey("inputRadius"), 0);
    EXPECT_TRUE(ImageFilter("CINoSuchFilter").outputImage().isNull()) << "no input, no output";
}

}  // namespace

// Text measured and drawn with the CJK face through Pango.
#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Color;
using platform::Font;
using platform::GraphicsContext;
using platform::PangoText;
using platform::Size;
using platform::TextStyle;

// Checks sizes and ink against arithmetic on this message: at size 20 its ten characters take 200
// points, so a box 100 wide gives two lines and one 40 wide gives at least five. The tests compare
// heights with that of a single unbounded line, since the face decides the real line height.
const std::string kMessage = "网络错误，请稍后再试";  // ten wide characters

class PangoTextTest : public testsupport::PlatformTest {
protected:
    // A skip here keeps the test body from running. Without the CJK face another font could
    // answer, and the one-em widths below would mean nothing.
    void SetUp() override {
        PlatformTest::SetUp();
        if (!PangoText::fontAvailable()) GTEST_SKIP() << "the CJK face is not installed";
    }
    // A zero in `box` leaves that side unbounded, and zero `lines` sets no limit on their number.
    static Size measure(const std::string& text, double size, Size box, double lineSpacing = 0, int lines = 0) {
        TextStyle style;
        style.lineSpacing = lineSpacing;
        style.numberOfLines = lines;
        return PangoText::measure(text, Font::systemFontOfSize(size), box, style);
    }
};

TEST_F(PangoTextTest, WideCharactersAreOneEmWide) {
    Size s = measure("网络错误", 20, {0, 0});
    // Four characters of 20 points each. The upper height bound also rules out a second line,
    // which would bring it to 40 or more.
    EXPECT_NEAR(s.width, 80, 1);
    EXPECT_GT(s.height, 20);
    EXPECT_LT(s.height, 32);
}

TEST_F(PangoTextTest, TextWrapsWithinTheWidthWithLineSpacingBetweenLines) {
    Size one = measure(kMessage, 20, {0, 0});
    Size wrapped = measure(kMessage, 20, {100, 0});
    Size spaced = measure(kMessage, 20, {100, 0}, 5);
    EXPECT_LE(wrapped.width, 100);
    EXPECT_NEAR(wrapped.height, 2 * one.height, 0.5);
    EXPECT_NEAR(spaced.height, wrapped.height + 5, 0.5);  // one gap between two lines, none after
}

TEST_F(PangoTextTest, LinesAreLimitedByCountAndByTheBoxHeight) {
    Size one = measure(kMessage, 20, {0, 0});
    EXPECT_NEAR(measure(kMessage, 20, {40, 0}, 0, 2).height, 2 * one.height, 0.5);
    // Room for three and a half lines shows three: a line that fits only in part is dropped whole.
    EXPECT_NEAR(measure(kMessage, 20, {40, one.height * 3.5}).height, 3 * one.height, 0.5);
    // A box lower than one line still shows the first line.
    EXPECT_NEAR(measure(kMessage, 20, {40, 5}).height, one.height, 0.5);
}

TEST_F(PangoTextTest, EmptyAndDamagedTextAreHarmless) {
    EXPECT_EQ(measure("", 14, {100, 0}).width, 0);
    // The last two bytes are never valid in UTF-8, yet the letters before them must still be
    // measured.
    Size s = measure(std::string("ab\xff\xfe", 4), 14, {100, 0});
    EXPECT_GT(s.width, 0);
}

TEST_F(PangoTextTest, BoldIsNotNarrowerThanRegular) {
    Size regular = PangoText::measure("Pellivar", Font::systemFontOfSize(16), {0, 0}, {});
    Size bold = PangoText::measure("Pellivar", Font::boldSystemFontOfSize(16), {0, 0}, {});
    EXPECT_GE(bold.width, regular.width);
}

TEST_F(PangoTextTest, DrawnTextStaysInsideItsBox) {
    GraphicsContext ctx({120, 60}, false, 2.0);
    Size drawn = ctx.drawText(kMessage, Font::systemFontOfSize(18), Color::black(), {10, 10, 100, 40});
    auto image = ctx.image();
    int inside = 0, outside = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            bool ink = image.colorAt(x, y).alpha > 0.5;
            // The box in pixels at scale 2: x from 10 to 110 points becomes 20 to 220, y from 10
            // to 50 becomes 20 to 100. The context is not opaque, so alpha alone tells ink from
            // background.
            bool in = x >= 20 && x < 220 && y >= 20 && y < 100;
            (in ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LE(drawn.width, 100);
}

TEST_F(PangoTextTest, TheMeasurerAnswersForTheSharedSeam) {
    platform::PangoTextMeasurer measurer;
    platform::TextMeasurer::Options options;
    options.lineSpacing = 5;
    Size s = measurer.measure(kMessage, Font::systemFontOfSize(20), {100, 0}, options);
    // The text wraps into two lines here, so an adapter that dropped the line spacing would be 5
    // points short.
    EXPECT_NEAR(s.height, measure(kMessage, 20, {100, 0}, 5).height, 0.01);
}

}  // namespace

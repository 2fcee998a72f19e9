// Text measurement for community cells, with the fixed-advance measurer and with the real face.
#include <gtest/gtest.h>

#include "core/util/Tool.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AttributedString.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Font;

const std::string kMessage = "网络错误，请稍后再试";  // ten wide characters

class ToolMeasureTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // This comes after the base SetUp so that no measurer installed there stays in force; the
        // exact numbers below hold only for the fixed advances.
        platform::TextMeasurer::setShared(nullptr);  // fixed advances: wide characters one em
    }
    void TearDown() override {
        // The last case installs the Pango measurer, which is shared by the whole process, so it
        // is taken out again before the next test.
        platform::TextMeasurer::setShared(nullptr);
        PlatformTest::TearDown();
    }
};

TEST_F(ToolMeasureTest, StyledTextIsGreyWithFivePointsOfLineSpacing) {
    auto styled = Tool::attributedStringWithContent("评论内容", Font::systemFontOfSize(14));
    EXPECT_EQ(styled.string(), "评论内容");
    // The first and last positions are both checked, so a style that covers just the start of the
    // text is noticed.
    for (std::size_t at : {std::size_t(0), styled.length() - 1}) {
        auto a = styled.attributesAt(at);
        // The attributes are dereferenced below, so the test must stop here if one is missing.
        ASSERT_TRUE(a.font && a.foregroundColor && a.paragraphStyle);
        EXPECT_EQ(*a.font, Font::systemFontOfSize(14));
        EXPECT_EQ(*a.foregroundColor, platform::Color::rgb(110, 110, 110));
        EXPECT_EQ(a.paragraphStyle->lineSpacing, 5);
    }
}

TEST_F(ToolMeasureTest, HeightAndWidthFollowTheWidthAndTheLineSpacing) {
    // At 16 points a width of 100 holds six characters (96) and a width of 50 holds three (48).
    // Heights are rounded up to whole points: 19.2 to 20, 43.4 to 44 and 91.8 to 92. Spacing
    // counts between lines only, so one line gets none and empty text measures 0.
    struct Case {
        std::string text;
        double width;
        double height, measuredWidth;
    } cases[] = {
        {"网络", 100, 20, 32},          // one line of 19.2
        {kMessage, 100, 44, 96},        // two lines of six and four: 2 × 19.2 + 5
        {kMessage, 50, 92, 48},         // four lines of three or one: 4 × 19.2 + 3 × 5
        {"", 100, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool::getStringHeightWithStr(c.text, Font::systemFontOfSize(16), c.width), c.height) << c.text;
        EXPECT_EQ(Tool::getStringWidthWithStr(c.text, Font::systemFontOfSize(16), c.width), c.measuredWidth) << c.text;
    }
}

TEST_F(ToolMeasureTest, PlainSizeHasNoLineSpacing) {
    auto size = Tool::getStringSizeWithString(kMessage, Font::systemFontOfSize(16), 100);
    EXPECT_EQ(size.width, 96);
    // 38.4 is rounded up to 39; the styled height of the same text at this width is 44, because of
    // the spacing.
    EXPECT_EQ(size.height, 39);  // 2 × 19.2
}

TEST_F(ToolMeasureTest, WithTheRealFaceSpacingAddsFivePointsPerLineGapAndFractionsStay) {
    if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "the CJK face is not installed";
    platform::PangoTextMeasurer::install();
    Font font = Font::systemFontOfSize(15);
    auto plain = Tool::getStringSizeWithString(kMessage, font, 100);
    double styled = Tool::getStringHeightWithStr(kMessage, font, 100);
    auto oneLine = Tool::getStringSizeWithString("网络", font, 100);
    // Dividing the height by that of one line gives the line count; rounding absorbs small
    // fractions in the font's metrics.
    int lines = static_cast<int>(std::lround(plain.height / oneLine.height));
    EXPECT_EQ(lines, 2);
    // Two lines have one gap, so the styled height is 5 points more. The narrow tolerance would
    // catch heights rounded to whole points, as the fixed advances give.
    EXPECT_NEAR(styled, plain.height + 5 * (lines - 1), 0.01);
    EXPECT_LE(Tool::getStringWidthWithStr(kMessage, font, 100), 100);
}

}  // namespace

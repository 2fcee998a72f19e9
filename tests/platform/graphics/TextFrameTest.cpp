// Text frames: lines, their UTF-16 ranges and the caret index at a point, with the fixed advances
// that tests use and with the real font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextFrame.h"
#include "platform/graphics/TextMeasurer.h"
#include "tests/support/TestEnvironment.h"

namespace text_frame_test {
using platform::Color;
using platform::Font;
using platform::TextFrame;
using platform::TextStyle;

// Size 10: a wide character 10 wide, any other 5; lines 12 high (ascent 10, descent 2).
const Font kFont = Font::systemFontOfSize(10);

// Lays out short texts and compares the lines, their ranges and the caret indices with numbers
// worked out by hand. The fixed-advance tests go through the shared measurer and can demand exact
// values; the Pango tests use the real face, allow small tolerances and are skipped when it is
// missing. Both use this spacing of 5 unless a test passes its own style, which puts fixed-advance
// baselines 12 + 5 = 17 apart.
TextStyle spacedStyle() {
    TextStyle style;
    style.lineSpacing = 5;
    return style;
}

// Clearing the shared measurer first brings back the fixed advances, whatever an earlier test
// installed. The exact numbers in these tests depend on it.
TextFrame fixedFrame(const std::string& text, double width) {
    platform::TextMeasurer::setShared(nullptr);
    return platform::TextMeasurer::shared().layoutFrame(text, kFont, width, spacedStyle());
}

// `ranges` and `widths` run in step, one entry for each expected line. Locations and lengths count
// UTF-16 units, not bytes or characters, and a width of 0 means unbounded.
struct LineCase {
    const char* what;
    std::string text;
    double width;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // location, length
    std::vector<double> widths;
};

TEST(TextFrameFixedAdvanceTest, LinesTheirRangesAndWidths) {
    // In "hello world" at 40, "hello " takes 30 and "wo" fills the line; "r" would make 45, so the
    // break goes back to the space and the whole word moves. That space fits and counts towards
    // the 30. In "abcd efg" at 20 the letters already fill the line, so the space stays in its
    // range, making 5 units, but adds no width.
    const std::vector<LineCase> cases = {
        {"one line", "ab《书名》cd", 1000, {{0, 8}}, {60}},
        {"wide characters wrap anywhere", "《书名》", 25, {{0, 2}, {2, 2}}, {20, 20}},
        {"a word moves to the next line", "hello world", 40, {{0, 6}, {6, 5}}, {30, 25}},
        {"a space at the end stays without width", "abcd efg", 20, {{0, 5}, {5, 3}}, {20, 15}},
        {"a line break ends a line and is in none", "ab\ncd", 100, {{0, 2}, {3, 2}}, {10, 10}},
        {"a closing line break leaves an empty line", "ab\n", 100, {{0, 2}, {3, 0}}, {10, 0}},
        {"an emoji is one wide cluster of two units", "a\U0001F600b", 12, {{0, 1}, {1, 2}, {3, 1}}, {5, 10, 5}},
        {"combining marks add nothing and stay on", "e\u0301e\u0301", 100, {{0, 4}}, {10}},
        {"unbounded width", "hello world", 0, {{0, 11}}, {55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextFrame frame = fixedFrame(c.text, c.width);
        // Has to stop the test on a mismatch, because the loop below indexes the frame's lines by
        // the expected count.
        ASSERT_EQ(frame.lines().size(), c.ranges.size());
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            const auto& line = frame.lines()[i];
            EXPECT_EQ(line.location, c.ranges[i].first) << "line " << i;
            EXPECT_EQ(line.length, c.ranges[i].second) << "line " << i;
            EXPECT_DOUBLE_EQ(line.width, c.widths[i]) << "line " << i;
            EXPECT_DOUBLE_EQ(line.origin.x, 0);
            EXPECT_DOUBLE_EQ(line.origin.y, 10 + 17.0 * static_cast<double>(i));  // 12 high, 5 apart
            EXPECT_DOUBLE_EQ(line.height(), 12);
        }
        // Spacing lies between lines only, and an empty last line counts as a full one: "ab\n"
        // gives 2 × 12 + 5 = 29.
        const double n = static_cast<double>(c.ranges.size());
        EXPECT_DOUBLE_EQ(frame.height(), n * 12 + (n - 1) * 5);
    }
}

TEST(TextFrameFixedAdvanceTest, HeightIsTheMeasuredHeight) {
    for (const std::string text : {"hello world, and more words", "《一本书》的名字很长很长", "a\nb\nc"}) {
        TextFrame frame = fixedFrame(text, 40);
        platform::SimpleTextMeasurer::Options options;
        options.lineSpacing = 5;
        // The measurer rounds its height up to a whole point while the frame keeps the exact sum,
        // hence the `ceil`.
        EXPECT_DOUBLE_EQ(std::ceil(frame.height()),
                         platform::SimpleTextMeasurer().measure(text, kFont, {40, 0}, options).height)
            << text;
    }
}

TEST(TextFrameFixedAdvanceTest, CaretIndexNearestAPoint) {
    struct HitCase {
        const char* what;
        std::string text;
        std::size_t line;
        double x;
        std::size_t index;
    };
    // "ab《书名》cd": a 0–5, b 5–10, 《 10–20, 书 20–30, 名 30–40, 》 40–50, c 50–55, d 55–60.
    const std::string title = "ab《书名》cd";
    // The index changes at the middle of a cluster. For "a" that is 2.5, so 2 gives 0 and 3 gives
    // 1. The emoji spans 5 to 15 and units 1 and 2: 9 gives 1 and 11 gives 3, never 2. Past the
    // middle of "e" the answer is 2, because its combining mark goes with it.
    const std::vector<HitCase> cases = {
        {"left half of the first character", title, 0, 2, 0},
        {"right half of a character: the index after it", title, 0, 3, 1},
        {"left half of the opening bracket", title, 0, 11, 2},
        {"right half of the opening bracket", title, 0, 16, 3},
        {"left half of the closing bracket", title, 0, 44, 5},
        {"right half of the closing bracket", title, 0, 46, 6},
        {"left of the line", title, 0, -5, 0},
        {"right of the line: its end", title, 0, 1000, 8},
        {"a line that does not exist: the text's end", title, 3, 5, 8},
        {"never inside an emoji's pair (left half)", "a\U0001F600b", 0, 9, 1},
        {"never inside an emoji's pair (right half)", "a\U0001F600b", 0, 11, 3},
        {"never between a character and its mark", "e\u0301x", 0, 3, 2},
        {"the second line starts at its own range", "《书名》", 1, 1, 2},
        {"the second line's end", "《书名》", 1, 19, 4},
    };
    for (const auto& c : cases) {
        // At 25 the bracketed title breaks into two lines of two characters, which the second-line
        // cases need; 1000 keeps the other texts on one line.
        TextFrame frame = fixedFrame(c.text, c.text == "《书名》" ? 25 : 1000);
        EXPECT_EQ(frame.stringIndexForPosition(c.line, c.x), c.index) << c.what;
    }
}

TEST(TextFrameFixedAdvanceTest, EmptyAndDamagedTexts) {
    TextFrame empty = fixedFrame("", 100);
    // An empty text has no line at all, unlike a text that ends in a line break. A caret query on
    // it falls back to the text's end, which is 0.
    EXPECT_TRUE(empty.lines().empty());
    EXPECT_EQ(empty.height(), 0);
    EXPECT_EQ(empty.stringIndexForPosition(0, 10), 0u);
    // Damaged bytes become replacement characters: one unit each, never a crash.
    TextFrame damaged = fixedFrame(std::string("a\xff\xfe", 3), 100);
    ASSERT_EQ(damaged.lines().size(), 1u);
    EXPECT_EQ(damaged.lines()[0].length, 3u);
}

class TextFramePangoTest : public testsupport::PlatformTest {
protected:
    // A skip here keeps the test bodies from running, since their widths hold only for the CJK
    // face.
    void SetUp() override {
        PlatformTest::SetUp();
        if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "the CJK face is not installed";
    }
    static TextFrame frame(const std::string& text, double size, double width, TextStyle style = spacedStyle()) {
        return platform::PangoText::frame(text, Font::systemFontOfSize(size), width, style);
    }
};

TEST_F(TextFramePangoTest, LinesAndHeightAreTheOnesDrawingUses) {
    const std::string text = "网络错误，请稍后再试";  // ten wide characters, five to a 100-point line
    TextFrame f = frame(text, 20, 100);
    ASSERT_EQ(f.lines().size(), 2u);
    EXPECT_EQ(f.lines()[0].location, 0u);
    EXPECT_EQ(f.lines()[0].length, 5u);
    EXPECT_EQ(f.lines()[1].location, 5u);
    EXPECT_EQ(f.lines()[1].length, 5u);
    EXPECT_NEAR(f.lines()[0].width, 100, 1);
    // Distance between baselines: one line height plus the spacing of 5. It holds whatever height
    // the face has, as long as both lines share it.
    EXPECT_NEAR(f.lines()[1].origin.y - f.lines()[0].origin.y, f.lines()[0].height() + 5, 0.01);
    // Measuring and framing must agree on the height, or a view sized by one would cut off or pad
    // what the other draws.
    EXPECT_NEAR(f.height(),
                platform::PangoText::measure(text, Font::systemFontOfSize(20), {100, 0}, spacedStyle()).height, 0.01);
    // Through the measurer the application installs.
    platform::PangoTextMeasurer::install();
    EXPECT_EQ(platform::TextMeasurer::shared().layoutFrame(text, Font::systemFontOfSize(20), 100, spacedStyle())
                  .lines().size(),
              2u);
    // The measurer is shared by the whole program, so it is put back for the tests that follow.
    // The check above is an EXPECT, so this line runs even when it fails.
    platform::TextMeasurer::setShared(nullptr);
}

TEST_F(TextFramePangoTest, CaretIndexFollowsTheHalvesOfEachCharacter) {
    TextFrame f = frame("网络错误", 20, 0);
    ASSERT_EQ(f.lines().size(), 1u);
    // The second character spans 20 to 40, its middle at 30.
    EXPECT_EQ(f.stringIndexForPosition(0, 25), 1u);  // left half of the second character
    EXPECT_EQ(f.stringIndexForPosition(0, 35), 2u);  // its right half
    EXPECT_EQ(f.stringIndexForPosition(0, 500), 4u);
}

TEST_F(TextFramePangoTest, NoCaretIndexSplitsAClusterOrAPair) {
    // a, an emoji (two units), e with a combining acute, a family emoji joined by joiners, 《书》.
    const std::string text = "a\U0001F600e\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467《书》";
    TextFrame f = frame(text, 16, 0);
    ASSERT_EQ(f.lines().size(), 1u);
    // The cluster boundaries in UTF-16 units: a ends at 1, the emoji at 3, e with its accent at 5.
    // The family takes three pairs and two joiners, 8 units, and so ends at 13; the last three
    // characters take one unit each.
    std::vector<std::size_t> allowed = {0, 1, 3, 5, 13, 14, 15, 16};
    // Sweeps in half-point steps from left of the line to beyond its end, because the real
    // advances are not known here. It proves that no other index comes back, not that each allowed
    // one does.
    for (double x = -2; x < f.lines()[0].width + 4; x += 0.5) {
        std::size_t index = f.stringIndexForPosition(0, x);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), index), allowed.end()) << "x " << x << " gave " << index;
    }
}

TEST_F(TextFramePangoTest, DrawsItsColourRunsAndOnlyTheLinesThatFit) {
    const std::string text = "普通《书名》普通普通普通普通";
    TextStyle style = spacedStyle();
    platform::TextRun link;
    // Runs are placed in UTF-8 bytes, unlike the UTF-16 ranges of the lines: at three bytes a
    // character the title starts at 6 and is 12 long.
    link.start = std::string("普通").size();
    link.length = std::string("《书名》").size();
    link.color = Color::rgb(80, 191, 247);
    style.runs.push_back(link);
    TextFrame f = frame(text, 20, 120, style);
    ASSERT_GE(f.lines().size(), 2u);
    const double firstBottom = f.lines()[0].height();
    platform::GraphicsContext ctx({140, 80}, true, 1);
    // An opaque white ground at scale 1, so points are pixels and the tests below can judge ink by
    // its colour instead of its alpha.
    ctx.fillRect({0, 0, 140, 80}, Color::white());
    // The 2 spare points do not even cover the spacing before the second line, so that line has to
    // be left out whole.
    f.draw(ctx, {10, 10, 120, firstBottom + 2}, Color::black());  // room for one line only
    platform::Image picture = ctx.image();
    // True as soon as one pixel in the area passes `test`; the right and bottom edges are
    // excluded.
    auto inkIn = [&](double x0, double x1, double y0, double y1, auto&& test) {
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
                if (test(picture.colorAt(x, y))) return true;
        return false;
    };
    // The link colour is about 0.31, 0.75, 0.97 in red, green and blue. The limits leave room for
    // softened edges and still keep out both white and black.
    auto blue = [](const Color& c) { return c.blue > 0.8 && c.red < 0.5 && c.green > 0.5 && c.green < 0.9; };
    auto dark = [](const Color& c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };
    // The two characters before the title take 40 points, so it starts near x = 50. Looking from
    // 55 to 105 stays inside it, and the next check stops at 48, short of it.
    EXPECT_TRUE(inkIn(10 + 45, 10 + 95, 10, 10 + firstBottom, blue));   // the title in the link colour
    EXPECT_TRUE(inkIn(10, 10 + 38, 10, 10 + firstBottom, dark));        // ordinary text in black
    // Starts 6 below the first line, just past the spacing, and covers the full width of the
    // canvas down to its last row, so ink outside the box would be caught too.
    EXPECT_FALSE(inkIn(0, 140, 10 + firstBottom + 6, 80, dark));        // the second line does not fit
}

}  // namespace text_frame_test

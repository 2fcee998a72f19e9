/*
 * Tests how titles written between 《 and 》 are found in a text, coloured as links, located under a
 * point and reported on a tap. The search is tested first on plain strings, then through a label
 * whose fixed character widths let points and heights be worked out by hand. Positions count
 * UTF-16 units, and a title's range includes both brackets while its name does not. A lookup by
 * point has three outcomes: no value if the content holds no title, an empty string if the point
 * misses the titles, otherwise the name. The delegate hears only of a title that was hit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/TarnLinkedLabelDelegate.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace tarnlinkedlabeltest {

// Keeps each report in order, so a tap reported twice shows up as two entries.
struct RecordingDelegate : TarnLinkedLabelDelegate {
    std::vector<std::string> titles;
    void linkedLabel(TarnLinkedLabel&, const std::string& clickedText) override { titles.push_back(clickedText); }
};

TarnLinkedItem itemWith(const std::string& content, bool ignoreTaps = false) {
    TarnLinkedItem item;
    item.content = content;
    item.fontSize = 20;  // fixed advances: a CJK character 20 wide, ASCII 10; lines 24 high, 5 between
    item.textColor = platform::Color::rgb(110, 110, 110);
    item.ignoreTapGesture = ignoreTaps;
    return item;
}

class TarnLinkedLabelTest : public uitest::UITest {
protected:
    std::shared_ptr<TarnLinkedLabel> labelWith(const std::string& content, bool ignoreTaps = false) {
        auto label = ui::make<TarnLinkedLabel>(ui::Rect{0, 0, 200, 100});
        label->setItem(itemWith(content, ignoreTaps));
        return label;
    }
};

TEST(HighlightedBookTest, FindsTitlesAsThePatternDoesInUtf16Units) {
    struct Case {
        std::string content;
        std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> books;  // name, (location, length)
    };
    // A title needs at least one character between its brackets and may not cross a line break,
    // U+2028 included. It starts at the first 《 that can be matched and ends at the first 》 after
    // that one character, so "《》》" yields the name "》". In the first case the title starts at 1
    // and is 3 + 2 = 5 long. With the emoji inside, the length is 1 + 1 + 2 + 1 = 5.
    const std::vector<Case> cases = {
        {"看《海贼王》吧", {{"海贼王", {1, 5}}}},
        {"《》", {}},
        {"《海\n贼》", {}},
        {"《海\u2028贼》", {}},
        {"《海《贼》", {{"海《贼", {0, 5}}}},
        {"《一》和《二》", {{"一", {0, 3}}, {"二", {4, 3}}}},
        {"《》》", {{"》", {0, 3}}}},
        {"\U0001F600《书》", {{"书", {2, 3}}}},            // the emoji is a surrogate pair
        {"e\u0301《书\U0001F600》", {{"书\U0001F600", {2, 5}}}},  // a combining mark, an emoji inside
        {"只有《一半", {}},
        {"《一\n《二》", {{"二", {3, 3}}}},          // an unmatched line, then a title on the next
        {"《《《\n《书》《", {{"书", {4, 3}}}},
        {"《\n《书》", {{"书", {2, 3}}}},
        {"<b>《书》</b>", {{"书", {3, 3}}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto books = HighlightedBook::findInContent(c.content);
        // Stops the test on a different count, because the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(books.size(), c.books.size()) << c.content;
        for (std::size_t i = 0; i < books.size(); ++i) {
            EXPECT_EQ(books[i].name, c.books[i].first) << c.content;
            EXPECT_EQ(books[i].location, c.books[i].second.first) << c.content;
            EXPECT_EQ(books[i].length, c.books[i].second.second) << c.content;
        }
    }
}

TEST(HighlightedBookTest, UnmatchedOpeningBracketsAreExaminedOnce) {
    // 100,000 opening brackets on one line, then the same split over lines with a title at the end.
    std::string oneLine, manyLines;
    for (int i = 0; i < 100000; ++i) {
        oneLine += "《";
        // Breaks the line after every hundredth bracket. The last one, at i = 99999, also gets a
        // break, so the title added below starts on a line of its own and its name does not
        // swallow earlier brackets.
        manyLines += i % 100 == 99 ? "《\n" : "《";
    }
    manyLines += "《书》";
    for (const auto& [content, titles] : std::vector<std::pair<std::string, std::size_t>>{{oneLine, 0}, {manyLines, 1}}) {
        std::size_t steps = 0;
        const auto books = HighlightedBook::findInContent(content, &steps);
        EXPECT_EQ(books.size(), titles);
        // For the single line the limit is 2 * 100,000 + 2 = 200,002 steps. Scanning to the end of
        // the line again from each bracket would take about five thousand million.
        EXPECT_LE(steps, 2 * platform::decodeUtf8(content).size() + 2) << "each character examined at most twice";
    }
}

TEST_F(TarnLinkedLabelTest, HitTestFindsTheTitleUnderEachPoint) {
    // Width 200: ten CJK characters a line; the first line's box is y 0..24, the second 29..53.
    struct Case {
        std::string content;
        ui::Point point;
        std::optional<std::string> expected;  // none: the content holds no title
    };
    // The point is turned into the nearest caret position, which must lie inside the title's
    // range. In the first text 《 spans x 20 to 40, so 25 gives caret 1 and 35 gives caret 2, both
    // in the range 1 to 5. The closing bracket spans 100 to 120, so 115 gives caret 6, just past
    // the title. In the wrapped text 《九 ends the first line and 十一》 begins the second, so both
    // parts must lead to the same name.
    const std::vector<Case> cases = {
        {"看《海贼王》吧", {25, 10}, "海贼王"},   // left half of 《
        {"看《海贼王》吧", {35, 10}, "海贼王"},   // right half of 《
        {"看《海贼王》吧", {105, 10}, "海贼王"},  // left half of 》
        {"看《海贼王》吧", {115, 10}, ""},       // right half of 》: the caret after the title
        {"看《海贼王》吧", {5, 10}, ""},         // ordinary text
        {"看《海贼王》吧", {60, 26}, ""},        // below the only line
        {"看《海贼王》吧", {150, 10}, ""},       // right of the line's end
        {"《》", {5, 10}, std::nullopt},
        {"《海\n贼》", {25, 10}, std::nullopt},
        {"《海《贼》", {70, 10}, "海《贼"},
        {"《一》《二》", {85, 10}, "二"},
        {"《一》《二》", {25, 10}, "一"},
        {"一二三四五六七八《九十一》x", {185, 10}, "九十一"},  // the title's first line
        {"一二三四五六七八《九十一》x", {15, 40}, "九十一"},   // its second line
        {"一二三四五六七八《九十一》x", {15, 26}, ""},        // between the two lines
        {"\U0001F600《书》", {45, 10}, "书"},
        {"e\u0301《书》", {25, 10}, "书"},
        {"《书》\U0001F600", {65, 10}, ""},
    };
    for (const auto& c : cases) {
        auto label = labelWith(c.content);
        EXPECT_EQ(label->nameWithPoint(c.point), c.expected) << c.content << " at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(TarnLinkedLabelTest, ATapReportsTheTitleOnceHoweverOftenTheItemIsSet) {
    auto label = labelWith("看《海贼王》吧");
    // Sets an equal item a second time. Were a recogniser added on each call, there would be two
    // and the tap below would be reported twice.
    label->setItem(itemWith("看《海贼王》吧"));
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    auto delegate = std::make_shared<RecordingDelegate>();
    label->delegate = delegate;
    window->addSubview(label);

    window->tap({60, 10});
    advance(0.4);
    EXPECT_EQ(delegate->titles, std::vector<std::string>{"海贼王"});

    window->tap({5, 10});  // ordinary text
    advance(0.4);
    EXPECT_EQ(delegate->titles.size(), 1u);

    // The delegate gone: a tap does nothing.
    delegate.reset();
    label->jumpLinkAtPoint({60, 10});
}

TEST_F(TarnLinkedLabelTest, WithTapsIgnoredTitlesKeepTheTextColourAndNoTapIsTaken) {
    auto label = labelWith("看《海贼王》吧", true);
    EXPECT_TRUE(label->gestureRecognizers().empty());
    auto delegate = std::make_shared<RecordingDelegate>();
    label->delegate = delegate;
    // Goes past the missing recogniser straight to the tap's handling, which must also respect the
    // ignore setting.
    label->jumpLinkAtPoint({60, 10});
    EXPECT_TRUE(delegate->titles.empty());

    const auto content = label->item()->content;
    // The titles found are passed in all the same, so the plain colour at position 2, inside the
    // title, comes from the item's setting and not from an empty list.
    const auto plain = label->attributedStringWithContent(content, HighlightedBook::findInContent(content));
    EXPECT_EQ(plain.attributesAt(2).foregroundColor, platform::Color::rgb(110, 110, 110));

    // A reused label switching between the two kinds of item.
    label->setItem(itemWith(content));
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    const auto linked = label->attributedStringWithContent(content, HighlightedBook::findInContent(content));
    // The title covers positions 1 to 5, so both brackets take the link colour, and position 6,
    // the character after it, goes back to the item's own.
    EXPECT_EQ(linked.attributesAt(1).foregroundColor, TarnLinkedLabel::linkColor());
    EXPECT_EQ(linked.attributesAt(5).foregroundColor, TarnLinkedLabel::linkColor());
    EXPECT_EQ(linked.attributesAt(6).foregroundColor, platform::Color::rgb(110, 110, 110));
    EXPECT_EQ(linked.attributesAt(0).paragraphStyle->lineSpacing, 5);
    label->setItem(itemWith(content, true));
    EXPECT_TRUE(label->gestureRecognizers().empty());
}

TEST_F(TarnLinkedLabelTest, MeasuresTheHeightItDrawsWith) {
    EXPECT_DOUBLE_EQ(labelWith("看《海贼王》吧")->adjustLabelHeight(), 24);
    // Twelve characters of 20 and one x of 10 do not fit in a width of 200, so the text takes two
    // lines. The spacing of 5 is counted between them and not after the last.
    EXPECT_DOUBLE_EQ(labelWith("一二三四五六七八《九十一》x")->adjustLabelHeight(), 24 + 5 + 24);
    EXPECT_DOUBLE_EQ(labelWith("")->adjustLabelHeight(), 0);
    // A label that was never given an item measures 0, just like one with empty content.
    EXPECT_DOUBLE_EQ(ui::make<TarnLinkedLabel>(ui::Rect{0, 0, 200, 100})->adjustLabelHeight(), 0);
}

TEST_F(TarnLinkedLabelTest, ALongContentWithMarkupAndALoneBracketLaysOutAndHitTests) {
    std::string content = "<script>《";
    for (int i = 0; i < 10000; ++i) content += (i % 7 == 0) ? "\U0001F600" : "字";
    auto label = labelWith(content);
    // The 8,571 plain characters alone, at ten a line, fill more than 850 lines of 24, so the true
    // height is far above this bound.
    EXPECT_GT(label->adjustLabelHeight(), 1000);
    // The only bracket is never closed, so there is no title and the answer is no value, not the
    // empty string of a missed one.
    EXPECT_EQ(label->nameWithPoint({45, 10}), std::nullopt);
}

}  // namespace tarnlinkedlabeltest

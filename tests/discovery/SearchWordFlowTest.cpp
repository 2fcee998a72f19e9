// The search screen's word flow and section heights: where each word button lands for given widths
// on 320- and 375-point screens, words wider than the screen, and the sections' heights and tops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/search/SearchWordFlow.h"

namespace {

// Checks SearchWordFlow as plain arithmetic, with no screen built: word widths and a screen width
// go in, and each word's left edge and line number come out. A Spot holds just those two values,
// so a whole flow compares with its expected table in one step. The other tests feed in measured
// texts, pull words out of loosely typed values, and turn a count of line breaks into section
// heights and tops.
struct Spot {
    double x;
    int line;
    bool operator==(const Spot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& s) { return out << "(" << s.x << ", line " << s.line << ")"; }

std::vector<Spot> spots(const std::vector<SearchWordFlow::Placement>& flow) {
    std::vector<Spot> out;
    for (const auto& place : flow) out.push_back({place.x, place.line});
    return out;
}

TEST(SearchWordFlowTest, WordsRunInLinesThatBreakBeforeTheRightMargin) {
    struct Case {
        const char* what;
        std::vector<double> widths;
        double screen;
        std::vector<Spot> expected;
    };
    // Words start at 16 with 15 points between them: after widths 50 and 100 the third stands at
    // 16 + 50 + 15 + 100 + 15 = 196. A word may end 15 points short of the screen's edge, so 131 +
    // 229 = 360 stays at 375, while 196 + 110 = 306 breaks at 320, one point past 305.
    const std::vector<Case> cases = {
        {"nothing", {}, 375, {}},
        {"one word", {50}, 375, {{16, 0}}},
        {"a line and a break", {50, 100, 80, 120, 30}, 375, {{16, 0}, {81, 0}, {196, 0}, {16, 1}, {151, 1}}},
        {"the same on the narrow screen", {50, 100, 80, 120, 30}, 320, {{16, 0}, {81, 0}, {196, 0}, {16, 1}, {151, 1}}},
        {"a word ending at the margin stays", {100, 229}, 375, {{16, 0}, {131, 0}}},
        {"the same words break on the narrow screen", {100, 229}, 320, {{16, 0}, {16, 1}}},
        {"narrow screen, three lines", {50, 100, 110, 120, 30}, 320,
         {{16, 0}, {81, 0}, {16, 1}, {141, 1}, {16, 2}}},
        {"wide screen, two lines", {50, 100, 110, 120, 30}, 375, {{16, 0}, {81, 0}, {196, 0}, {16, 1}, {151, 1}}},
        {"a first word wider than the screen overflows its line", {400, 50}, 375, {{16, 0}, {16, 1}}},
        {"a wide word after others takes a line of its own", {50, 400, 50}, 320, {{16, 0}, {16, 1}, {16, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto flow = SearchWordFlow::layout(c.widths, c.screen);
        EXPECT_EQ(spots(flow), c.expected);
        for (std::size_t i = 0; i < flow.size(); ++i) {
            EXPECT_DOUBLE_EQ(flow[i].width, c.widths[i]);
            EXPECT_DOUBLE_EQ(flow[i].y(), 35.0 * flow[i].line);
        }
        // The count of breaks is the last word's line; the empty flow needs its own 0, as back()
        // on an empty vector is undefined.
        EXPECT_EQ(SearchWordFlow::lineBreaks(flow), c.expected.empty() ? 0 : c.expected.back().line);
    }
}

TEST(SearchWordFlowTest, MeasuredWordsPutAVeryLongWordOnItsOwnLine) {
    const std::vector<std::string> words = {"奇谭", std::string(300, 'w'), "A&B"};
    const auto flow = SearchWordFlow::layoutWords(words, 375);
    ASSERT_EQ(flow.size(), 3u);
    EXPECT_EQ(spots(flow), (std::vector<Spot>{{16, 0}, {16, 1}, {16, 2}}));
    EXPECT_GT(flow[1].width, 375);
    EXPECT_GT(flow[0].width, 0);
}

TEST(SearchWordFlowTest, OnlyDictionariesWithATextUnderTheKeyGiveWords) {
    using platform::Value;
    const Value hot = Value::array({Value{{"keyword", "奇谭"}}, "bare text", 12, nullptr, Value::array({"nested"}),
                                    Value{{"keyword", 7}}, Value{{"keyword", nullptr}}, Value{{"name", "wrong key"}},
                                    Value{{"keyword", ""}}, Value{{"keyword", "A&B"}, {"extra", true}}});
    // Entries that are no dictionary, lack the key, or hold a number or null under it are skipped,
    // while an empty text still counts as a word.
    EXPECT_EQ(SearchWordFlow::wordsIn(hot, "keyword"), (std::vector<std::string>{"奇谭", "", "A&B"}));
    EXPECT_EQ(SearchWordFlow::wordsIn(hot, "name"), (std::vector<std::string>{"wrong key"}));
    for (const Value& notAList : {Value(), Value("奇谭"), Value{{"keyword", "奇谭"}}})
        EXPECT_TRUE(SearchWordFlow::wordsIn(notAList, "keyword").empty());
}

TEST(SearchWordFlowTest, SectionHeightsFollowTheLineBreaks) {
    struct Case {
        int lineBreaks;
        double history;
    };
    // Each break adds 35 points to a base of 67, so 4 breaks give 67 + 140 = 207.
    for (const Case& c : {Case{0, 67}, Case{1, 102}, Case{4, 207}}) {
        EXPECT_DOUBLE_EQ(SearchWordFlow::historyHeight(c.lineBreaks), c.history);
        EXPECT_DOUBLE_EQ(SearchWordFlow::hotSectionTop(true, c.history), 84 + c.history);
    }
    // Without a history the height passed in is ignored: 102 leaves the top at 84.
    EXPECT_DOUBLE_EQ(SearchWordFlow::hotSectionTop(false, 102), 84);
    EXPECT_DOUBLE_EQ(SearchWordFlow::hotSectionHeight(true), 200);
    EXPECT_DOUBLE_EQ(SearchWordFlow::hotSectionHeight(false), 45);
}

}  // namespace

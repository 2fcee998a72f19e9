/*
 * Checks the height computed for a topic's cell and the size and layout of its picture grid.
 * pictures() builds the picture lists for both: they reach DiscussCellFrame inside a CommunityItem
 * and SquareListView directly. The two don't share one measure, since the expected cell heights
 * are the same on every phone screen while the grid's squares grow with the screen. Screen bounds
 * are global state, so each test sets them before it measures anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "community/circle/DiscussCellFrame.h"
#include "community/circle/SquareListView.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TestEnvironment.h"

namespace discusscellframetest {

// All entries have the same size. The small picture's address has a space before it and a line
// break after it, so the code under test meets untrimmed text.
platform::Value pictures(std::size_t count, double width = 300, double height = 200) {
    platform::Value list = platform::Value::array();
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({{"width", width}, {"height", height}, {"smallpicture", " http://127.0.0.1/s" + std::to_string(i) + ".jpg\n"},
                        {"bigpicture", "http://127.0.0.1/b.jpg"}});
    return list;
}

class DiscussCellFrameTest : public testsupport::PlatformTest {
protected:
    // One test changes the device model, which would otherwise carry over into the next.
    void TearDown() override {
        platform::Device::resetForTesting();
        testsupport::PlatformTest::TearDown();
    }
    // Uses a new frame and a copy of the item each time, so no height is left over from an earlier
    // case.
    static double heightOf(const CommunityItem& item) {
        DiscussCellFrame frame;
        frame.setCommunityItem(std::make_shared<CommunityItem>(item));
        return frame.cellHeight();
    }
};

TEST_F(DiscussCellFrameTest, HeightAddsBaseTextAndMediaOnEveryScreen) {
    struct Case {
        std::string name;
        std::string title, content;
        std::size_t pictureCount;
        long long discusstype;
        bool hideBook;
        // Sums start from 113 for an empty cell; a title adds 21, and one line of text adds 18 and
        // a gap of 10, giving 162. Pictures add 163 for one, else 98 per row of up to three, with
        // four in two rows and never more than three rows. A review adds 96 in place of its
        // pictures, and with hideBook it adds neither.
        double expected;
    };
    // Far more text than the cell shows: it adds 80 in all, so the height of the text is capped.
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "字";
    // One line of 15-point text measures 18 with the fixed advances.
    const std::vector<Case> cases = {
        {"nothing", "", "", 0, 0, false, 113},
        {"title only", "标题", "", 0, 0, false, 134},
        {"title and one line", "标题", "一行", 0, 0, false, 134 + 18 + 10},
        {"long text", "标题", longText, 0, 0, false, 134 + 80},
        {"one picture", "", "", 1, 0, false, 113 + 163},
        {"two pictures", "", "", 2, 0, false, 113 + 98},
        {"three pictures", "", "", 3, 0, false, 113 + 98},
        {"four pictures", "", "", 4, 0, false, 113 + 196},
        {"six pictures", "", "", 6, 0, false, 113 + 196},
        {"seven pictures", "", "", 7, 0, false, 113 + 294},
        {"twelve pictures", "", "", 12, 0, false, 113 + 294},
        {"review", "标题", "", 0, 1, false, 134 + 96},
        {"review with pictures", "标题", "", 3, 1, false, 134 + 96},
        {"review in the comic's own tab", "标题", "", 3, 1, true, 134},
    };
    for (const auto& screen : std::vector<std::pair<double, double>>{{320, 568}, {375, 667}, {414, 736}}) {
        platform::Screen::setBounds(screen.first, screen.second);
        for (const auto& c : cases) {
            CommunityItem item;
            item.title = c.title;
            item.content = c.content;
            if (c.pictureCount) item.picurls = pictures(c.pictureCount);
            item.discusstype = c.discusstype;
            item.hideBook = c.hideBook;
            EXPECT_DOUBLE_EQ(heightOf(item), c.expected) << c.name << " on " << screen.first;
        }
    }
}

TEST_F(DiscussCellFrameTest, SquareListSizesFollowTheScreenAndTheCount) {
    struct Case {
        double width, height;
        double side;  // of one square
    };
    for (const auto& s : std::vector<Case>{{320, 568, 73}, {375, 667, 86}, {414, 736, 100}, {768, 1024, 100}}) {
        platform::Screen::setBounds(s.width, s.height);
        platform::Device::setModel(s.width == 768 ? "iPad" : "iPhone");
        const double w = s.side;
        // A single picture takes the screen's width less 87 and keeps its proportions: on a
        // 375-point screen it is 288 wide and 288 * 200 / 300 = 192 high.
        auto size = SquareListView::squareListSizeWithImageUrls(pictures(1, 300, 200));
        EXPECT_DOUBLE_EQ(size.width, s.width - 87);
        EXPECT_DOUBLE_EQ(size.height, (s.width - 87) * 200 / 300);
        size = SquareListView::squareListSizeWithImageUrls(pictures(2));
        EXPECT_DOUBLE_EQ(size.width, 2 * w + 5);
        EXPECT_DOUBLE_EQ(size.height, w);
        // Four pictures form a square of two by two, not a row of three and one left over: with
        // squares of 86 and gaps of 5, each side is 177.
        size = SquareListView::squareListSizeWithImageUrls(pictures(4));
        EXPECT_DOUBLE_EQ(size.width, 2 * w + 5);
        EXPECT_DOUBLE_EQ(size.height, 2 * w + 5);
        size = SquareListView::squareListSizeWithImageUrls(pictures(5));
        EXPECT_DOUBLE_EQ(size.width, 3 * w + 10);
        EXPECT_DOUBLE_EQ(size.height, 2 * w + 5);
        // Twelve pictures take no more room than nine: three squares and two gaps each way, which
        // is 268 for squares of 86.
        size = SquareListView::squareListSizeWithImageUrls(pictures(12));
        EXPECT_DOUBLE_EQ(size.width, 3 * w + 10);
        EXPECT_DOUBLE_EQ(size.height, 3 * w + 10);
    }
}

TEST_F(DiscussCellFrameTest, APictureOfUnknownSizeUsesTheFallbackRatioAndNoPicturesTakeNoRoom) {
    platform::Screen::setBounds(375, 667);
    // A zero width, a missing height, a negative width and an entry that is no object all give no
    // usable ratio. The height is then the width over 1.5, here 288 / 1.5 = 192.
    for (const auto& entry : {platform::Value{{"width", 0}, {"height", 200}}, platform::Value{{"width", 300}},
                              platform::Value{{"width", -3}, {"height", 200}}, platform::Value("text")}) {
        const auto size = SquareListView::squareListSizeWithImageUrls(platform::Value::array({entry}));
        EXPECT_DOUBLE_EQ(size.height, 288 / 1.5) << entry.dump();
    }
    // An empty array and a null value must both come out as zero in each direction.
    for (const auto& none : {platform::Value::array(), platform::Value()}) {
        const auto size = SquareListView::squareListSizeWithImageUrls(none);
        EXPECT_EQ(size.width, 0);
        EXPECT_EQ(size.height, 0);
    }
}

TEST_F(DiscussCellFrameTest, TheGridLaysOutItsPicturesAndDropsThePreviousOnes) {
    platform::Screen::setBounds(375, 667);
    auto grid = platform::ui::make<SquareListView>(platform::ui::Rect{0, 0, 300, 300});
    grid->setImageUrls(pictures(12));
    ASSERT_EQ(grid->subviews().size(), 9u);
    // Index 4 is the middle of the three by three grid, one square and one gap from each edge: 86
    // + 5 = 91.
    EXPECT_EQ(grid->subviews()[4]->frame(), (platform::ui::Rect{91, 91, 86, 86}));
    grid->setImageUrls(pictures(4));
    ASSERT_EQ(grid->subviews().size(), 4u);
    // With four pictures there are two columns, so index 2 already starts the second row.
    EXPECT_EQ(grid->subviews()[2]->frame(), (platform::ui::Rect{0, 91, 86, 86}));
    EXPECT_EQ(grid->subviews()[3]->frame(), (platform::ui::Rect{91, 91, 86, 86}));
    grid->setImageUrls(pictures(1, 100, 300));
    ASSERT_EQ(grid->subviews().size(), 1u);
    // The height follows the picture's ratio, 288 * 300 / 100 = 864, and isn't limited by the
    // grid's own frame of 300.
    EXPECT_EQ(grid->subviews()[0]->frame(), (platform::ui::Rect{0, 0, 288, 864}));
    EXPECT_TRUE(grid->subviews()[0]->clipsToBounds());
    // A null value must also remove the picture that was there, so that a grid used again shows
    // nothing of its last topic.
    grid->setImageUrls(platform::Value());
    EXPECT_TRUE(grid->subviews().empty());
}

}  // namespace discusscellframetest

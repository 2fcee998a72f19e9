/*
 * Checks the layout computed for a community post: each test fills a post, hands it to a
 * HotViewsFrame and compares the resulting rectangles with worked numbers. The screen bounds, and
 * for the first test the text measurer, must be set before the post, because the frame does its
 * arithmetic when the post is set. Expected heights build on one another: the text, picture or
 * comic block decides the height of the retweeted box, and the cell is that height plus 99. Exact
 * text heights come from a fixed 24 point measurer; the other tests compare positions relative to
 * the measured text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "community/circle/HotViewsFrame.h"
#include "core/util/Tool.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "tests/support/TestEnvironment.h"

namespace hotviewsframetest {

using platform::ui::Rect;

// Lines 24 points high (5 between them) whatever the font, as the worked example measures.
class TwentyFourPointMeasurer : public platform::SimpleTextMeasurer {
public:
    // Keeps the width and wrapping of the simple measurer and only swaps the line height, so three
    // lines with a spacing of 5 become 3 * 24 + 2 * 5 = 82 points.
    platform::Size measure(const std::string& text, const platform::Font& font, platform::Size box,
                           const Options& options) const override {
        auto size = SimpleTextMeasurer::measure(text, font, box, options);
        // An empty measurement has no lines; the formula below would give it 0 * 24 - 5 = -5
        // points at a spacing of 5.
        if (size.height <= 0) return size;
        // A text of n lines has only n - 1 gaps, so one more spacing is added to make the height a
        // whole multiple of line plus gap. Rounding absorbs fractions from the font's line height.
        const double lines = std::round((size.height + options.lineSpacing) / (font.lineHeight() + options.lineSpacing));
        return {size.width, lines * 24 + (lines - 1) * options.lineSpacing};
    }
};

class HotViewsFrameTest : public testsupport::PlatformTest {
protected:
    // The measurer and the device model are shared by the whole process, so they are put back here
    // or they would leak into later tests.
    void TearDown() override {
        platform::TextMeasurer::setShared(nullptr);
        platform::Device::resetForTesting();
        testsupport::PlatformTest::TearDown();
    }
    // The frame gets its own copy of the post, so a test may change its post and ask for another
    // frame.
    static HotViewsFrame frameOf(const CommunityItem& post) {
        HotViewsFrame frame;
        frame.setCommunityItem(std::make_shared<CommunityItem>(post));
        return frame;
    }
};

// The numbers hang together: the box is 10 + 24 + 10 = 44 high and the cell 44 + 99 = 143. The box
// and the discuss button both end at 363, which is 12 short of the screen edge, while the essence
// mark ends exactly at 375.
TEST_F(HotViewsFrameTest, TheWorkedExampleOnA375PointScreen) {
    platform::Screen::setBounds(375, 667);
    platform::TextMeasurer::setShared(std::make_shared<TwentyFourPointMeasurer>());
    CommunityItem post;
    post.content = "一行字";
    post.screenname = "读者";
    const auto f = frameOf(post);
    EXPECT_EQ(f.content, (Rect{20, 10, 286, 24}));
    EXPECT_EQ(f.picurls, f.content);
    EXPECT_EQ(f.retweeted, (Rect{45, 53, 318, 44}));
    EXPECT_EQ(f.discuss, (Rect{298, 105, 65, 28}));
    EXPECT_EQ(f.praise, (Rect{226, 105, 65, 28}));
    EXPECT_EQ(f.cellHeight, 143);
    EXPECT_EQ(f.profileImage, (Rect{12, 6, 39, 39}));
    EXPECT_EQ(f.essence, (Rect{330, -2, 45, 22}));
    EXPECT_EQ(f.userLevel.minX(), f.screenName.maxX() + 5);
}

// Whitespace and line breaks count as no text. With the title blank too, only the top margin of 10
// is left, and the cell is 10 + 99 = 109 high.
TEST_F(HotViewsFrameTest, BlankTextsFallBackToTheTitleThenToNothing) {
    platform::Screen::setBounds(375, 667);
    CommunityItem post;
    post.content = " \n ";
    post.title = "标题";
    EXPECT_EQ(HotViewsFrame::shownText(post), "标题");
    EXPECT_GT(frameOf(post).content.size.height, 0);
    post.title = "\n";
    const auto f = frameOf(post);
    EXPECT_EQ(f.content, (Rect{}));
    EXPECT_EQ(f.retweeted.size.height, 10);
    EXPECT_EQ(f.cellHeight, 109);
}

// 500 characters overflow at each width, so the height is the cap itself: 65 points on the 320
// wide screens, 75 on the wider ones. On a 375 wide screen the cell is 10 + 75 + 10 + 99 = 194
// high.
TEST_F(HotViewsFrameTest, LongTextsAreCappedByScreen) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "字";
    CommunityItem post;
    post.content = text;
    for (const auto& [w, h, cap] : std::vector<std::tuple<double, double, double>>{
             {320, 568, 65}, {375, 667, 75}, {414, 736, 75}, {320, 480, 65}, {768, 1024, 75}}) {
        platform::Screen::setBounds(w, h);
        platform::Device::setModel(w == 768 ? "iPad" : "iPhone");
        const auto f = frameOf(post);
        EXPECT_EQ(f.content.size.height, cap) << w;
        EXPECT_EQ(f.cellHeight, 10 + cap + 10 + 99) << w;
    }
}

// The review carries a picture, yet the picture area takes the comic block's rectangle. The
// collect button sits in the block's lower right corner: 161 + 69 = 230 and 64 + 25 = 89.
TEST_F(HotViewsFrameTest, AReviewAlwaysGetsTheComicBlock) {
    platform::Screen::setBounds(320, 568);
    CommunityItem post;
    post.discusstype = 1;
    post.bookname = "海贼王";
    post.keyword = "热血";
    post.picurls = platform::Value::array({platform::Value{{"width", 1}, {"height", 1}}});
    const auto f = frameOf(post);
    EXPECT_EQ(f.bookBg, (Rect{20, 10, 230, 89}));
    EXPECT_EQ(f.picurls, f.bookBg);
    EXPECT_EQ(f.comicDetail, (Rect{0, 0, 230, 89}));
    EXPECT_EQ(f.collectComic, (Rect{161, 64, 69, 25}));
    EXPECT_EQ(f.bookName.origin, (platform::Point{79, 6}));
    EXPECT_EQ(f.keyword.minY(), f.bookName.maxY() + 13);
    EXPECT_EQ(f.bookRank, (Rect{79, f.keyword.maxY() + 13, 100, 40}));
    EXPECT_EQ(f.retweeted.size.height, 10 + 89 + 12);
    EXPECT_EQ(f.cellHeight, 111 + 99);
}

// Five pictures fill a grid of three columns and two rows, 86 points each with gaps of 5, so it
// measures 268 by 177. With no pictures the area keeps its place under the text but has no size,
// and the box ends 10 below the text instead of 12 below the grid.
TEST_F(HotViewsFrameTest, PicturesGoUnderTheTextAndAPicturePostWithoutThemFollowsTheText) {
    platform::Screen::setBounds(375, 667);
    CommunityItem post;
    post.content = "字";
    post.picurls = platform::Value::array();
    for (int i = 0; i < 5; ++i) post.picurls.push_back({{"smallpicture", "http://127.0.0.1/a.jpg"}});
    auto f = frameOf(post);
    EXPECT_EQ(f.picurls, (Rect{20, f.content.maxY() + 10, 3 * 86 + 10, 2 * 86 + 5}));
    EXPECT_EQ(f.retweeted.size.height, f.picurls.maxY() + 12);

    post.discusstype = 2;
    post.picurls = platform::Value();
    f = frameOf(post);
    EXPECT_EQ(f.picurls, (Rect{20, f.content.maxY() + 10, 0, 0}));
    EXPECT_EQ(f.retweeted.size.height, f.content.maxY() + 10);

    // Setting another post recomputes everything: nothing of the review stays.
    HotViewsFrame reused;
    CommunityItem review;
    review.discusstype = 1;
    reused.setCommunityItem(std::make_shared<CommunityItem>(review));
    reused.setCommunityItem(std::make_shared<CommunityItem>(post));
    EXPECT_EQ(reused.bookBg, (Rect{}));
    EXPECT_EQ(reused.collectComic, (Rect{}));
}

}  // namespace hotviewsframetest

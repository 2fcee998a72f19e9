/*
 * Checks how the header above a post's replies stacks its parts and computes its height: title and
 * content, pictures, comic block, like strip and the no-reply view. Most tests build a header from
 * a post through one helper, which runs the first full layout. Later calls for likes and replies
 * then adjust that existing layout, so they come after it. The expected sizes depend on the screen
 * width, which is global state set before a view is created and reset afterwards. The last test
 * drives the like strip alone on three screen widths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "community/post/NoReplyV.h"
#include "community/post/VDiscussDetailHeadV.h"
#include "community/post/VDiscussReplyV.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace vdiscussdetailheadvtest {

// A count of 0 gives an empty array and not a null value, which is how the tests express a post
// without likes.
platform::Value likers(std::size_t count) {
    platform::Value list = platform::Value::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back({{"profileimageurl", "http://127.0.0.1/a.jpg"}});
    return list;
}

class VDiscussDetailHeadVTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The named-image loader is global, like the screen bounds. TearDown replaces it with an
        // empty one so that it doesn't carry over into other tests.
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
    }
    void TearDown() override {
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // The post is copied into a new shared item, so changing the test's own post afterwards
    // doesn't reach the header. A test that edits it has to refresh again.
    static std::shared_ptr<VDiscussDetailHeadV> headerWith(const CommunityItem& post) {
        auto header = VDiscussDetailHeadV::createWithXib();
        header->refreshViewHeightWithItem(std::make_shared<CommunityItem>(post));
        return header;
    }
};

TEST_F(VDiscussDetailHeadVTest, TheTitleAndContentBlockHeightForEachCase) {
    // 320 × 568: a title line measures 18 (taken as 21), a content line at 14 points 16.8.
    struct Case {
        std::string title, content;
        double h0;
    };
    // The text block is 66 high when empty and 21 + 71 = 92 with a title alone. One line of
    // content gives 16.8 + 95 = 111.8, with or without a one-line title. The 45-character title
    // wraps to three lines, 3 × 18 = 54, which replaces the 21 already counted and adds 33, giving
    // 144.8.
    const std::vector<Case> cases = {
        {"", "", 66},
        {"标题", "", 21 + 71},
        {"标题", "一行", 16.8 + 95},
        {"", "一行", 16.8 + 95},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五", "一行",
         16.8 + 95 + (54 - 21)},  // a three-line title
    };
    for (const auto& c : cases) {
        CommunityItem post;
        post.title = c.title;
        post.content = c.content;
        auto header = headerWith(post);
        EXPECT_NEAR(header->titleAndContentHeight(), c.h0, 1e-9) << c.title << "|" << c.content;
        // Below the text come the like strip at its full 64, the no-reply view and 30 of spacing.
        // For the empty post that makes 66 + 64 + 30 = 160 plus the no-reply height.
        EXPECT_NEAR(header->frame().size.height, c.h0 + 64 + NoReplyV::kHeight + 30, 1e-9);
    }
    CommunityItem contentOnly;
    contentOnly.content = "一行";
    // Without a title the content starts at 66, exactly the height of the empty text block.
    EXPECT_EQ(headerWith(contentOnly)->customContentLabel->frame().origin.y, 66);
}

TEST_F(VDiscussDetailHeadVTest, PicturesAtFullWidthAndTheComicBlockBelowThem) {
    CommunityItem post;
    post.discusstype = 1;
    post.bigbookid = 42;
    // The first picture has a ratio of 300 / 200 = 1.5. The second has a width of 0, from which no
    // usable ratio follows, and is expected to be laid out at 1.5 as well.
    post.picurls = platform::Value::array({platform::Value{{"width", 300}, {"height", 200}, {"bigpicture", "http://127.0.0.1/b.jpg"}},
                                           platform::Value{{"width", 0}, {"height", 200}}});
    auto header = headerWith(post);
    ASSERT_EQ(header->pictureViews.size(), 2u);
    const auto first = header->pictureViews[0]->frame();
    EXPECT_EQ(first.origin.x, 11);
    // The post has no text, so the pictures start 10 below the empty block: 66 + 10 = 76. The
    // width is the screen less 11 on both sides, 320 - 22 = 298.
    EXPECT_NEAR(first.origin.y, 76, 1e-9);
    EXPECT_EQ(first.size.width, 298);
    EXPECT_NEAR(first.size.height, 298 / 1.5, 1e-9);
    // At about 198.67 high, the first picture ends near 274.67, so the second starts near 284.67
    // and the comic block near 493.33.
    EXPECT_NEAR(header->pictureViews[1]->frame().origin.y, header->pictureViews[0]->bottom() + 10, 1e-9);
    EXPECT_NEAR(header->pictureViews[1]->frame().size.height, 298 / 1.5, 1e-9);
    ASSERT_TRUE(header->bookView);
    EXPECT_NEAR(header->bookView->frame().origin.y, header->pictureViews[1]->bottom() + 10, 1e-9);
    EXPECT_NEAR(header->bodyHeight(), header->bookView->bottom(), 1e-9);
    EXPECT_NEAR(header->lineView->frame().origin.y, header->bodyHeight() + 10, 1e-9);
    // The strip starts 1 point above the bottom of the separating line, so the two overlap by that
    // point.
    EXPECT_NEAR(header->discussReplyV->frame().origin.y, header->lineView->bottom() - 1, 1e-9);
    EXPECT_NEAR(header->noReplyView->frame().origin.y, header->discussReplyV->bottom() + 10, 1e-9);

    // A second refresh with the same post leaves one set of pictures, one block, one recogniser.
    post.content = "看《海贼王》";
    header->refreshViewHeightWithItem(std::make_shared<CommunityItem>(post));
    header->refreshViewHeightWithItem(std::make_shared<CommunityItem>(post));
    std::size_t pictures = 0, blocks = 0;
    for (const auto& view : header->subviews()) {
        if (std::dynamic_pointer_cast<VCommunityBookCoverView>(view)) ++blocks;
        // The full width of 298 tells the post's pictures from the header's other image views,
        // such as badges. Only direct subviews are counted.
        if (view->frame().size.width == 298 && std::dynamic_pointer_cast<ui::ImageView>(view)) ++pictures;
    }
    EXPECT_EQ(pictures, 2u);
    EXPECT_EQ(blocks, 1u);
    EXPECT_EQ(header->customContentLabel->gestureRecognizers().size(), 1u);
}

TEST_F(VDiscussDetailHeadVTest, LikesChangeTheHeightFromTheStripsCurrentHeight) {
    CommunityItem post;
    post.title = "标题";
    auto header = headerWith(post);
    const double full = header->frame().size.height;
    // The first layout reserves the strip's full 64 before any likers are known. An empty list
    // reduces the strip to its reply row, so the header loses just the difference.
    const double noLikers = full - 64 + VDiscussReplyV::kReplyRowHeight;
    header->refreshDiscussReplyViewWithData(likers(0));
    EXPECT_EQ(header->frame().size.height, noLikers);
    header->refreshDiscussReplyViewWithData(likers(0));  // repeated: never shrinks twice
    EXPECT_EQ(header->frame().size.height, noLikers);
    header->refreshLikeViewWithData(likers(1), 1, true);  // the first like
    // The first like has to restore exactly the height lost above. This holds only if the change
    // is measured from the strip's present height and not from a fixed amount.
    EXPECT_EQ(header->frame().size.height, full);
    EXPECT_EQ(header->noReplyView->frame().origin.y, header->discussReplyV->bottom() + 10);
    header->refreshLikeViewWithData(likers(0), 0, false);  // the only like taken back
    EXPECT_EQ(header->frame().size.height, noLikers);

    header->refreshLikeViewWithData(likers(3), 3, false);
    header->noRepyViewHidden();
    // With the no-reply view hidden, the header ends at the strip's bottom edge, leaving no gap
    // for the hidden view.
    EXPECT_EQ(header->frame().size.height, header->discussReplyV->bottom());
    EXPECT_TRUE(header->noReplyView->isHidden());
    header->noReplyViewShow();
    EXPECT_FALSE(header->noReplyView->isHidden());
}

// Whether the view is drawn inside `root`: shown, and inside the bounds of every ancestor up to the
// root that clips (the root included).
bool drawnWithin(const ui::View& view, const ui::View& root) {
    const ui::View* at = &view;
    // Owns the current ancestor while the raw pointer refers to it, since superview() hands back a
    // shared pointer that would otherwise expire.
    std::shared_ptr<ui::View> up;
    while (at) {
        // Tested before the root check, so a hidden root also counts as not drawn.
        if (at->isHidden()) return false;
        if (at == &root) break;
        up = at->superview();
        // The top of the tree was reached without meeting the root, so the view isn't part of it.
        if (!up) return false;
        const auto r = view.convertRectToView(view.bounds(), up.get());
        const auto b = up->bounds();
        if (up->clipsToBounds() || up.get() == &root) {
            // A view that is even partly cut off counts as not drawn, while one that just touches
            // an edge passes. The rectangle is converted afresh from the original view for each
            // ancestor, so clipping at one level doesn't shrink it for the next.
            if (r.origin.x < b.origin.x || r.origin.y < b.origin.y || r.maxX() > b.maxX() || r.maxY() > b.maxY()) return false;
        }
        at = up.get();
    }
    return true;
}

TEST_F(VDiscussDetailHeadVTest, TheReplyCaptionAndCountShowWithAndWithoutLikers) {
    CommunityItem post;
    post.title = "标题";
    post.content = "内容";
    auto header = headerWith(post);
    auto reply = std::make_shared<CircleReplyItem>();
    reply->position = 6;
    header->refreshReplyCountWithItem(reply);
    auto& strip = *header->discussReplyV;
    // The counts go up and then back to 0, so the reply caption is also checked after the strip
    // has grown and shrunk again.
    for (const std::size_t count : {0u, 1u, 3u, 0u}) {
        SCOPED_TRACE(count);
        header->refreshDiscussReplyViewWithData(likers(count));
        // Hiding the no-reply view makes the header end at the strip, the tightest bounds for the
        // caption: a label reaching below the strip would now fall outside the root.
        header->noRepyViewHidden();
        EXPECT_TRUE(drawnWithin(*strip.replyLabel, *header));
        EXPECT_TRUE(drawnWithin(*strip.replyCountLabel, *header));
        EXPECT_EQ(strip.replyCountLabel->text(), "(6)");
        EXPECT_EQ(drawnWithin(*strip.userLikeLabel, *header), count > 0) << "the like text shows only with likers";
        EXPECT_EQ(drawnWithin(*strip.userIconView, *header), count > 0);
    }
}

TEST_F(VDiscussDetailHeadVTest, TheReplyCountComesFromTheFirstReplysFloor) {
    auto header = headerWith(CommunityItem{});
    auto reply = std::make_shared<CircleReplyItem>();
    reply->position = 57;
    header->refreshReplyCountWithItem(reply);
    EXPECT_EQ(header->discussReplyV->replyCountLabel->text(), "(57)");
    // A negative floor is shown as 0, and so is a missing reply below.
    reply->position = -5;
    header->refreshReplyCountWithItem(reply);
    EXPECT_EQ(header->discussReplyV->replyCountLabel->text(), "(0)");
    header->refreshReplyCountWithItem(nullptr);
    EXPECT_EQ(header->discussReplyV->replyCountLabel->text(), "(0)");
}

TEST_F(VDiscussDetailHeadVTest, BadgesAndTapsGoToTheOwner) {
    CommunityItem post;
    post.toptype = 2;
    post.isgood = 1;
    post.userlevel = 9;
    post.discusstype = 1;
    post.bigbookid = 42;
    post.content = "看《海贼王》";
    auto header = headerWith(post);
    EXPECT_FALSE(header->addTopImageView->isHidden());
    EXPECT_FALSE(header->addCreamImageView->isHidden());
    // With both badges showing, the top badge ends 52 short of the right edge, at 268. Once the
    // other is hidden it moves out to the edge at 320.
    EXPECT_EQ(header->addTopImageView->frame().maxX(), 320 - 52);
    EXPECT_EQ(header->userLevelImage->image().name(), "circle_user_level9");
    post.isgood = 0;
    header->refreshViewHeightWithItem(std::make_shared<CommunityItem>(post));
    EXPECT_TRUE(header->addCreamImageView->isHidden());
    EXPECT_EQ(header->addTopImageView->frame().maxX(), 320);
    // The comparison is exact, so the space inside the image name matters.
    EXPECT_EQ(header->addTopImageView->image().name(), "vcircle_title _add_top_right");

    std::vector<std::string> log;
    header->skipLinkBlock = [&](const std::string& title) { log.push_back("link " + title); };
    header->skipBookBlock = [&](long long id) { log.push_back("book " + std::to_string(id)); };
    header->collectBookBlock = [&](const std::shared_ptr<CommunityItem>& item) { log.push_back("collect " + std::to_string(item->bigbookid)); };
    header->customContentLabel->jumpLinkAtPoint({30, 8});  // 14-point text: 《 spans 14 to 28, 海 28 to 42
    header->bookView->customSkipBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    header->bookView->collectBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The link arrives without its 《》 marks, and both buttons of the comic block pass on the
    // post's bigbookid. The log also proves that each action fired once, in this order.
    EXPECT_EQ(log, (std::vector<std::string>{"link 海贼王", "book 42", "collect 42"}));
}

TEST_F(VDiscussDetailHeadVTest, TheStripShowsAsManyAvatarsAsTheScreenHolds) {
    // The bounds change before each strip is created, and the third number is how many of the 20
    // avatars fit that width.
    for (const auto& [w, h, fit] : std::vector<std::tuple<double, double, std::size_t>>{{320, 568, 8}, {375, 667, 9}, {414, 736, 10}}) {
        platform::Screen::setBounds(w, h);
        auto strip = VDiscussReplyV::createWithXib();
        EXPECT_EQ(strip->refereshViewWithArray(likers(20), 20), 64);
        EXPECT_EQ(strip->userIconView->subviews().size(), fit) << w;
        // The text gives the full count of 20 even though at most 10 avatars are shown.
        EXPECT_EQ(strip->userLikeLabel->text(), "20个人喜欢了：");
        strip->refereshViewWithArray(likers(2), 2);
        EXPECT_EQ(strip->userIconView->subviews().size(), 2u);
        // The list decides the height and whether the like text shows, while the separate count
        // decides only its wording. An empty list with a count of 7 therefore gives the low strip
        // and a hidden label that still reads 7.
        EXPECT_EQ(strip->refereshViewWithArray(likers(0), 7), VDiscussReplyV::kReplyRowHeight);
        EXPECT_TRUE(strip->userLikeLabel->isHidden());
        EXPECT_EQ(strip->userLikeLabel->text(), "7个人喜欢了：");
        EXPECT_EQ(strip->replyLabel->text(), "回复:");
        // A negative count is shown as 0.
        strip->refreshLikeLabelWithCount(-3);
        EXPECT_EQ(strip->userLikeLabel->text(), "0个人喜欢了：");
    }
}

}  // namespace vdiscussdetailheadvtest

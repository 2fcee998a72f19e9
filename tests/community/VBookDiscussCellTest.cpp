/*
 * Checks the topic cell of a discussion list, and the comic block it can hold, through what they
 * show and report. The fixture's fill keeps the order the cell needs: the height is worked out
 * from the item, the cell gets that frame, then the content and a layout pass, after which the
 * tests read frames, images and titles from the cell's own views. One cell serves a whole test, so
 * several fills in a row also stand for reuse. Screen size, signed-in user and image loader are
 * process-wide and are put back after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "community/circle/CircleUserLevel.h"
#include "community/circle/DiscussCellFrame.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "core/net/CommunityItem.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/RoundCornerImageView.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace vbookdiscusscelltest {

platform::Value pictures(std::size_t count) {
    platform::Value list = platform::Value::array();
    for (std::size_t i = 0; i < count; ++i)
        list.push_back({{"width", 300}, {"height", 200}, {"smallpicture", "http://127.0.0.1/s.jpg"}});
    return list;
}

class VBookDiscussCellTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The loader and the screen size come before the cell, because a comic block takes its
        // width from the screen when it is created.
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(375, 667);
        GlobalUserInfo::resetForTesting();
        cell = VBookDiscussCell::createWithXib();
        ASSERT_TRUE(cell);
    }
    void TearDown() override {
        cell.reset();
        GlobalUserInfo::sharedInstance().setUid(std::nullopt);
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // Takes the topic by value, so the caller's object can be changed and filled again. The
    // returned pointer is the one the cell was given, for comparing with what its blocks report.
    // The section comes back as the buttons' tag and as the reply block's argument.
    std::shared_ptr<CommunityItem> fill(CommunityItem topic, int section = 0) {
        auto item = std::make_shared<CommunityItem>(std::move(topic));
        DiscussCellFrame frame;
        frame.setCommunityItem(item);
        cell->setFrame(ui::Rect{0, 0, 375, frame.cellHeight()});
        cell->contentItem(item, ui::IndexPath::forRow(0, section));
        cell->layoutIfNeeded();
        return item;
    }
    std::shared_ptr<VBookDiscussCell> cell;
};

TEST_F(VBookDiscussCellTest, FillsMarksBadgeCountsAndAGridOfFour) {
    CommunityItem topic;
    topic.title = "标题";
    topic.content = "短短一行";
    topic.isgood = 1;
    topic.toptype = 2;
    topic.userlevel = 10;
    topic.replycount = -3;
    topic.praisenum = 12;
    topic.ispraised = true;
    topic.picurls = pictures(4);
    fill(topic, 7);

    EXPECT_FALSE(cell->titleAddCreamImageView->isHidden());
    EXPECT_FALSE(cell->titleAddTopImageView->isHidden());
    // With both marks showing, the top mark ends 52 short of the cell's right edge, at 323.
    EXPECT_EQ(cell->topMarkTrail(), 52);
    EXPECT_EQ(cell->titleAddTopImageView->frame().maxX(), 375 - 52);
    EXPECT_EQ(cell->userLevelImage->image().name(), "vcircle_manage");
    EXPECT_EQ(cell->postsIssueBtn->titleForState(ui::ControlStates::Normal), std::optional<std::string>(" 0"));
    EXPECT_EQ(cell->postsSupportBtn->titleForState(ui::ControlStates::Normal), std::optional<std::string>(" 12"));
    EXPECT_TRUE(cell->postsSupportBtn->isSelected());
    EXPECT_EQ(cell->postsSupportBtn->tag(), 7);
    EXPECT_EQ(cell->postsIssueBtn->tag(), 7);

    ASSERT_TRUE(cell->imageCoverView);
    EXPECT_EQ(cell->imageCoverView->frame().origin.y, cell->imageTop);
    ASSERT_EQ(cell->imageCoverView->subviews().size(), 4u);
    // Four pictures stand two by two: the last is in column 1 of row 1, so x is 12 + 88 + 8 = 108
    // and y is 88 + 8 = 96. In rows of three it would be at x 12.
    EXPECT_EQ(cell->imageCoverView->subviews()[3]->frame(), (ui::Rect{108, 96, 88, 88}));
    // The text sits under the title and the grid 10 below the text.
    EXPECT_EQ(cell->customContentLabel->frame().origin.y, cell->postsTitleLabel->bottom() + 5);
    EXPECT_EQ(cell->imageTop, cell->customContentLabel->bottom() + 10);
    EXPECT_TRUE(cell->customContentLabel->gestureRecognizers().empty()) << "a tap on the text selects the cell";
}

TEST_F(VBookDiscussCellTest, PlacesTheGridByCountAndDrawsAtMostNine) {
    struct Case {
        std::size_t count;
        std::size_t drawn;
        double side;
        ui::Rect last;
    };
    // Five pictures go in rows of three, so the last, index 4, has column 1 and row 1. Of twelve,
    // nine are drawn, and the ninth is in column 2 of row 2: x is 12 + 2 * 96 = 204 and y is 192.
    for (const auto& c : std::vector<Case>{{1, 1, 158, {12, 0, 158, 158}},
                                          {5, 5, 88, {108, 96, 88, 88}},
                                          {12, 9, 88, {204, 192, 88, 88}}}) {
        CommunityItem topic;
        topic.picurls = pictures(c.count);
        fill(topic);
        ASSERT_TRUE(cell->imageCoverView) << c.count;
        ASSERT_EQ(cell->imageCoverView->subviews().size(), c.drawn) << c.count;
        EXPECT_EQ(cell->imageW, c.side);
        EXPECT_EQ(cell->imageCoverView->subviews().back()->frame(), c.last) << c.count;
        // With neither title nor text the two add no height, and only the gap of 10 is left above
        // the grid.
        EXPECT_EQ(cell->imageTop, cell->postsTitleLabel->frame().origin.y + 10);
    }
}

TEST_F(VBookDiscussCellTest, AReusedCellKeepsNothingOfItsPreviousTopic) {
    CommunityItem review;
    review.title = "书评";
    review.discusstype = 1;
    review.isgood = 1;
    review.toptype = 2;
    review.bookname = "海贼王";
    review.bigbookscore = 4.5;
    review.bigbookid = 42;
    fill(review);
    EXPECT_FALSE(cell->bookView->isHidden());
    EXPECT_EQ(cell->bookView->superview().get(), static_cast<ui::View*>(cell.get()));
    EXPECT_EQ(cell->bookView->frame().origin.y, cell->imageTop);

    CommunityItem plain;
    plain.title = "普通";
    plain.picurls = pictures(3);
    fill(plain);
    EXPECT_TRUE(cell->titleAddCreamImageView->isHidden());
    EXPECT_TRUE(cell->titleAddTopImageView->isHidden());
    EXPECT_NE(cell->bookView->superview().get(), static_cast<ui::View*>(cell.get()));
    ASSERT_TRUE(cell->imageCoverView);
    EXPECT_EQ(cell->imageCoverView->subviews().size(), 3u);

    CommunityItem bare;
    fill(bare);
    EXPECT_FALSE(cell->imageCoverView);
    std::size_t grids = 0;
    // A null imageCoverView does not prove that the old grid left the cell, so the subviews are
    // searched for a plain view whose first child is an image view.
    for (const auto& view : cell->subviews())
        if (view->className() == "View" && !view->subviews().empty() && std::dynamic_pointer_cast<ui::ImageView>(view->subviews()[0]))
            ++grids;
    EXPECT_EQ(grids, 0u) << "no picture area of an earlier topic stays in the cell";
    EXPECT_EQ(cell->customContentLabel->frame().size.height, 0);
    EXPECT_EQ(cell->postsTitleLabel->text(), "");

    // A review in the comic's own tab shows no block.
    review.hideBook = true;
    fill(review);
    EXPECT_TRUE(cell->bookView->isHidden());
}

TEST_F(VBookDiscussCellTest, ALongTextIsCutAtSeventyAndTheMediaFollowAtItsBottom) {
    CommunityItem topic;
    topic.title = "标题";
    for (int i = 0; i < 300; ++i) topic.content += "字";
    topic.picurls = pictures(1);
    fill(topic);
    EXPECT_EQ(cell->customContentLabel->frame().size.height, 70);
    // Here the grid starts right at the text's bottom, without the gap of 10 that a short text
    // gets.
    EXPECT_EQ(cell->imageTop, cell->customContentLabel->bottom());
}

TEST_F(VBookDiscussCellTest, TheButtonsReportTheirTopicAndPraiseFlipsOnlyWhenSignedIn) {
    CommunityItem topic;
    topic.title = "标题";
    topic.discusstype = 1;
    topic.bigbookid = 42;
    auto shown = fill(topic, 3);
    std::vector<std::string> log;
    // The blocks are set after fill, so the buttons must look them up when tapped. They hold
    // references to this test's locals and may run only while its body does.
    cell->supportBlock = [&](ui::Button& b) { log.push_back("support " + std::to_string(b.isSelected())); };
    cell->communtiyBlock = [&](long section) { log.push_back("reply " + std::to_string(section)); };
    cell->skipBlock = [&](long long id) { log.push_back("skip " + std::to_string(id)); };
    cell->collectBlock = [&](const std::shared_ptr<CommunityItem>& item) { log.push_back(item == shown ? "collect" : "other"); };

    // Signed out, the tap still reports but the button stays unselected, so 0 is logged; once a
    // uid is set the same tap selects it before the block runs, which gives 1.
    cell->postsSupportBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    GlobalUserInfo::sharedInstance().setUid("77");
    cell->postsSupportBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->postsIssueBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->bookView->customSkipBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->bookView->collectBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"support 0", "support 1", "reply 3", "skip 42", "collect"}));
}

TEST_F(VBookDiscussCellTest, LevelBadgesAreNamedFromTheNumberOnly) {
    EXPECT_EQ(circleUserLevelImageName(9), "circle_user_level9");
    EXPECT_EQ(circleUserLevelImageName(10), "vcircle_manage");
    EXPECT_EQ(circleUserLevelImageName(250), "vcircle_manage");
    EXPECT_EQ(circleUserLevelImageName(-1), "");
}

TEST_F(VBookDiscussCellTest, StarsFollowTheScore) {
    const std::string F = "v3_book_star_full", H = "v3_book_star_half", E = "v3_book_star_empty";
    // In this table a fraction of a half draws a half star, while a smaller one draws a full star:
    // 3.5 gives three full and a half, 3.2 gives four full. A score below 0 draws like 0.
    const std::vector<std::pair<double, std::vector<std::string>>> cases = {
        {0, {E, E, E, E, E}}, {3.2, {F, F, F, F, E}}, {3.5, {F, F, F, H, E}},
        {4.4, {F, F, F, F, F}}, {4.5, {F, F, F, F, H}}, {5, {F, F, F, F, F}}, {-2, {E, E, E, E, E}},
    };
    auto block = VCommunityBookCoverView::createWithXib();
    for (const auto& [score, names] : cases) {
        // One block is filled again for each score, so a count that stays at five means that the
        // former stars were removed.
        block->calcRankWithScore(score);
        ASSERT_EQ(block->starView->subviews().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(VCommunityBookCoverView::starImageName(score, i), names[i]) << score << " star " << i;
            EXPECT_EQ(block->starView->subviews()[i]->frame(), (ui::Rect{13.0 * i, 0, 13, 12}));
        }
    }
}

TEST_F(VBookDiscussCellTest, TheComicBlockTakesTheScreensWidthAndReportsTheNewestPost) {
    // The width keeps no fixed margin to the screen: 320 gives 230, 375 gives 280, and both 414
    // and the iPad's 768 give 320.
    for (const auto& [w, h, width] : std::vector<std::tuple<double, double, double>>{
             {320, 480, 230}, {320, 568, 230}, {375, 667, 280}, {414, 736, 320}, {768, 1024, 320}}) {
        platform::Screen::setBounds(w, h);
        platform::Device::setModel(w == 768 ? "iPad" : "iPhone");
        EXPECT_EQ(VCommunityBookCoverView::createWithXib()->frame().size.width, width);
    }
    // The loop ended as an iPad 768 wide; the taps below are aimed at a block 280 wide, so model
    // and size are set before it is created.
    platform::Device::setModel("iPhone");
    platform::Screen::setBounds(375, 667);
    auto block = VCommunityBookCoverView::createWithXib();
    window->addSubview(block);
    auto first = std::make_shared<CommunityItem>();
    auto second = std::make_shared<CommunityItem>();
    second->bookname = "第二";
    std::vector<std::shared_ptr<CommunityItem>> collected;
    int opened = 0;
    block->collectBlock = [&](const std::shared_ptr<CommunityItem>& item) { collected.push_back(item); };
    block->skipBlock = [&](ui::Button&) { ++opened; };
    block->refreshViewWithItem(first);
    // Filled twice before the first tap, so the collect tap must report the item of the last
    // refresh and not one kept from the first.
    block->refreshViewWithItem(second);
    EXPECT_EQ(block->bookNameLable->text(), "第二");
    window->tap({280 - 10, 89 - 5});  // the lower right collect area
    advance(0.4);
    window->tap({100, 40});
    advance(0.4);
    EXPECT_EQ(collected, std::vector<std::shared_ptr<CommunityItem>>{second});
    // One open in all: the tap on the collect area did not open the comic as well.
    EXPECT_EQ(opened, 1);
}

}  // namespace vbookdiscusscelltest

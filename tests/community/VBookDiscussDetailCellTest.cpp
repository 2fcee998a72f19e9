/*
 * Drives one reply cell built from its xib on a 320 by 568 screen. Each test builds a
 * CircleReplyItem, hands it to the cell through the fixture's fill, then reads frames, texts and
 * button states back from the cell's subviews. The expected sizes are worked out from the 320
 * point width and the text-measuring helpers, so the screen has to be fixed before the cell
 * exists. Several tests fill the same cell twice, because a table reuses cells and nothing of the
 * former reply may remain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/TarnLinkedLabelDelegate.h"
#include "community/post/CommunityReplyV.h"
#include "community/post/ReplyUserCommuintyReplyV.h"
#include "community/post/VBookDiscussDetailCell.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/UserAdminModel.h"
#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace vbookdiscussdetailcelltest {

// Gives every nested reply the same one-character name and the same time, so that rows can differ
// only through the length of their content.
platform::Value nested(const std::vector<std::string>& contents) {
    platform::Value list = platform::Value::array();
    for (const auto& c : contents) list.push_back({{"screenname", "甲"}, {"content", c}, {"createtime", "2020-01-01 10:00:00"}});
    return list;
}

class VBookDiscussDetailCellTest : public uitest::UITest {
protected:
    // The image loader and the screen size are process-wide and are set before the cell is
    // created. The ASSERT stops a test whose cell could not be built before it dereferences a null
    // pointer.
    void SetUp() override {
        UITest::SetUp();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        cell = VBookDiscussDetailCell::createWithXib();
        ASSERT_TRUE(cell);
    }
    // Undoes SetUp in reverse: the cell goes first, while the screen and the image loader it was
    // built with are still in place.
    void TearDown() override {
        cell.reset();
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // Copies the reply into a new shared item, so a test may go on changing its own reply and
    // nothing reaches the cell until the next fill. The frame takes the computed row height before
    // the content is set, as a table would size the row first.
    std::shared_ptr<CircleReplyItem> fill(const CircleReplyItem& reply) {
        auto item = std::make_shared<CircleReplyItem>(reply);
        cell->setFrame(ui::Rect{0, 0, 320, VBookDiscussDetailCell::refreshCellHightWithItem(*item)});
        cell->contentItem(item);
        return item;
    }
    std::shared_ptr<VBookDiscussDetailCell> cell;
};

// The text is measured at 320 - 72 = 248 points wide. The label starts at y 55, so of the 68 added
// points 55 lie above the text and 13 below it.
TEST_F(VBookDiscussDetailCellTest, AReplyWithoutNestedRepliesIsItsTextPlus68) {
    CircleReplyItem reply;
    reply.content = "一行回复";
    reply.position = 3;
    reply.userLevel = 9;
    fill(reply);
    const double text = Tool::getStringHeightWithStr(reply.content, platform::Font::systemFontOfSize(15), 320 - 72);
    EXPECT_EQ(VBookDiscussDetailCell::refreshCellHightWithItem(reply), text + 68);
    EXPECT_FALSE(cell->replyToReplyView);
    EXPECT_EQ(cell->customContentLabel->frame().origin.y, 55);
    EXPECT_EQ(cell->customContentLabel->frame().size.height, text);
    EXPECT_EQ(cell->replyFloorLabel->text(), "3楼");
    EXPECT_EQ(cell->replyFloorLabel->frame().origin, (ui::Point{60, 32}));
    EXPECT_EQ(cell->replyTimeLabel->frame().origin.x, cell->replyFloorLabel->right() + 10);
    EXPECT_EQ(cell->userLevelImage->image().name(), "circle_user_level9");
    EXPECT_EQ(cell->userLevelImage->frame().origin.y, 12);
    // Level 9 still has a numbered badge at y 12; level 10 switches to the manager image, which
    // sits 3 points lower.
    reply.userLevel = 10;
    fill(reply);
    EXPECT_EQ(cell->userLevelImage->image().name(), "vcircle_manage");
    EXPECT_EQ(cell->userLevelImage->frame().origin.y, 15);
}

// Forty characters are far wider than the room for a name, so the label stops at 320 - 93 = 227
// points and the badge is placed from its cut edge, not from the full text.
TEST_F(VBookDiscussDetailCellTest, ALongNicknameIsCutAndTheBadgeFollowsIt) {
    CircleReplyItem reply;
    for (int i = 0; i < 40; ++i) reply.screenName += "名";
    fill(reply);
    EXPECT_EQ(cell->customNameLabel->frame().size.width, 320 - 93);
    EXPECT_EQ(cell->userLevelImage->frame().origin.x, cell->customNameLabel->right() + 10);
}

// A short, a sixty-character and another short reply give both placements of the time in one
// block, and a row that comes after a tall one.
TEST_F(VBookDiscussDetailCellTest, NestedRepliesFitTheirRowWithTheTimeBesideOrUnderTheText) {
    const double B = 320 - 72;
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "长";
    CircleReplyItem reply;
    reply.content = "回复";
    reply.replyLists = nested({"短", longText, "短"});
    fill(reply);
    ASSERT_TRUE(cell->replyToReplyView);
    const auto layout = ReplyUserCommuintyReplyV::layoutWithItem(reply, B);
    ASSERT_EQ(layout.rows.size(), 3u);
    EXPECT_FALSE(layout.rows[0].timeUnder);
    EXPECT_TRUE(layout.rows[1].timeUnder);
    // The row after a time placed underneath has to clear both the wrapped text and that time, so
    // its offset grows by the text height and a further 48 points.
    EXPECT_EQ(layout.rows[2].y, layout.rows[1].y + layout.rows[1].textHeight + 10 + 10 + 28);
    EXPECT_EQ(cell->replyToReplyView->frame().size.height, layout.height);
    EXPECT_EQ(cell->replyToReplyView->frame().origin.y, cell->customContentLabel->bottom() + 5);
    EXPECT_LE(cell->replyToReplyView->bottom(), cell->frame().size.height) << "the block stays inside its row";
    // The rows: the name in the link colour, then the text; the time at the end of the first line or under.
    const auto row = std::dynamic_pointer_cast<ui::Label>(cell->replyToReplyView->subviews()[1]);
    ASSERT_TRUE(row);
    // The name is the single character 甲, so index 0 lies in the name and index 2 is already past
    // it, in the grey text.
    EXPECT_EQ(row->attributedText().attributesAt(0).foregroundColor, TarnLinkedLabel::linkColor());
    EXPECT_EQ(row->attributedText().attributesAt(2).foregroundColor, platform::Color::rgb(110, 110, 110));
    EXPECT_EQ(row->subviews()[0]->frame().origin.y, 0);

    // Refilled with a reply without nested replies: the block goes.
    CircleReplyItem plain;
    plain.content = "回复";
    fill(plain);
    EXPECT_FALSE(cell->replyToReplyView);
    for (const auto& view : cell->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<ReplyUserCommuintyReplyV>(view));
}

// The log records the order of callbacks as well as their arguments, so one comparison at the end
// covers opening, two actions and closing.
TEST_F(VBookDiscussDetailCellTest, TheReplyButtonOpensAndClosesTheBarWhichEndsLeftOfIt) {
    std::vector<std::string> log;
    cell->replyBtnBlock = [&](ui::Button& b) { log.push_back("reply " + std::to_string(b.isSelected())); };
    cell->userReportBlock = [&](ui::Button& b) { log.push_back("action " + std::to_string(b.tag())); };
    CircleReplyItem reply;
    reply.content = "回复";
    fill(reply);
    // The right edge stays at 277 whatever the width: 110 points put the left edge at 167, and 222
    // points put it at 55.
    EXPECT_EQ(cell->replyView->frame().size.width, 110);
    EXPECT_EQ(cell->replyView->frame().maxX(), 320 - 38 - 5);
    EXPECT_TRUE(cell->replyView->addTopBtn->isHidden());

    // One entry in the admin array is enough to widen the bar and show the delete button; the cell
    // is filled again before the bar is measured.
    cell->adminArray = {std::make_shared<UserAdminModel>()};
    fill(reply);
    EXPECT_EQ(cell->replyView->frame().size.width, 222);
    EXPECT_EQ(cell->replyView->frame().maxX(), 320 - 38 - 5);
    EXPECT_FALSE(cell->replyView->deleteBtn->isHidden());

    // The button's selected state has already flipped when the block runs, so opening logs 1 and
    // closing logs 0. The bar's own buttons are told apart by tag, 0 for report and 3 for delete.
    cell->replyBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(cell->replyView->isHidden());
    cell->replyView->reportBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->replyView->deleteBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->replyBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(cell->replyView->isHidden());
    EXPECT_EQ(log, (std::vector<std::string>{"reply 1", "action 0", "action 3", "reply 0"}));

    // A reused cell starts closed.
    cell->replyBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    fill(reply);
    EXPECT_TRUE(cell->replyView->isHidden());
    EXPECT_FALSE(cell->replyBtn->isSelected());

    // A bar without a listener ignores taps.
    auto bar = CommunityReplyV::createWithXib();
    bar->replyBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

TEST_F(VBookDiscussDetailCellTest, ALinkedTitleInAReplyReachesTheHost) {
    // Collects the tapped titles. They arrive without the 《》 marks around them, so the text 《海贼王》
    // is reported as 海贼王.
    struct Host : TarnLinkedLabelDelegate {
        std::vector<std::string> titles;
        void linkedLabel(TarnLinkedLabel&, const std::string& t) override { titles.push_back(t); }
    };
    CircleReplyItem reply;
    reply.content = "《海贼王》";
    fill(reply);
    auto host = std::make_shared<Host>();
    cell->customContentLabel->delegate = host;
    cell->customContentLabel->jumpLinkAtPoint({20, 5});
    EXPECT_EQ(host->titles, std::vector<std::string>{"海贼王"});
}

}  // namespace vbookdiscussdetailcelltest

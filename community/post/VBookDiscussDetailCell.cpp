/*
 * Lays out one reply by hand, with frames computed from the screen's width. awakeFromNib builds
 * the subviews once and ties their taps to the blocks the owner sets; contentItem then refills
 * them for a reply, reading later frames off earlier ones, so its steps depend on their order.
 * refreshCellHightWithItem works out the row height without a cell, so its width, font and margins
 * have to agree with those in contentItem. Set adminArray before contentItem, since the action bar
 * is refreshed from it during the fill.
 */
#include "community/post/VBookDiscussDetailCell.h"

#include <algorithm>

#include "community/circle/CircleUserLevel.h"
#include "community/circle/CommunityNib.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/post/CommunityReplyV.h"
#include "community/post/ReplyUserCommuintyReplyV.h"
#include "core/net/CircleReplyItem.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

const platform::Color kGrey = platform::Color::rgb(150, 150, 150);
// Shared by the height measurement and the drawn text: if the two sizes differed, long replies
// would be cut off or leave a gap.
constexpr double kTextFontSize = 15;

// The screen's width is used rather than the cell's own because the static height method has no
// cell to ask.
double rowWidth() { return platform::Screen::bounds().width; }

std::shared_ptr<ui::Label> smallGreyLabel(const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(platform::Font::systemFontOfSize(12));
    label->setTextColor(kGrey);
    label->setBackgroundColor(platform::Color::clear());
    return label;
}

}  // namespace

// Makes no subviews: they come in awakeFromNib, which has to run before contentItem touches them.
VBookDiscussDetailCell::VBookDiscussDetailCell(std::string reuseIdentifier)
    : ui::TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<VBookDiscussDetailCell> VBookDiscussDetailCell::createWithXib() {
    return createCommunityViewWithXib<VBookDiscussDetailCell>();
}

double VBookDiscussDetailCell::refreshCellHightWithItem(const CircleReplyItem& item, ui::IndexPath) {
    // The 72 is the text's left edge at 60 plus 12 on the right, the same width contentItem gives
    // the label.
    const double text = Tool::getStringHeightWithStr(item.content, platform::Font::systemFontOfSize(kTextFontSize),
                                                     rowWidth() - 72);
    // The 68 is the 55 above the text (12 top, 20 name, 18 floor line, 5 gap), 5 between text and
    // nested block and 8 below. Text of 36 with a block of 50 gives 154: text 55 to 91, block 96
    // to 146.
    return ReplyUserCommuintyReplyV::getReplyHeightWithItem(item) + text + 68;
}

// Meant to run once per cell, as another run would add a second set of subviews. Empty frames here
// are placeholders that contentItem replaces.
void VBookDiscussDetailCell::awakeFromNib() {
    const double W = rowWidth();
    setFrame(ui::Rect{0, 0, W, 100});
    customContentLabel = ui::make<TarnLinkedLabel>(ui::Rect{});
    customContentLabel->setFont(platform::Font::systemFontOfSize(kTextFontSize));
    customContentLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    addSubview(customContentLabel);
    customNameLabel = ui::make<ui::Label>(ui::Rect{});
    customNameLabel->setFont(platform::Font::systemFontOfSize(15));
    customNameLabel->setTextColor(platform::Color::rgb(53, 53, 53));
    customNameLabel->setBackgroundColor(platform::Color::clear());
    addSubview(customNameLabel);
    userLevelImage = ui::make<ui::ImageView>(ui::Rect{});
    addSubview(userLevelImage);
    userIconImage = ui::make<ui::ImageView>(ui::Rect{11, 11, 41, 41});
    // Half of the 41-point side turns the square into a circle; the clipping below cuts the
    // picture to it.
    userIconImage->layer().setCornerRadius(20.5);
    userIconImage->setClipsToBounds(true);
    userIconImage->setUserInteractionEnabled(true);
    addSubview(userIconImage);
    replyFloorLabel = smallGreyLabel(ui::Rect{0, 0, 100, 18});
    addSubview(replyFloorLabel);
    segmentView = ui::make<ui::View>(ui::Rect{0, 0, 1, 8});
    segmentView->setBackgroundColor(platform::Color::rgb(243, 243, 243));
    addSubview(segmentView);
    replyTimeLabel = smallGreyLabel(ui::Rect{0, 0, 200, 18});
    addSubview(replyTimeLabel);
    replyBtn = ui::make<ui::Button>(ui::Rect{W - 38, 14, 28, 22});
    replyBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    replyBtn->setBackgroundImage(platform::Image::named("discuss_community_reply_nor"), ui::ControlStates::Normal);
    replyBtn->setBackgroundImage(platform::Image::named("discuss_community_reply_sel"), ui::ControlStates::Selected);
    addSubview(replyBtn);
    replyView = CommunityReplyV::createWithXib();
    replyView->setHidden(true);
    addSubview(replyView);

    // The cell owns the views that hold these handlers, so a strong capture would form a cycle and
    // keep the cell alive. shared_from_this also needs a shared owner, which rules out doing this
    // in the constructor.
    std::weak_ptr<VBookDiscussDetailCell> weakSelf = std::static_pointer_cast<VBookDiscussDetailCell>(shared_from_this());
    handleControlEvent(*replyBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
        if (auto self = weakSelf.lock()) self->clickReplyBtn(static_cast<ui::Button&>(control));
    });
    replyView->clickBtnBlock = [weakSelf](ui::Button& button) {
        auto self = weakSelf.lock();
        if (self && self->userReportBlock) self->userReportBlock(button);
    };
    // Reads item_ at the moment of the tap, so a reused cell reports the reply it shows now;
    // before the first fill the tap does nothing.
    addTagEvenBlock(*userIconImage, [weakSelf](ui::View&) {
        auto self = weakSelf.lock();
        if (self && self->userImgSkipBlock && self->item_) self->userImgSkipBlock(self->item_);
    });
}

// The button's selected state decides whether the bar shows. replyBtnBlock runs last, so the owner
// sees the new state of both.
void VBookDiscussDetailCell::clickReplyBtn(ui::Button& button) {
    button.setSelected(!button.isSelected());
    replyView->setHidden(!button.isSelected());
    if (replyBtnBlock) replyBtnBlock(button);
}

void VBookDiscussDetailCell::contentItem(const std::shared_ptr<CircleReplyItem>& item, ui::IndexPath) {
    // A null reply leaves the cell showing the previous one.
    if (!item) return;
    item_ = item;
    const auto& reply = *item;
    const double W = rowWidth();

    // 1. A closed bar, an unselected button, no nested block of the previous reply. The bar shows
    // this reply's state, never that of the reply the cell showed before: its hot button is selected
    // when the reply is hot; a deleted reply has left the list, so delete starts unselected.
    replyView->setHidden(true);
    // Resetting the pointer alone would leave the old block on screen, because the cell still
    // holds it as a subview.
    if (replyToReplyView) replyToReplyView->removeFromSuperview();
    replyToReplyView.reset();
    replyBtn->setSelected(false);
    replyView->addTopBtn->setSelected(reply.topType == 2);
    replyView->deleteBtn->setSelected(false);

    // 2. Avatar.
    platform::net::setImageWithURL(userIconImage, reply.profileImageUrl, platform::Image::named("circle_avatar_placeholder"));

    // 3. Nickname, cut to the room left of the badge.
    const auto nameFont = platform::Font::systemFontOfSize(15);
    // The badge is still zero wide on the first fill and 18 afterwards, so the measuring limit
    // varies; the W - 93 cap below holds in both cases. On a 320-point screen the name gets at
    // most 227 points.
    const double nameWidth =
        Tool::getStringSizeWithString(reply.screenName, nameFont, W - 72 - userLevelImage->frame().size.width).width;
    customNameLabel->setFrame(ui::Rect{60, 12, std::min(nameWidth, W - 93), 20});
    customNameLabel->setText(reply.screenName);

    // 4. Badge.
    const bool manager = reply.userLevel >= 10;
    // Placed off the nickname's final right edge, so the name has to be framed first. A level of
    // 10 or more counts as manager and sits 3 points lower.
    userLevelImage->setFrame(ui::Rect{customNameLabel->right() + 10, manager ? 15.0 : 12.0, 18, 16});
    userLevelImage->setImage(circleUserLevelImage(reply.userLevel));

    // 5. Time and floor.
    replyTimeLabel->setText(Tool::commentTime(reply.createtime));
    replyFloorLabel->setText(std::to_string(reply.position) + "楼");

    // 6. Text.
    customContentLabel->setFrame(
        ui::Rect{60, customNameLabel->bottom() + replyTimeLabel->frame().size.height + 5, W - 72, 0});
    // The label starts with zero height and takes its real height from adjustLabelHeight once the
    // item is set and drawn. This has to finish before the nested block, which hangs from the
    // text's bottom edge.
    TarnLinkedItem text;
    text.content = reply.content;
    text.textColor = platform::Color::rgb(110, 110, 110);
    text.fontSize = kTextFontSize;
    text.ignoreTapGesture = false;
    customContentLabel->setItem(text);
    customContentLabel->drawLabel();
    customContentLabel->setHeight(customContentLabel->adjustLabelHeight());

    // 7. The action bar, its right edge 5 points left of the reply button.
    replyView->setFrame(ui::Rect{W - replyBtn->frame().size.width - 15, 9, 0, CommunityReplyV::kHeight});
    // The bar goes in with zero width, so its x is set again after this call, from the width it
    // then has. At 320 points the right edge lands on 277 and the button starts at 282.
    replyView->refreshViewWithUserAdmin(adminArray);
    replyView->setX(W - 15 - replyBtn->frame().size.width - replyView->frame().size.width);

    // 9. Floor, divider and time on the second line.
    const auto floorSize = Tool::getStringSizeWithString(replyFloorLabel->text(), replyFloorLabel->font(), 200);
    // Measured from the new floor text, since the time label and divider are placed off this
    // label's right edge. The divider sits in the middle of the 10-point gap between them.
    replyFloorLabel->setFrame(ui::Rect{customContentLabel->frame().origin.x, customNameLabel->bottom(), floorSize.width,
                                       replyFloorLabel->frame().size.height});
    replyTimeLabel->setFrame(ui::Rect{replyFloorLabel->right() + 10, replyFloorLabel->frame().origin.y,
                                      replyTimeLabel->frame().size.width, replyTimeLabel->frame().size.height});
    segmentView->setFrame(ui::Rect{replyFloorLabel->right() + 5, replyFloorLabel->frame().origin.y + 6, 1, 8});

    // 10. Nested replies.
    if (reply.replyLists.is_array() && !reply.replyLists.empty()) {
        // The block is created anew on each fill that has nested replies; a reply whose list is
        // missing, not an array or empty gets none.
        const auto& textFrame = customContentLabel->frame();
        replyToReplyView = ui::make<ReplyUserCommuintyReplyV>(
            ui::Rect{textFrame.origin.x, textFrame.maxY() + 5, textFrame.size.width, 50});
        replyToReplyView->refreshViewWithItem(reply);
        addSubview(replyToReplyView);
    }
}

/*
 * Builds one topic row, fills it from a `CommunityItem` and passes its taps to the host's blocks.
 * The constructor makes the fixed views, `awakeFromNib` adds images, tap handlers, the linked text
 * label and the comic block, and `contentItem` then fills everything for each topic. `contentItem`
 * uses views that only `awakeFromNib` creates, so that order must hold. The row flows downward:
 * `refreshPicImageY` places the text and returns the y at which the comic block or the picture
 * grid starts. `item_` is the topic that avatar and comic taps report, and `topMarkTrail_` lets a
 * layout pass repeat the last pin position.
 */
#include "community/circle/VBookDiscussCell.h"

#include <algorithm>
#include <cmath>

#include "community/circle/CircleUserLevel.h"
#include "community/circle/CommunityNib.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "core/net/CommunityItem.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

const platform::Color kTopicCountColor = platform::Color::rgb(150, 150, 150);
const platform::Color kTopicPraisedColor = platform::Color::rgb(154, 196, 34, 0.88);
const platform::Color kButtonBorder = platform::Color::rgb(206, 206, 206);
// These sizes are shared by the constructor, `layoutSubviews` and `placeTopMark`, so that the
// first frames and the later ones agree.
constexpr double kMarkWidth = 45, kMarkHeight = 22;
constexpr double kButtonWidth = 65, kButtonHeight = 28;

void styleCountButton(ui::Button& button) {
    button.layer().setCornerRadius(3);
    button.layer().setBorderWidth(1);
    button.layer().setBorderColor(kButtonBorder);
    button.setTitleColor(kTopicCountColor, ui::ControlStates::Normal);
    button.titleLabel()->setFont(platform::Font::systemFontOfSize(13));
}

}  // namespace

VBookDiscussCell::VBookDiscussCell() : ui::TableViewCell(Style::Default, kNibName) {
    // The interface description's layout: the author row, the title under it, the two buttons at
    // the bottom right.
    const double width = platform::Screen::bounds().width;
    // The height of 134 is only a starting value; once the table gives the row its real height,
    // `layoutSubviews` moves the buttons and marks.
    setFrame(ui::Rect{0, 0, width, 134});
    userIconImage = ui::make<RoundCornerImageView>(ui::Rect{11, 12, 36, 36});
    addSubview(userIconImage);
    userNameLabel = ui::make<ui::Label>(ui::Rect{57, 12, width - 160, 18});
    userNameLabel->setFont(platform::Font::systemFontOfSize(14));
    userNameLabel->setTextColor(platform::Color::rgb(80, 80, 80));
    addSubview(userNameLabel);
    userLevelImage = ui::make<ui::ImageView>(ui::Rect{57, 33, 18, 16});
    addSubview(userLevelImage);
    userPostCummentTimeLabel = ui::make<ui::Label>(ui::Rect{81, 33, 120, 16});
    userPostCummentTimeLabel->setFont(platform::Font::systemFontOfSize(12));
    userPostCummentTimeLabel->setTextColor(kTopicCountColor);
    addSubview(userPostCummentTimeLabel);
    postsTitleLabel = ui::make<ui::Label>(ui::Rect{11, 58, width - 22, 21});
    postsTitleLabel->setFont(platform::Font::systemFontOfSize(16));
    postsTitleLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    addSubview(postsTitleLabel);
    // Both marks start in the same top right corner. `contentItem` moves the pin aside when the
    // two can show together.
    titleAddCreamImageView = ui::make<ui::ImageView>(ui::Rect{width - kMarkWidth, 0, kMarkWidth, kMarkHeight});
    addSubview(titleAddCreamImageView);
    titleAddTopImageView = ui::make<ui::ImageView>(ui::Rect{width - kMarkWidth, 0, kMarkWidth, kMarkHeight});
    addSubview(titleAddTopImageView);
    // The positions match those of `layoutSubviews` for a 134-point row. At a width of 375 this
    // button starts at 226 and the reply button at 299, 8 points apart, and the top of both is 134
    // - 28 - 10 = 96.
    postsSupportBtn = ui::make<ui::Button>(ui::Rect{width - 2 * kButtonWidth - 19, 96, kButtonWidth, kButtonHeight});
    addSubview(postsSupportBtn);
    postsIssueBtn = ui::make<ui::Button>(ui::Rect{width - kButtonWidth - 11, 96, kButtonWidth, kButtonHeight});
    addSubview(postsIssueBtn);
}

std::shared_ptr<VBookDiscussCell> VBookDiscussCell::createWithXib() {
    return createCommunityViewWithXib<VBookDiscussCell>();
}

// The leading space keeps the number off the button's icon. A count of 12 gives " 12" and -3 gives
// " 0".
std::string VBookDiscussCell::countTitle(long long count) { return " " + std::to_string(std::max(0LL, count)); }

// Has to run once, after a `shared_ptr` owns the cell, because the handlers take a weak pointer
// from `shared_from_this`. A second run would add another text label and replace the comic block.
void VBookDiscussCell::awakeFromNib() {
    // Half the width makes the square avatar a circle: 36 points wide gives a radius of 18.
    userIconImage->setCornerRadius(userIconImage->frame().size.width / 2);
    titleAddCreamImageView->setHidden(true);
    titleAddTopImageView->setHidden(true);
    titleAddCreamImageView->setImage(platform::Image::named("vcircle_title _add_cream"));
    titleAddTopImageView->setImage(platform::Image::named("vcircle_title _add_top"));

    postsSupportBtn->setImage(platform::Image::named("circle_praise_cancel"), ui::ControlStates::Normal);
    postsSupportBtn->setImage(platform::Image::named("vdiscuss_full_heart"), ui::ControlStates::Selected);
    styleCountButton(*postsSupportBtn);
    postsIssueBtn->setImage(platform::Image::named("vdiscuss_comment_nor"), ui::ControlStates::Normal);
    styleCountButton(*postsIssueBtn);
    // The cell owns the controls that hold these handlers, so a strong pointer in them would form
    // a cycle and keep the cell alive.
    std::weak_ptr<VBookDiscussCell> weakSelf = std::static_pointer_cast<VBookDiscussCell>(shared_from_this());
    // The cell's taps, installed once for its life: each reports the topic bound at the moment of
    // the tap, however often the cell is filled.
    handleControlEvent(*postsSupportBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
        if (auto self = weakSelf.lock()) self->clickSupportBtn(static_cast<ui::Button&>(control));
    });
    handleControlEvent(*postsIssueBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control& control) {
        if (auto self = weakSelf.lock()) self->clickCommunityBtn(static_cast<ui::Button&>(control));
    });
    userIconImage->setUserInteractionEnabled(true);
    addTagEvenBlock(*userIconImage, [weakSelf](ui::View&) {
        auto self = weakSelf.lock();
        if (self && self->userImgSkipBlock && self->item_) self->userImgSkipBlock(self->item_);
    });

    // Larger screens get larger title and name fonts: 18 and 16 here, 17 and 15 in the next
    // branch. Other devices keep the constructor's 16 and 14. Only the fonts change; the label
    // frames stay as they are.
    if (M2DeviceHelper::isIphone6PlusScreen() || M2DeviceHelper::isIpadSeries()) {
        postsTitleLabel->setFont(platform::Font::systemFontOfSize(18));
        userNameLabel->setFont(platform::Font::systemFontOfSize(16));
    } else if (M2DeviceHelper::isIphone6Screen()) {
        postsTitleLabel->setFont(platform::Font::systemFontOfSize(17));
        userNameLabel->setFont(platform::Font::systemFontOfSize(15));
    }

    // The label has no height until `refreshPicImageY` measures a text. The comic block is created
    // here too but joins the cell only when a review is shown.
    customContentLabel = ui::make<TarnLinkedLabel>(ui::Rect{11, 0, platform::Screen::bounds().width - 22, 0});
    customContentLabel->setBackgroundColor(platform::Color::clear());
    addSubview(customContentLabel);
    bookView = VCommunityBookCoverView::createWithXib();
}

// The trail is the gap between the pin and the right edge. In a 375-point row, 52 puts the pin at
// x 278, ending 7 points before the boutique mark at 330, while 0 puts it at 330, in the corner
// itself. The value is stored because the cell's width can change after the topic is filled in.
void VBookDiscussCell::placeTopMark(double trail) {
    topMarkTrail_ = trail;
    const double width = bounds().size.width;
    titleAddTopImageView->setFrame(ui::Rect{width - trail - kMarkWidth, 0, kMarkWidth, kMarkHeight});
}

void VBookDiscussCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto box = bounds();
    // The buttons keep to the bottom right corner whatever the row's height.
    postsIssueBtn->setFrame(ui::Rect{box.size.width - kButtonWidth - 11, box.size.height - kButtonHeight - 10,
                                     kButtonWidth, kButtonHeight});
    postsSupportBtn->setFrame(ui::Rect{postsIssueBtn->frame().origin.x - kButtonWidth - 8,
                                       box.size.height - kButtonHeight - 10, kButtonWidth, kButtonHeight});
    titleAddCreamImageView->setFrame(ui::Rect{box.size.width - kMarkWidth, 0, kMarkWidth, kMarkHeight});
    // Replays the stored trail against the current width, so a layout pass doesn't undo the
    // placement made for the topic.
    placeTopMark(topMarkTrail_);
}

// A null item leaves the cell as it was, previous topic included. Otherwise every part is either
// set or hidden, since the cell may still carry another topic's state. The section of `indexPath`
// goes into the button tags.
void VBookDiscussCell::contentItem(const std::shared_ptr<CommunityItem>& item, ui::IndexPath indexPath) {
    if (!item) return;
    item_ = item;
    const auto& topic = *item;

    // 1. Marks.
    titleAddTopImageView->setHidden(topic.toptype != 2);
    // A boutique topic reserves the corner for its own mark and shifts the pin left, even if the
    // pin is hidden. A pinned topic without that mark takes the corner with a different image.
    // When neither applies the old trail stays, which doesn't show because the pin is hidden.
    if (topic.isgood == 1) {
        titleAddCreamImageView->setHidden(false);
        placeTopMark(52);
        titleAddTopImageView->setImage(platform::Image::named("vcircle_title _add_top"));
    } else {
        titleAddCreamImageView->setHidden(true);
        if (topic.toptype == 2) {
            placeTopMark(0);
            titleAddTopImageView->setImage(platform::Image::named("vcircle_title _add_top_right"));
        }
    }

    // 2. Avatar (its tap is installed once, with the cell).
    platform::net::setImageWithURL(userIconImage, topic.profileimageurl, platform::Image::named("circle_avatar_placeholder"));
    std::weak_ptr<VBookDiscussCell> weakSelf = std::static_pointer_cast<VBookDiscussCell>(shared_from_this());

    // 3. Level badge.
    userLevelImage->setImage(circleUserLevelImage(topic.userlevel));

    // 4. Texts.
    userNameLabel->setText(topic.screenname);
    userPostCummentTimeLabel->setText(Tool::commentTime(topic.createtime));
    postsTitleLabel->setText(topic.title);

    // 5. Counts.
    postsIssueBtn->setTitle(countTitle(topic.replycount), ui::ControlStates::Normal);
    postsIssueBtn->setTitleColor(kTopicCountColor, ui::ControlStates::Normal);
    postsSupportBtn->setTitle(countTitle(topic.praisenum), ui::ControlStates::Normal);
    // Color and selected state are both set on each fill, so a praised topic's look does not pass
    // to the next one.
    postsSupportBtn->setTitleColor(topic.ispraised ? kTopicPraisedColor : kTopicCountColor, ui::ControlStates::Normal);
    postsSupportBtn->setSelected(topic.ispraised);
    // `clickCommunityBtn` hands this tag to the host, so the host receives a section, not a row.
    postsSupportBtn->setTag(indexPath.section);
    postsIssueBtn->setTag(indexPath.section);

    // 6. Nothing of the previous topic's media stays.
    if (imageCoverView) {
        // The grid is rebuilt for each topic and thrown away here, whereas the comic block is only
        // hidden, because the cell reuses the same one.
        imageCoverView->setHidden(true);
        imageCoverView->removeFromSuperview();
        imageCoverView.reset();
    }
    bookView->setHidden(true);

    // 7. Text, and where the media start.
    imageTop = refreshPicImageY(topic);

    if (topic.discusstype == 1) {
        // 8. A book review: the comic block, unless the host keeps it out.
        if (topic.isHideBook()) return;
        bookView->setHidden(false);
        bookView->layer().setBorderWidth(1);
        bookView->layer().setBorderColor(platform::Color::rgb(218, 218, 220));
        // Only the origin changes; the block keeps the size it already has.
        bookView->setFrame(ui::Rect{11, imageTop, bookView->frame().size.width, bookView->frame().size.height});
        addSubview(bookView);
        bookView->refreshViewWithItem(item);
        // These blocks are set again on each fill but hold the cell weakly, as the cell owns the
        // block. A tap on the comic reads `item_` when it happens, while the collect tap passes on
        // the item that the block itself hands over.
        bookView->skipBlock = [weakSelf](ui::Button&) {
            auto self = weakSelf.lock();
            if (self && self->skipBlock && self->item_) self->skipBlock(self->item_->bigbookid);
        };
        bookView->collectBlock = [weakSelf](const std::shared_ptr<CommunityItem>& shown) {
            auto self = weakSelf.lock();
            if (self && self->collectBlock) self->collectBlock(shown);
        };
        return;
    }

    // 9. Any other kind: the picture grid.
    bookView->removeFromSuperview();
    // Without pictures `imageCoverView` stays null, as it was reset above.
    if (!topic.hasPictures()) return;
    const std::size_t count = topic.picurls.size();
    auto area = ui::make<ui::View>(ui::Rect{0, imageTop, platform::Screen::bounds().width, 0});
    // A single picture is shown larger, 158 points square; two or more are 88 each.
    imageW = count == 1 ? 158 : 88;
    const auto placeholder = platform::Image::named("place_hold_img_h");
    double areaHeight = 0;
    // Pictures beyond `kItemCount` are left out, though `count` still holds the full number when
    // the size and columns are chosen.
    for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(kItemCount); ++i) {
        // Four pictures form a 2 by 2 square; other counts use rows of three. With 88-point
        // pictures the step is 96, so the columns start at 12, 108 and 204. The last of four
        // (index 3) falls in column 1, row 1, at x 108 and y 96.
        const std::size_t columns = count == 4 ? 2 : 3;
        const double x = std::floor(12 + static_cast<double>(i % columns) * (imageW + 8));
        const double y = std::floor(static_cast<double>(i / columns) * (imageW + 8));
        auto picture = ui::make<ui::ImageView>(ui::Rect{x, y, imageW, imageW});
        platform::net::setImageWithURL(picture, strValue(topic.picurls[i], "smallpicture", ""), placeholder);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        area->addSubview(picture);
        // Ends as the bottom of the lowest row: 88 for three pictures, 184 for four and 280 for
        // nine.
        areaHeight = std::max(areaHeight, y + imageW);
    }
    area->setHeight(areaHeight);
    // Kept as a member so that the next fill can find this grid and remove it.
    imageCoverView = area;
    addSubview(area);
}

// Expects the title label to hold this item's title already, since the text's position is read
// from the label; `contentItem` sets it first. The title frame runs from y 58 to 79. With neither
// title nor text the result is 68, and with a title alone 89. A hidden text label is also set to
// height 0, so no height stays from an earlier topic.
double VBookDiscussCell::refreshPicImageY(const CommunityItem& item) {
    const auto titleFrame = postsTitleLabel->frame();
    if (item.title.empty() && item.content.empty()) {
        customContentLabel->setHeight(0);
        customContentLabel->setHidden(true);
        return titleFrame.origin.y + 10;
    }
    if (item.content.empty()) {
        customContentLabel->setHeight(0);
        customContentLabel->setHidden(true);
        return titleFrame.maxY() + 10;
    }
    // Text moves up into the title's place when there is no title, to y 58; under a title it
    // starts at 84.
    const double y = postsTitleLabel->text().empty() ? titleFrame.origin.y : titleFrame.maxY() + 5;
    customContentLabel->setHidden(false);
    // The width is fixed before the text is drawn and measured, and the height of 0 is a
    // placeholder until then.
    customContentLabel->setFrame(ui::Rect{11, y, platform::Screen::bounds().width - 22, 0});
    TarnLinkedItem linked;
    linked.content = item.content;
    linked.textColor = platform::Color::rgb(110, 110, 110);
    linked.fontSize = 15;
    linked.ignoreTapGesture = true;  // a tap on the text selects the cell
    customContentLabel->setItem(linked);
    customContentLabel->drawLabel();
    // Text that stays under the cap is followed by a 10-point gap; text that reaches the cap gets
    // none. Under a title, a 40-point text ends at 124 and the media start at 134, while a
    // 100-point text is cut to 70 and both values are 154.
    const double height = std::min(customContentLabel->adjustLabelHeight(), kTextCap);
    customContentLabel->setHeight(height);
    return height < kTextCap ? customContentLabel->bottom() + 10 : customContentLabel->bottom();
}

// With a user id present, the heart flips before the host's block runs, so the block sees the new
// state in `isSelected`. Without one the heart stays as it was, but the block is still called and
// can react. The count and its color are not changed here; `contentItem` sets them.
void VBookDiscussCell::clickSupportBtn(ui::Button& button) {
    if (!GlobalUserInfo::sharedInstance().uid().empty()) button.setSelected(!button.isSelected());
    if (supportBlock) supportBlock(button);
}

// The tag is the section stored by the last `contentItem`, so it is only as current as that fill:
// if sections shift, the cell must be filled again.
void VBookDiscussCell::clickCommunityBtn(ui::Button& button) {
    if (communtiyBlock) communtiyBlock(button.tag());
}

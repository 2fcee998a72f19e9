/*
 * Stacks the head of a topic page from top to bottom: author row, title and text, pictures, comic
 * block, then the like strip and the no-reply view. refreshViewHeightWithItem runs the fill, each
 * layout step returning the y where the next one starts. The end of the topic's own content is
 * kept in h2_, so layoutLowerPart can move the lower views and reset the height when likers or
 * replies change, without laying out the topic again. Taps on pictures, links and the comic block
 * are passed on through blocks the owner sets, and an unset block is skipped.
 */
#include "community/post/VDiscussDetailHeadV.h"

#include <algorithm>

#include "community/circle/CircleUserLevel.h"
#include "community/circle/CommunityNib.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VCommunityBookCoverView.h"
#include "community/post/NoReplyV.h"
#include "community/post/VDiscussReplyV.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIViewCO.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

constexpr double kBadgeWidth = 45, kBadgeHeight = 22;
constexpr double kMinTitleHeight = 21;
const platform::Color kSeparator = platform::Color::rgb(247, 245, 248);

double screenWidth() { return platform::Screen::bounds().width; }

// Used both to draw the title and to measure it, so the computed height fits the text shown.
platform::Font titleFont() {
    const bool large = M2DeviceHelper::isIphone6Screen() || M2DeviceHelper::isIphone6PlusScreen() ||
                       M2DeviceHelper::isIpadSeries();
    return platform::Font::boldSystemFontOfSize(large ? 19 : 15);
}

double contentFontSize() {
    if (M2DeviceHelper::isIphone6PlusScreen() || M2DeviceHelper::isIpadSeries()) return 18;
    if (M2DeviceHelper::isIphone6Screen()) return 17;
    return 14;
}

}  // namespace

// Positions assume a 320-point width; awakeFromNib refits what depends on the real screen and adds
// the remaining views.
VDiscussDetailHeadV::VDiscussDetailHeadV() : ui::View(ui::Rect{0, 0, 320, 200}) {
    // The interface description's author row: avatar, nickname, level badge and time, and the two
    // badges at the top right.
    userIconImage = ui::make<ui::ImageView>(ui::Rect{11, 12, 41, 41});
    addSubview(userIconImage);
    userNameLabel = ui::make<ui::Label>(ui::Rect{62, 13, 140, 18});
    userNameLabel->setFont(platform::Font::systemFontOfSize(15));
    userNameLabel->setTextColor(platform::Color::rgb(80, 80, 80));
    addSubview(userNameLabel);
    userLevelImage = ui::make<ui::ImageView>(ui::Rect{62, 35, 18, 16});
    addSubview(userLevelImage);
    userPostCummentTimeLabel = ui::make<ui::Label>(ui::Rect{86, 35, 150, 16});
    userPostCummentTimeLabel->setFont(platform::Font::systemFontOfSize(12));
    userPostCummentTimeLabel->setTextColor(platform::Color::rgb(150, 150, 150));
    addSubview(userPostCummentTimeLabel);
    addCreamImageView = ui::make<ui::ImageView>(ui::Rect{320 - kBadgeWidth, 0, kBadgeWidth, kBadgeHeight});
    addSubview(addCreamImageView);
    addTopImageView = ui::make<ui::ImageView>(ui::Rect{320 - kBadgeWidth, 0, kBadgeWidth, kBadgeHeight});
    addSubview(addTopImageView);
}

std::shared_ptr<VDiscussDetailHeadV> VDiscussDetailHeadV::createWithXib() {
    return createCommunityViewWithXib<VDiscussDetailHeadV>();
}

// Needs the constructor's views and a shared owner, because shared_from_this is used for the
// text's delegate. The height stays as it was until a topic is filled in.
void VDiscussDetailHeadV::awakeFromNib() {
    const double W = screenWidth();
    setFrame(ui::Rect{0, 0, W, frame().size.height});
    // Only this badge gets a fixed place; fillAuthorRow positions the other, since its x depends
    // on whether both show.
    addCreamImageView->setFrame(ui::Rect{W - kBadgeWidth, 0, kBadgeWidth, kBadgeHeight});
    addCreamImageView->setImage(platform::Image::named("vcircle_title _add_cream"));
    addTopImageView->setImage(platform::Image::named("vcircle_title _add_top"));
    // Keeps the name clear of two badges: at 320 points it ends at 202, and the left badge starts
    // at 223.
    userNameLabel->setWidth(W - 180);

    customTitleLabel = ui::make<ui::Label>(ui::Rect{11, 0, W - 22, 0});
    customTitleLabel->setFont(titleFont());
    customTitleLabel->setTextColor(platform::Color::rgb(53, 53, 53));
    customTitleLabel->setNumberOfLines(0);
    customTitleLabel->setLineBreakMode(ui::LineBreakMode::WordWrapping);
    customTitleLabel->setBackgroundColor(platform::Color::clear());
    addSubview(customTitleLabel);
    // Title and text start with zero height; layoutTitleAndContent gives them their y and height
    // for each topic.
    customContentLabel = ui::make<TarnLinkedLabel>(ui::Rect{11, 0, W - 22, 0});
    customContentLabel->delegate = std::static_pointer_cast<VDiscussDetailHeadV>(shared_from_this());
    addSubview(customContentLabel);

    discussReplyV = VDiscussReplyV::createWithXib();
    addSubview(discussReplyV);
    lineView = ui::make<ui::View>(ui::Rect{0, 0, W, 10});
    lineView->setBackgroundColor(kSeparator);
    addSubview(lineView);
    noReplyView = NoReplyV::createWithXib();
    noReplyView->setHidden(true);
    addSubview(noReplyView);
}

// Scales the picture to the given width, keeping its proportions. A width or height that isn't
// positive selects kFallbackRatio, which also avoids dividing by zero. A 600 by 300 picture at
// width 298 has ratio 2 and becomes 149 high.
double VDiscussDetailHeadV::pictureHeight(const platform::Value& record, double width) {
    const double w = floatValue(record, "width");
    const double h = floatValue(record, "height");
    const double ratio = (w > 0 && h > 0) ? w / h : kFallbackRatio;
    return width / ratio;
}

void VDiscussDetailHeadV::fillAuthorRow(const CommunityItem& item) {
    const bool pinned = item.toptype == 2;
    const bool boutique = item.isgood != 0;
    addTopImageView->setHidden(!pinned);
    addCreamImageView->setHidden(!boutique);
    const double W = screenWidth();
    if (pinned) {
        // With both badges the pinned one moves 52 points left: at 320 points it spans 223 to 268,
        // the other 275 to 320. Alone it takes the corner and a different image.
        const double trail = boutique ? 52 : 0;
        addTopImageView->setFrame(ui::Rect{W - trail - kBadgeWidth, 0, kBadgeWidth, kBadgeHeight});
        addTopImageView->setImage(
            platform::Image::named(boutique ? "vcircle_title _add_top" : "vcircle_title _add_top_right"));
    }
    userIconImage->layer().setCornerRadius(20.5);
    userIconImage->setClipsToBounds(true);
    platform::net::setImageWithURL(userIconImage, item.profileimageurl, platform::Image::named("circle_avatar_placeholder"));
    userLevelImage->setImage(circleUserLevelImage(item.userlevel));
    userNameLabel->setText(item.screenname);
    userPostCummentTimeLabel->setText(Tool::commentTime(item.createtime));
}

// Returns the y where the pictures start. The author row ends at 51, so the first text starts at
// 66, which is also the result when title and content are both empty.
double VDiscussDetailHeadV::layoutTitleAndContent(const CommunityItem& item) {
    const double W = screenWidth();
    const double firstTop = userPostCummentTimeLabel->bottom() + 15;
    const bool hasTitle = !item.title.empty();
    const bool hasContent = !item.content.empty();
    customTitleLabel->setText(hasTitle ? item.title : std::string());
    customTitleLabel->setHidden(!hasTitle);
    customContentLabel->setHidden(!hasContent);
    if (!hasTitle && !hasContent) return firstTop;

    double titleHeight = kMinTitleHeight;
    if (hasTitle) {
        // The minimum keeps a short title at least 21 points high, the height that the constant in
        // the last return is based on.
        titleHeight = std::max(Tool::getStringSizeWithString(item.title, titleFont(), W - 22).height, kMinTitleHeight);
        customTitleLabel->setFrame(ui::Rect{11, firstTop, W - 22, titleHeight});
    }
    // This is 66 plus the title plus 5 points of space: a 21-point title returns 92.
    if (!hasContent) return titleHeight + 71;

    TarnLinkedItem text;
    text.content = item.content;
    text.textColor = platform::Color::rgb(110, 110, 110);
    text.fontSize = contentFontSize();
    text.ignoreTapGesture = false;
    // The title's bottom edge is read only when there is a title; otherwise its frame may still
    // belong to the previous topic.
    const double top = hasTitle ? customTitleLabel->bottom() + 5 : firstTop;
    customContentLabel->setFrame(ui::Rect{11, top, W - 22, 0});
    customContentLabel->setItem(text);
    customContentLabel->drawLabel();
    // The height is known only after the item is set and drawn at the final width, so these calls
    // keep their order.
    const double contentHeight = customContentLabel->adjustLabelHeight();
    customContentLabel->setHeight(contentHeight);
    // The 95 already includes a 21-point title, so only the excess is added. A title of 40 and
    // text of 100 give 214: the text runs from 111 to 211, leaving 3 points.
    return contentHeight + 95 + (hasTitle ? titleHeight - kMinTitleHeight : 0);
}

double VDiscussDetailHeadV::layoutPictures(const CommunityItem& item, double top) {
    // Old pictures go before the array check, so a topic without pictures also clears those of the
    // previous one.
    for (const auto& picture : pictureViews) picture->removeFromSuperview();
    pictureViews.clear();
    if (!item.picurls.is_array()) return top;
    const double width = screenWidth() - 22;
    double bottom = top;
    const auto placeholder = platform::Image::named("place_hold_img_v");
    std::weak_ptr<VDiscussDetailHeadV> weakSelf = std::static_pointer_cast<VDiscussDetailHeadV>(shared_from_this());
    for (const auto& record : item.picurls) {
        // Each picture starts 10 points under the one before. From a top of 214, two pictures of
        // 149 span 224 to 373 and 383 to 532, and 532 is returned. An empty array returns the top
        // unchanged.
        auto picture = ui::make<ui::ImageView>(ui::Rect{11, bottom + 10, width, pictureHeight(record, width)});
        platform::net::setImageWithURL(picture, strValue(record, "bigpicture", ""), placeholder);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        // The record is captured by value because the loop's reference ends with the pass. The
        // head is captured weakly, since it owns the picture that holds this block.
        addTagEvenBlock(*picture, [weakSelf, record](ui::View& tapped) {
            auto self = weakSelf.lock();
            if (self && self->skipImageBlock) self->skipImageBlock(static_cast<ui::ImageView&>(tapped), record);
        });
        addSubview(picture);
        pictureViews.push_back(picture);
        bottom = picture->bottom();
    }
    return bottom;
}

// Rebuilds the block on every fill and returns its bottom edge, or the unchanged top when the
// topic is not of type 1. The old block is removed first, so switching to another type leaves
// nothing behind.
double VDiscussDetailHeadV::layoutComicBlock(const std::shared_ptr<CommunityItem>& item, double top) {
    if (bookView) bookView->removeFromSuperview();
    bookView.reset();
    if (item->discusstype != 1) return top;
    bookView = VCommunityBookCoverView::createWithXib();
    bookView->layer().setBorderWidth(1);
    bookView->layer().setBorderColor(platform::Color::rgb(247, 247, 247));
    // Keeps the size the view was created with and only moves it, 10 points below the content
    // above.
    bookView->setFrame(ui::Rect{11, top + 10, bookView->frame().size.width, bookView->frame().size.height});
    addSubview(bookView);
    bookView->refreshViewWithItem(item);
    std::weak_ptr<VDiscussDetailHeadV> weakSelf = std::static_pointer_cast<VDiscussDetailHeadV>(shared_from_this());
    // Copied out so that a tap opens the comic this block was filled with, even if dataItem has
    // been replaced.
    const long long bookId = item->bigbookid;
    bookView->skipBlock = [weakSelf, bookId](ui::Button&) {
        if (auto self = weakSelf.lock()) self->tapSkipDetailView(bookId);
    };
    bookView->collectBlock = [weakSelf](const std::shared_ptr<CommunityItem>& post) {
        auto self = weakSelf.lock();
        if (self && self->collectBookBlock) self->collectBookBlock(post);
    };
    return top + bookView->frame().size.height + 10;
}

// Has to run again whenever h2_, the strip's height or collapsedToStrip_ changes. With h2_ at 214,
// a strip of 40 and a no-reply view of 100, the line starts at 224, the strip at 233 and the
// no-reply view at 283; the height is 384, or 273 when collapsed.
void VDiscussDetailHeadV::layoutLowerPart() {
    lineView->setY(h2_ + 10);
    discussReplyV->setY(lineView->bottom() - 1);
    noReplyView->setY(discussReplyV->bottom() + 10);
    const double height = collapsedToStrip_
                              ? discussReplyV->bottom()
                              : h2_ + discussReplyV->frame().size.height + noReplyView->frame().size.height + 30;
    setHeight(height);
}

// A null topic leaves everything as it was. The fill reserves room for the no-reply view but
// doesn't change whether it is hidden; noReplyViewShow or noRepyViewHidden settles that
// afterwards.
void VDiscussDetailHeadV::refreshViewHeightWithItem(const std::shared_ptr<CommunityItem>& item) {
    if (!item) return;
    dataItem = item;
    fillAuthorRow(*item);
    h0_ = layoutTitleAndContent(*item);
    const double h1 = layoutPictures(*item, h0_);
    h2_ = layoutComicBlock(item, h1);
    setHeight(h2_);
    collapsedToStrip_ = false;
    layoutLowerPart();
    setBackgroundColor(platform::Color::white());
    discussReplyV->refreshLikeLabelWithCount(item->praisenum);
}

// Takes the like count from the current topic, or 0 before one is set. The strip's height can
// change with its likers, hence the new layout.
void VDiscussDetailHeadV::refreshDiscussReplyViewWithData(const platform::Value& likers) {
    discussReplyV->refereshViewWithArray(likers, dataItem ? dataItem->praisenum : 0);
    layoutLowerPart();
}

// Shows the caller's count without storing it in dataItem; a later refreshDiscussReplyViewWithData
// uses the topic's own praisenum again.
void VDiscussDetailHeadV::refreshLikeViewWithData(const platform::Value& likers, long long likeCount, bool isPraise) {
    (void)isPraise;  // the strip's own height says whether it shows likers
    discussReplyV->refereshViewWithArray(likers, likeCount);
    layoutLowerPart();
}

// The given reply's floor number serves as the total: position 37 shows 37. A null reply or a
// negative position shows 0.
void VDiscussDetailHeadV::refreshReplyCountWithItem(const std::shared_ptr<CircleReplyItem>& firstReply) {
    discussReplyV->refreshReplyLabelWithCount(firstReply ? std::max(0LL, firstReply->position) : 0);
}

// Visibility and collapsedToStrip_ change together here and in noRepyViewHidden, so the height
// matches what is shown.
void VDiscussDetailHeadV::noReplyViewShow() {
    noReplyView->setHidden(false);
    collapsedToStrip_ = false;
    layoutLowerPart();
}

// Ends the head at the strip's bottom edge, leaving no empty space where the hidden view was.
void VDiscussDetailHeadV::noRepyViewHidden() {
    noReplyView->setHidden(true);
    collapsedToStrip_ = true;
    layoutLowerPart();
}

void VDiscussDetailHeadV::tapSkipDetailView(long long bookId) {
    if (skipBookBlock) skipBookBlock(bookId);
}

// Called by the text label, whose delegate is set in awakeFromNib; the clicked text is passed on
// unchanged.
void VDiscussDetailHeadV::linkedLabel(TarnLinkedLabel&, const std::string& clickedText) {
    if (skipLinkBlock) skipLinkBlock(clickedText);
}

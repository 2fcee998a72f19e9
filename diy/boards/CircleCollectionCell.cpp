/*
 * Shows one community post as a picture with a strip below it holding avatar, text and praise
 * button. The constructor builds the views once, configWithItem fills them from a record and keeps
 * that record, and layoutSubviews places them for the current size. A tap on the button hands the
 * kept record to the delegate; the cell itself changes neither the count nor the icon then, as
 * only configWithItem sets them.
 */
#include "diy/boards/CircleCollectionCell.h"

#include <algorithm>

#include "core/util/UIControlBlock.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace ui = platform::ui;

CircleCollectionCell::CircleCollectionCell() {
    setBackgroundColor(platform::Color::white());
    setClipsToBounds(true);
    layer().setCornerRadius(5);
    contentImageView = ui::make<ui::ImageView>(ui::Rect{});
    contentImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentImageView->setClipsToBounds(true);
    contentView()->addSubview(contentImageView);
    avatarImageView = ui::make<ui::ImageView>(ui::Rect{0, 0, 20, 20});
    avatarImageView->setClipsToBounds(true);
    // Half of the 20-point side, which makes the avatar a circle.
    avatarImageView->layer().setCornerRadius(10);
    contentView()->addSubview(avatarImageView);
    contentLabel = ui::make<ui::Label>(ui::Rect{});
    contentLabel->setFont(platform::Font::systemFontOfSize(12));
    contentLabel->setTextColor(platform::Color::rgb(53, 53, 53));
    contentLabel->setNumberOfLines(1);
    contentView()->addSubview(contentLabel);
    praiseButton = ui::make<ui::Button>(ui::Rect{0, 0, 56, 20});
    praiseButton->setBackgroundImage(platform::Image::named("circle_praise_bg"), ui::ControlStates::Normal);
    praiseButton->setTitleColor(platform::Color::rgb(153, 153, 153), ui::ControlStates::Normal);
    praiseButton->titleLabel()->setFont(platform::Font::systemFontOfSize(10));
    contentView()->addSubview(praiseButton);
    // The button lives inside this cell, so the cell outlives its callback.
    handleControlEvent(*praiseButton, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { praiseTapped(); });
}

std::string CircleCollectionCell::shownPraise(long long praisenum) {
    // A negative count shows as 0 and one above kMaxShownPraise as that limit; counts between them
    // show unchanged.
    return std::to_string(std::clamp(praisenum, 0LL, kMaxShownPraise));
}

void CircleCollectionCell::configWithItem(const std::shared_ptr<CommunityItem>& item) {
    // Stored before the null check, so that a null item also clears the record a tap would send.
    currentItem = item;
    if (!item) return;
    contentLabel->setText(item->content);
    // Sides are compared as whole numbers, and only a picture taller than wide counts as upright:
    // 300 by 300 takes the "_h" placeholder.
    const bool upright = static_cast<long long>(item->contentImageWidth) < static_cast<long long>(item->contentImageHeight);
    platform::net::setImageWithURL(contentImageView, item->contentImageSmallUrl,
                                   platform::Image::named(upright ? "place_hold_img_v" : "place_hold_img_h"));
    platform::net::setImageWithURL(avatarImageView, item->profileimageurl, platform::Image::named("circle_icon_placeholder"));
    // The shared record keeps its true count: only the title is capped.
    praiseButton->setTitle(shownPraise(item->praisenum), ui::ControlStates::Normal);
    praiseButton->setImage(platform::Image::named(item->ispraised ? "circle_praise_checked" : "circle_praise_cancel2"),
                           ui::ControlStates::Normal);
    setNeedsLayout();
}

void CircleCollectionCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const auto size = bounds().size;
    // In a cell lower than the strip the picture gets height 0 instead of a negative one, and the
    // strip starts at the top.
    const double pictureHeight = std::max(0.0, size.height - kStripHeight);
    contentImageView->setFrame({0, 0, size.width, pictureHeight});
    const double stripY = pictureHeight + (kStripHeight - 20) / 2;
    avatarImageView->setFrame({5, stripY, 20, 20});
    praiseButton->setFrame({std::max(0.0, size.width - 61), stripY, 56, 20});
    // The 66 points are the button's 56 plus 5 on either side. In a cell 160 wide the label runs
    // from 30 to 94, the button from 99 to 155. At 96 or less the label's width is 0.
    contentLabel->setFrame({30, stripY, std::max(0.0, size.width - 30 - 66), 20});
}

void CircleCollectionCell::praiseTapped() {
    // Locking the weak delegate keeps it alive during the call; with no delegate or no record the
    // tap does nothing.
    auto target = delegate.lock();
    if (target && currentItem) target->collectionCell(*this, currentItem);
}

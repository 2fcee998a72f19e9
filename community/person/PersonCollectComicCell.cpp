/*
 * Lays out a comic row in code, fills it from a model and reports taps on its collect button. The
 * constructor makes the subviews, awakeFromNib adds the cover's rounding and the tap handler, and
 * contentItem stores the model that the handler later passes to collectBlock. The handler needs a
 * weak pointer to the cell, so awakeFromNib must run once a shared_ptr owns it, not from the
 * constructor.
 */
#include "community/person/PersonCollectComicCell.h"

#include "community/circle/CommunityNib.h"
#include "core/net/PersonCollectModel.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

PersonCollectComicCell::PersonCollectComicCell(std::string reuseIdentifier)
    : ui::TableViewCell(Style::Default, std::move(reuseIdentifier)) {
    const double width = platform::Screen::bounds().width;
    setFrame({0, 0, width, kRowHeight});
    comicCoverImgView = ui::make<ui::ImageView>(ui::Rect{12, 10, 66, 88});
    // The labels end 80 points from the right edge, 8 before the button: at width 375 they span 90
    // to 295 and the button 303 to 363.
    comicNameLab = ui::make<ui::Label>(ui::Rect{90, 14, width - 170, 22});
    comicNameLab->setFont(platform::Font::systemFontOfSize(16));
    comicAuthorLab = ui::make<ui::Label>(ui::Rect{90, 44, width - 170, 18});
    comicAuthorLab->setFont(platform::Font::systemFontOfSize(13));
    comicAuthorLab->setTextColor(platform::Color::rgb(120, 120, 120));
    comicUpdateLal = ui::make<ui::Label>(ui::Rect{90, 70, width - 170, 18});
    comicUpdateLal->setFont(platform::Font::systemFontOfSize(13));
    comicUpdateLal->setTextColor(platform::Color::rgb(120, 120, 120));
    collectComicBtn = ui::make<ui::Button>(ui::Rect{width - 72, 39, 60, 30});
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{comicCoverImgView, comicNameLab, comicAuthorLab,
                                                                         comicUpdateLal, collectComicBtn}) {
        contentView()->addSubview(v);
    }
}

std::shared_ptr<PersonCollectComicCell> PersonCollectComicCell::createWithXib() {
    return createCommunityViewWithXib<PersonCollectComicCell>();
}

void PersonCollectComicCell::awakeFromNib() {
    comicCoverImgView->layer().setCornerRadius(5);
    comicCoverImgView->setClipsToBounds(true);
    // The cell owns the button and the button keeps this handler, so a strong pointer here would
    // be a cycle that keeps the cell alive.
    std::weak_ptr<PersonCollectComicCell> weakSelf = std::static_pointer_cast<PersonCollectComicCell>(shared_from_this());
    handleControlEvent(*collectComicBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control&) {
        auto self = weakSelf.lock();
        if (!self || !self->item_) return;
        // A local copy keeps the model alive even if the block refills this cell.
        auto item = self->item_;
        if (self->collectBlock) self->collectBlock(item);
    });
}

void PersonCollectComicCell::showCollected(bool collected) {
    collectImageName = collected ? kImageCollected : kImageCollect;
    collectComicBtn->setBackgroundImage(platform::Image::named(collectImageName), ui::ControlStates::Normal);
}

void PersonCollectComicCell::contentItem(const std::shared_ptr<PersonCollectModel>& item, ui::IndexPath) {
    item_ = item;
    // A null item leaves the old texts and picture in place, but the button no longer reports
    // taps.
    if (!item) return;
    platform::net::setImageWithURL(comicCoverImgView, item->coverurl, platform::Image::named("place_hold_img_v"));
    comicNameLab->setText(item->name);
    comicAuthorLab->setText(item->author);
    comicUpdateLal->setText(item->lastpartname);
    // An id of 0 or less shows as not collected without asking the database.
    showCollected(item->bigbookid > 0 && DBOperator_bigbook_info::queryBigBookIsCollectedWithId(item->bigbookid));
}

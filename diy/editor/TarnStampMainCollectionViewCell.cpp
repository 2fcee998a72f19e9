/*
 * Builds a pack cell's mark and icon in code and registers that construction under the cell's nib
 * name, from which the strip gets its cells. The cell keeps only weak references to the two views,
 * so setItem locks each one before using it.
 */
#include "diy/editor/TarnStampMainCollectionViewCell.h"

#include "diy/stamp/StampPackCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

TarnStampMainCollectionViewCell::TarnStampMainCollectionViewCell()
    : ui::CollectionViewCell(ui::Rect{0, 0, 63, 50}) {
    auto mark = ui::make<ui::View>(ui::Rect{4, 2, 55, 46});
    mark->setBackgroundColor(platform::Color{1, 1, 1, 0.25});
    mark->layer().setCornerRadius(2);
    mark->setHidden(true);
    auto icon = ui::make<ui::ImageView>(ui::Rect{14, 7, 36, 36});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Subview order is drawing order: the mark goes in first so that the icon lies over it.
    contentView()->addSubview(mark);
    contentView()->addSubview(icon);
    checkedView_ = mark;
    iconView_ = icon;
}

void TarnStampMainCollectionViewCell::registerNib() {
    if (ui::Nib::exists("TarnStampMainCollectionViewCell")) return;
    ui::Nib::registerNib("TarnStampMainCollectionViewCell", [] {
        return std::static_pointer_cast<ui::View>(std::make_shared<TarnStampMainCollectionViewCell>());
    });
}

void TarnStampMainCollectionViewCell::setItem(std::shared_ptr<TarnStampMainViewItem> item) {
    item_ = std::move(item);
    // A null item is stored, but the mark and icon keep what they last showed.
    if (!item_) return;
    if (auto mark = checkedView()) mark->setHidden(!item_->isChecking());
    if (auto icon = iconView()) icon->setImage(stamp::iconOfPack(*item_));
}

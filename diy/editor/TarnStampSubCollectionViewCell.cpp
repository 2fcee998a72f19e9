/*
 * Builds a sticker cell from a rounded background and an icon, and registers it under its nib
 * name. Both views start with empty frames, and layoutSubviews alone sizes them from the content
 * view's bounds.
 */
#include "diy/editor/TarnStampSubCollectionViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

namespace {

constexpr double kStickerInset = 8;

}  // namespace

TarnStampSubCollectionViewCell::TarnStampSubCollectionViewCell() : ui::CollectionViewCell(ui::Rect{0, 0, 66, 66}) {
    auto background = ui::make<ui::View>(ui::Rect{});
    background->setBackgroundColor(platform::Color{1, 1, 1, 0.12});
    background->layer().setCornerRadius(8);
    auto icon = ui::make<ui::ImageView>(ui::Rect{});
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(background);
    contentView()->addSubview(icon);
    bgView_ = background;
    iconView_ = icon;
    // Gives the views their first frames: at 66 × 66 the background fills the cell and the icon
    // gets 50 × 50 at (8, 8).
    layoutSubviews();
}

void TarnStampSubCollectionViewCell::registerNib() {
    if (ui::Nib::exists("TarnStampSubCollectionViewCell")) return;
    ui::Nib::registerNib("TarnStampSubCollectionViewCell", [] {
        return std::static_pointer_cast<ui::View>(std::make_shared<TarnStampSubCollectionViewCell>());
    });
}

void TarnStampSubCollectionViewCell::setSticker(const platform::Image& sticker) {
    if (auto icon = iconView()) icon->setImage(sticker);
}

void TarnStampSubCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    if (auto background = bgView()) background->setFrame(b);
    // The inset is taken from both sides, so a cell under 16 points would give a negative size;
    // the clamp makes it zero.
    if (auto icon = iconView())
        icon->setFrame({kStickerInset, kStickerInset, std::max(0.0, b.width() - 2 * kStickerInset),
                        std::max(0.0, b.height() - 2 * kStickerInset)});
}

/*
 * Draws one chapter tile as a caption over a background image, and picks both colours from the
 * download status and the checked mark. Setting the tile up stores both values, and the highlight
 * handler later reads them to decide whether a press may change the background.
 */
#include "library/screens/VDetailDownloadCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;

VDetailDownloadCell::VDetailDownloadCell() {
    // The background goes in first so that the caption is drawn above it.
    cellBgImageView = ui::make<ui::ImageView>(bounds());
    contentView()->addSubview(cellBgImageView);
    caption = ui::make<ui::Label>(bounds());
    caption->setBackgroundColor(Color::clear());
    caption->setFont(platform::Font::systemFontOfSize(13));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setTextColor(Color::black());
    contentView()->addSubview(caption);
    showBackground(platform::Image::named("vdetail_cellbg_white"));
}

void VDetailDownloadCell::registerNib() {
    // The name check makes repeated calls harmless, so each screen that uses the tile can call
    // this before building its grid.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<VDetailDownloadCell>()); });
}

void VDetailDownloadCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    cellBgImageView->setFrame(box);
    // The caption keeps 6 points free on either side, hence the 12 taken off the width.
    caption->setFrame(ui::Rect{6, 0, box.size.width - 12, box.size.height});
}

void VDetailDownloadCell::showBackground(const platform::Image& image) {
    cellBgImageView->setImage(image.resizableWithCapInsets({0, 8, 0, 8}));
}

void VDetailDownloadCell::setupCellWithTitle(const std::string& title, int status, bool checked) {
    caption->setText(title);
    setStatus(status);
    // This has to follow setStatus, which repaints the background and caption and would wipe out
    // the red look.
    setChecked(checked);
}

void VDetailDownloadCell::setStatus(int status) {
    status_ = status;
    const bool orange = status == 0 || status == 3 || status == kStatusDownloading;
    showBackground(orange ? platform::Image::named("vdetail_cellbg_orange") : platform::Image::named("vdetail_cellbg_white"));
    caption->setTextColor(orange ? Color::white() : Color::black());
}

void VDetailDownloadCell::setChecked(bool checked) {
    checked_ = checked;
    if (!checked) return;
    showBackground(platform::Image::named("vdetail_cellbg_red"));
    caption->setTextColor(Color::white());
}

void VDetailDownloadCell::setHighlighted(bool highlighted) {
    ui::CollectionViewCell::setHighlighted(highlighted);
    // A downloading or checked tile keeps its colour while pressed; otherwise releasing the press
    // would turn it white.
    if (status_ == kStatusDownloading || checked_) return;
    showBackground(highlighted ? platform::Image::named("vdetail_cellbg_gray") : platform::Image::named("vdetail_cellbg_white"));
}

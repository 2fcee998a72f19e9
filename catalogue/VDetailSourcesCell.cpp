/*
 * Builds one grid tile from three stacked views and repaints it as its chapter changes. Setting up
 * a tile passes the status on to `setStatus`, which swaps one of the pictures loaded at
 * construction and the matching text colour. Frames start empty and are worked out in
 * `layoutSubviews` from the content view's bounds.
 */
#include "catalogue/VDetailSourcesCell.h"

#include <algorithm>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

// Side of the square mark, and also the margin kept free on both sides of the caption.
constexpr double kReadMarkSize = 14;

// The 8-unit caps keep their size while the middle stretches, so one picture serves tiles of
// different sizes.
platform::Image stretchable(const std::string& name) {
    return platform::Image::named(name).resizableWithCapInsets(platform::EdgeInsets{0, 8, 0, 8});
}

}  // namespace

VDetailSourcesCell::VDetailSourcesCell() {
    readImage = platform::Image::named("download_has_read");
    orangeImage = stretchable("vdetail_cellbg_orange");
    whiteImage = stretchable("vdetail_cellbg_white");
    grayImage = stretchable("vdetail_cellbg_gray");

    // The background stretches over the whole tile (its picture is stretchable); the read mark
    // keeps its proportions in the top-right corner.
    background_ = ui::make<ui::ImageView>(ui::Rect{0, 0, 0, 0});
    background_->setContentMode(ui::ContentMode::ScaleToFill);
    label_ = ui::make<ui::Label>(ui::Rect{0, 0, 0, 0});
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setFont(platform::Font::systemFontOfSize(13));
    label_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    readMark_ = ui::make<ui::ImageView>(ui::Rect{0, 0, 0, 0});
    readMark_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The order of adding is the drawing order: the background must go in first, or it would cover
    // the caption and the mark.
    contentView()->addSubview(background_);
    contentView()->addSubview(label_);
    contentView()->addSubview(readMark_);
    cellBgImageView = background_;
    caption = label_;
    readFlag = readMark_;
}

bool VDetailSourcesCell::isOrangeStatus(int status) {
    return status == 0 || status == 3 || status == 6;
}

// Sets text, background and mark on every call, clearing the mark when `read` is false, so a
// reused tile keeps nothing of its previous chapter.
void VDetailSourcesCell::setupCellWithTitle(const std::string& title, int status, bool read) {
    label_->setText(title);
    setStatus(status);
    readMark_->setImage(read ? readImage : platform::Image());
    readMark_->setHidden(!read);
}

void VDetailSourcesCell::setStatus(int status) {
    status_ = status;
    if (isOrangeStatus(status)) {
        background_->setImage(orangeImage);
        label_->setTextColor(platform::Color::white());
    } else {
        background_->setImage(whiteImage);
        label_->setTextColor(platform::Color::black());
    }
}

void VDetailSourcesCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    if (status_ == kStatusDownloadRow) return;
    background_->setImage(highlighted ? grayImage : whiteImage);
}

// Example: a tile 100 wide puts the caption at x 14 with width 72 and the mark at x 86. At width
// 20 the caption's width would be -8, so it is held at 0.
void VDetailSourcesCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    background_->setFrame({0, 0, bounds.size.width, bounds.size.height});
    // The caption keeps clear of the read mark on both sides, so that it stays centred.
    label_->setFrame({kReadMarkSize, 0, std::max(0.0, bounds.size.width - 2 * kReadMarkSize), bounds.size.height});
    readMark_->setFrame({bounds.size.width - kReadMarkSize, 0, kReadMarkSize, kReadMarkSize});
}

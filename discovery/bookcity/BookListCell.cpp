/*
 * Creates the picture and title views once, without frames, and places them in each layout pass,
 * so the same cell fits whatever size the grid gives it. A refresh changes only the picture and
 * the text.
 */
#include "discovery/bookcity/BookListCell.h"

#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui = platform::ui;

BookListCell::BookListCell() {
    layer().setCornerRadius(5);
    setClipsToBounds(true);
    contentView()->setBackgroundColor(platform::Color::white());
    coverPHImage = platform::Image::named("place_hold_img_v");
    coverImageView = ui::make<ui::ImageView>(ui::Rect{});
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    contentView()->addSubview(coverImageView);
    titleLabel = ui::make<ui::Label>(ui::Rect{});
    titleLabel->setFont(platform::Font::systemFontOfSize(14));
    titleLabel->setTextColor(platform::Color::rgb(53, 53, 53));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(titleLabel);
}

// The title keeps its fixed 30 points and the cover takes what is left: in a cell of 169.5 by
// 199.5 the cover is a 169.5 square. The clamps keep sizes from going negative while the cell is
// still smaller than the title strip.
void BookListCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    const double coverHeight = std::max(0.0, box.size.height - kTitleHeight);
    coverImageView->setFrame(ui::Rect{0, 0, box.size.width, coverHeight});
    titleLabel->setFrame(ui::Rect{5, coverHeight, std::max(0.0, box.size.width - 10), kTitleHeight});
}

// A null model still writes an empty title, so a reused cell does not keep the previous list's
// name.
void BookListCell::refreshBookListCellWithModel(const std::shared_ptr<BookListModel>& model, ui::IndexPath) {
    platform::net::setImageWithURL(coverImageView, model ? model->coverurl : std::string(), coverPHImage);
    titleLabel->setText(model ? model->name : std::string());
}

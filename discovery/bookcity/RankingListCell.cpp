/*
 * Lays out a row from fixed left-hand positions and one width that depends on the table. The
 * constructor gives both labels a width of 0 and layoutSubviews stretches them to the row's right
 * margin, so the texts have no room until the first layout pass. contentItem then fills the views
 * from one element of the table's array.
 */
#include "discovery/bookcity/RankingListCell.h"

#include "core/util/RoundCornerImageView.h"
#include "core/util/ValuePath.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {
const platform::Color kSelectedColor = platform::Color::rgb(237, 237, 237);
}

RankingListCell::RankingListCell() {
    auto selected = ui::make<ui::View>(frame());
    selected->setBackgroundColor(kSelectedColor);
    setSelectedBackgroundView(selected);
    contentView()->setBackgroundColor(platform::Color::white());

    // With 10 points above and 80 of height, the cover sits centred in the 100-point row. The
    // labels start at 154, which is 12 + 130 for the cover and 12 for the gap.
    coverImageView = ui::make<RoundCornerImageView>(ui::Rect{12, 10, 130, 80});
    coverImageView->setCornerRadius(5);
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(coverImageView);
    coverPHImage = platform::Image::named("place_hold_img_h");

    titleLabel = ui::make<ui::Label>(ui::Rect{154, 14, 0, 22});
    titleLabel->setFont(platform::Font::systemFontOfSize(16));
    titleLabel->setTextColor(platform::Color::rgb(53, 53, 53));
    contentView()->addSubview(titleLabel);

    subTitleLabel = ui::make<ui::Label>(ui::Rect{154, 42, 0, 40});
    subTitleLabel->setFont(platform::Font::systemFontOfSize(14));
    subTitleLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    subTitleLabel->setNumberOfLines(2);
    contentView()->addSubview(subTitleLabel);
}

// Only the widths change here. In a row 375 wide the title gets 375 - 154 - 12 = 209 points, and
// the description takes the same width.
void RankingListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    auto title = titleLabel->frame();
    title.size.width = std::max(0.0, width - title.origin.x - 12);
    titleLabel->setFrame(title);
    auto subtitle = subTitleLabel->frame();
    subtitle.size.width = title.size.width;
    subTitleLabel->setFrame(subtitle);
}

void RankingListCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    // The content view has its own white background, which would cover the selected background
    // view, so it has to be tinted too.
    if (selected) contentView()->setBackgroundColor(kSelectedColor);
}

// Takes the whole array rather than one row; a value that is no array or an index outside it
// leaves the cell unchanged.
void RankingListCell::contentItem(const platform::Value& rows, ui::IndexPath atIndexPath) {
    if (!rows.is_array() || atIndexPath.row < 0 || atIndexPath.row >= static_cast<int>(rows.size())) return;
    const auto& row = rows[static_cast<std::size_t>(atIndexPath.row)];
    platform::net::setImageWithURL(coverImageView, strValue(row, "coverurl", ""), coverPHImage);
    titleLabel->setText(strValue(row, "name", ""));
    subTitleLabel->setText(strValue(row, "description", ""));
}

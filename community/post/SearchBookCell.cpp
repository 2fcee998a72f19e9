/*
 * Builds the row's views once, at fixed frames, and refills them through setItem, so a reused cell
 * only swaps its cover and three texts. The widths are read from the screen at construction and do
 * not follow a later change of size. Touch feedback is left to setHighlighted, which changes just
 * the background and the add mark.
 */
#include "community/post/SearchBookCell.h"

#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;
using platform::Color;

namespace {
std::shared_ptr<ui::Label> line(const ui::Rect& frame, double size, const Color& colour) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(platform::Font::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    return label;
}
}  // namespace

SearchBookCell::SearchBookCell() : ui::TableViewCell(Style::Default, kIdentifier) {
    const double W = platform::Screen::bounds().width;
    setFrame({0, 0, W, kHeight});
    coverImageView = ui::make<ui::ImageView>(ui::Rect{12, 8, 49, 65});
    coverImageView->layer().setCornerRadius(5);
    // Clipping serves both the rounded corners and the aspect fill, whose image can be larger than
    // the 49 × 65 frame.
    coverImageView->setClipsToBounds(true);
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Texts start 12 points after the cover (12 + 49 + 12 = 73) and end at W - 50, 10 points
    // before the add mark; on a 375-point screen they are 252 wide.
    bookNameLabel = line({73, 10, W - 73 - 50, 20}, 15, Color::rgb(53, 53, 53));
    bookAuthor = line({73, 32, W - 73 - 50, 18}, 12, Color::rgb(120, 120, 120));
    bookPraise = line({73, 52, W - 73 - 50, 18}, 12, Color::rgb(120, 120, 120));
    indicatorImageView = ui::make<ui::ImageView>(ui::Rect{W - 40, 28, 25, 25});
    indicatorImageView->setImage(platform::Image::named("v3_circle_add_nor"));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{coverImageView, bookNameLabel, bookAuthor,
                                                                         bookPraise, indicatorImageView}) {
        contentView()->addSubview(v);
    }
    setSelectionStyle(SelectionStyle::None);
}

void SearchBookCell::setItem(const SearchBookItem& item) {
    // The cell keeps its own copy, so item() still answers after the picker's list has changed.
    item_ = item;
    platform::net::setImageWithURL(coverImageView, item.coverurl);
    bookNameLabel->setText(item.name);
    bookAuthor->setText(item.author);
    bookPraise->setText("人气：" + item.bigbookview);
}

void SearchBookCell::setHighlighted(bool highlighted, bool animated) {
    // The base class goes first so that the background set below has the last word.
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? Color::rgb(206, 206, 206) : Color::clear());
    indicatorImageView->setImage(platform::Image::named(highlighted ? "v3_circle_add_sel" : "v3_circle_add_nor"));
}

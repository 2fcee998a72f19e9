/*
 * Builds a comic's row in code and fills it from a model. The constructor creates the views once,
 * layoutSubviews places them for the current width, and refreshBookListDetailCellWithModel
 * replaces their content each time the row is used for a comic. The shelf button only shows a
 * state here, read from the local database at each fill; its action has to be attached by the user
 * of the cell.
 */
#include "discovery/specials/BookListDetailCell.h"

#include <algorithm>

#include "core/store/DBOperator_bigbook_info.h"
#include "discovery/specials/SpecialComicModel.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;

namespace {

// The empty frame is only a start; layoutSubviews gives each label its place.
std::shared_ptr<ui::Label> label(double fontSize, const Color& color) {
    auto l = ui::make<ui::Label>(ui::Rect{});
    l->setFont(Font::systemFontOfSize(fontSize));
    l->setTextColor(color);
    return l;
}

}  // namespace

BookListDetailCell::BookListDetailCell() {
    setSelectionStyle(SelectionStyle::None);
    coverImageView = ui::make<ui::ImageView>(ui::Rect{12, 10, 68, 90});
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->layer().setCornerRadius(5);
    // Clipping is needed twice: for the rounded corners to cut the picture, and because an aspect
    // fill can draw beyond the frame.
    coverImageView->setClipsToBounds(true);
    contentView()->addSubview(coverImageView);
    bookNameLabel = label(16, Color::rgb(51, 51, 51));
    authorNameLabel = label(13, Color::rgb(128, 128, 128));
    levelLabel = label(13, Color::rgb(128, 128, 128));
    tipMesgLabel = label(13, Color::rgb(231, 55, 12));
    for (const auto& l : {bookNameLabel, authorNameLabel, levelLabel, tipMesgLabel}) contentView()->addSubview(l);
    collectButton = ui::make<ui::Button>(ui::Rect{0, 0, 44, 44}, ui::Button::Type::Custom);
    collectButton->setImage(platform::Image::named("city_booklist_collect"), ui::ControlStates::Normal);
    collectButton->setImage(platform::Image::named("city_booklist_cancel_collect"), ui::ControlStates::Selected);
    contentView()->addSubview(collectButton);
}

void BookListDetailCell::registerNib() {
    // Makes repeated calls harmless: only the first registers the factory.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<BookListDetailCell>()); });
}

void BookListDetailCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // Text starts 12 points after the cover (12 + 68 + 12). In a row 320 wide it is 320 - 92 - 64
    // = 164 wide and ends at 256, 8 points before the button at 264. Below a width of 156 it stays
    // at 0 instead of turning negative.
    const double textLeft = 92, textWidth = std::max(0.0, width - textLeft - 64);
    coverImageView->setFrame(ui::Rect{12, 10, 68, 90});
    bookNameLabel->setFrame(ui::Rect{textLeft, 12, textWidth, 20});
    authorNameLabel->setFrame(ui::Rect{textLeft, 36, textWidth, 18});
    levelLabel->setFrame(ui::Rect{textLeft, 57, textWidth, 18});
    tipMesgLabel->setFrame(ui::Rect{textLeft, 78, textWidth, 18});
    collectButton->setFrame(ui::Rect{width - 56, 33, 44, 44});
}

void BookListDetailCell::refreshBookListDetailCellWithModel(const SpecialComicModel& model, ui::IndexPath) {
    platform::net::setImageWithURL(coverImageView, model.coverurl, platform::Image::named("place_hold_img_h"));
    bookNameLabel->setText(model.bigbook_name);
    authorNameLabel->setText(model.bigbook_author);
    levelLabel->setText("人气：" + model.bigbookview);
    // Both branches set colour and text, so a reused row keeps nothing of its former comic.
    if (model.progresstype != 0) {
        tipMesgLabel->setTextColor(Color::rgb(231, 55, 12));
        tipMesgLabel->setText(model.lastpartname.empty() ? std::string(kSerialising) : "更新到：" + model.lastpartname);
    } else {
        tipMesgLabel->setTextColor(Color::rgb(59, 205, 94));
        tipMesgLabel->setText(kFinished);
    }
    const auto id = model.bigbookIdValue();
    // A model without a usable id skips the query and shows the button unselected.
    collectButton->setSelected(id && DBOperator_bigbook_info::queryBigBookIsCollectedWithId(*id));
}

/*
 * Shows a content block from heights its model worked out beforehand; nothing is measured here.
 * The frames set in the constructor are provisional, and each refresh replaces them with the
 * model's.
 */
#include "discovery/specials/SpecialContentCell.h"

#include "discovery/specials/SpecialContentModel.h"
#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

SpecialContentCell::SpecialContentCell() {
    const double width = platform::Screen::bounds().width - 24;
    contentImageView = ui::make<ui::ImageView>(ui::Rect{12, 0, width, width});
    contentImageView->setContentMode(ui::ContentMode::ScaleToFill);
    contentView()->addSubview(contentImageView);
    contentLabel = ui::make<ui::Label>(ui::Rect{12, contentImageView->bottom() + 5, width, 1});
    contentLabel->setFont(platform::Font::systemFontOfSize(SpecialContentModel::kContentFontSize));
    // Zero lifts the line limit; with the default of one line, the paragraph would be cut.
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    contentView()->addSubview(contentLabel);
}

void SpecialContentCell::registerNib() {
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<SpecialContentCell>()); });
}

void SpecialContentCell::refreshContentCellWithContentModel(const SpecialContentModel& model) {
    // Has to equal the width the model measures with, or the text would wrap differently from its
    // computed height.
    const double width = platform::Screen::bounds().width - 24;
    contentLabel->setText(model.content);
    contentImageView->setImage(model.coverImage);
    contentImageView->setFrame(ui::Rect{12, 0, width, model.coverImageHeight});
    const double top = contentImageView->bottom() + 5;
    // What remains is exactly the text's height: a picture of 200 and a text of 40 make a cell of
    // 245, `top` is 205 and the label gets 40.
    contentLabel->setFrame(ui::Rect{12, top, width, model.cellHeight - top});
}

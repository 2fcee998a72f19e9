/*
 * Builds a 44-point row from an icon, a title and a text chevron on a white content view, and lets
 * one cell serve different models in turn. The nib factory creates the cell, the refresh method
 * puts a model's title and image into it, and highlighting recolours the content view. The pieces
 * that change later are held weakly and locked at each use.
 */
#include "account/mine/MineCell.h"

#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;

MineCell::MineCell() : TableViewCell(Style::Default, kReuseIdentifier) {
    const double W = platform::Screen::bounds().width;
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Color::white());
    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, 44});
    content->setBackgroundColor(Color::white());
    contentView()->addSubview(content);
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 11, 22, 22});
    // The title spans 50 to W - 30, which leaves 5 points before the arrow at W - 25.
    auto title = ui::make<ui::Label>(ui::Rect{50, 12, W - 80, 20});
    title->setFont(platform::Font::systemFontOfSize(16));
    title->setTextColor(Color::rgb(53, 53, 53));
    auto arrow = ui::make<ui::Label>(ui::Rect{W - 25, 12, 12, 20});
    arrow->setText("›");
    arrow->setTextColor(Color::rgb(180, 180, 180));
    content->addSubview(icon);
    content->addSubview(title);
    content->addSubview(arrow);
    myContentView = content;
    titleLabel = title;
    iconImageView = icon;
}

void MineCell::registerNib() {
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(ui::make<MineCell>()); });
}

void MineCell::refresheMineCellWithModel(const MineCellModel& model, ui::IndexPath) {
    if (auto title = titleLabel.lock()) title->setText(model.title);
    if (auto icon = iconImageView.lock()) icon->setImage(platform::Image::named(model.iconName));
}

void MineCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    // The content view lies over the cell's own white background, so the grey has to go on the
    // content view to be seen.
    if (auto content = myContentView.lock()) content->setBackgroundColor(highlighted ? Color::rgb(224, 224, 224) : Color::white());
}

/*
 * Lays out one row of the delivery list once, in the constructor, and afterwards only swaps its
 * three texts, so a reused row keeps nothing of its former delivery.
 */
#include "catalogue/DeliveryCell.h"

#include "core/util/Tool.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

DeliveryCell::DeliveryCell() : TableViewCell(Style::Default, kIdentifier) {
    const double W = platform::Screen::bounds().width;
    // The frame is 61 high in a row of 60, so its bottom edge falls on the top edge of the next
    // row's frame.
    auto frame = ui::make<ui::Button>(ui::Rect{10, 0, W - 20, 61});
    // The button serves only as a border and must not take touches from the row.
    frame->setUserInteractionEnabled(false);
    Tool::getBtnBorderColor(*frame, false);
    contentView()->addSubview(frame);
    name_ = ui::make<ui::Label>(ui::Rect{22, 8, W - 150, 20});
    name_->setFont(platform::Font::systemFontOfSize(14));
    title_ = ui::make<ui::Label>(ui::Rect{22, 32, W - 44, 20});
    title_->setFont(platform::Font::systemFontOfSize(13));
    time_ = ui::make<ui::Label>(ui::Rect{W - 122, 8, 100, 20});
    time_->setFont(platform::Font::systemFontOfSize(12));
    time_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(name_);
    contentView()->addSubview(title_);
    contentView()->addSubview(time_);
    // The public members are weak; the private pointers share ownership with the view tree.
    nameLable = name_;
    titleLable = title_;
    timeLabel = time_;
}

void DeliveryCell::fillItem(const DeliveryModel& item, ui::IndexPath) {
    name_->setText(item.name);
    title_->setText("投递了" + item.partname);
    time_->setText(item.dateText());
}

double DeliveryCell::heightForRowWithItem(const DeliveryModel&, ui::IndexPath) { return 60; }

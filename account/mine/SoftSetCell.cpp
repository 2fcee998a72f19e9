/*
 * Lets one cell serve both kinds of settings row by building every piece up front and showing or
 * hiding them per model. The refresh method stores the model and index path, then reads the
 * setting to set the switch and subtitle. A flip of the switch goes the other way, through the
 * handler installed in the constructor: it writes to the store under the remembered key, then
 * updates the subtitle and may post a notification.
 */
#include "account/mine/SoftSetCell.h"

#include <cstdio>
#include <initializer_list>

#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Switch.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;

namespace {
const Color kHighlighted = Color::rgb(224, 224, 224);
}

SoftSetCell::SoftSetCell() : TableViewCell(Style::Default, "softSetCell") {
    const double W = platform::Screen::bounds().width;
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Color::white());

    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, 50});
    content->setBackgroundColor(Color::white());
    contentView()->addSubview(content);

    auto title = ui::make<ui::Label>(ui::Rect{15, 15, W - 110, 20});
    title->setFont(Font::systemFontOfSize(16));
    title->setTextColor(Color::rgb(53, 53, 53));
    // This frame starts at 28 while the title's first one ends at 35; the two clear each other
    // only once the refresh method moves the title up to 8, where it ends at 28.
    auto subtitle = ui::make<ui::Label>(ui::Rect{15, 28, W - 110, 16});
    subtitle->setFont(Font::systemFontOfSize(12));
    subtitle->setTextColor(Color::rgb(150, 150, 150));
    auto onOff = ui::make<ui::Switch>(ui::Rect{W - 66, 9.5, 51, 31});
    // The switch and this label share the right edge W - 15 (W - 66 + 51 and W - 135 + 120), and
    // the refresh method shows one of them at a time.
    auto size = ui::make<ui::Label>(ui::Rect{W - 135, 15, 120, 20});
    size->setFont(Font::systemFontOfSize(14));
    size->setTextColor(Color::rgb(150, 150, 150));
    size->setTextAlignment(ui::TextAlignment::Right);
    auto line = ui::make<ui::View>(ui::Rect{15, 49.5, W - 15, 0.5});
    line->setBackgroundColor(Color::rgb(230, 230, 230));
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{title, subtitle, onOff, size, line})
        content->addSubview(part);

    myContentView = content;
    titleLabel = title;
    subTitleLabel = subtitle;
    changeSwitch = onOff;
    cacheMBLabel = size;

    handleControlEvent(*onOff, ui::ControlEvent::ValueChanged, [this](ui::Control&) {
        // The switch lives in the cell, so the cell is alive while the switch sends events.
        doChangeToolDefaultBoolValue();
    });
}

void SoftSetCell::registerNib() {
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(ui::make<SoftSetCell>()); });
}

std::string SoftSetCell::sizeText(double spaceSize) {
    if (spaceSize < 0) return "计算中...";
    char text[64];
    std::snprintf(text, sizeof text, "%.2fMB", spaceSize);
    return text;
}

void SoftSetCell::refreshSoftSetCellWithModel(const SoftSetInfoModel& row, ui::IndexPath path, double spaceSize) {
    // The cell keeps its own copy, so a later flip of the switch still finds the key and subtitles
    // whatever happens to the caller's row.
    model = std::make_shared<SoftSetInfoModel>(row);
    indexPath = path;
    auto title = titleLabel.lock();
    auto subtitle = subTitleLabel.lock();
    auto onOff = changeSwitch.lock();
    auto size = cacheMBLabel.lock();
    if (!title || !subtitle || !onOff || !size) return;
    title->setText(row.title);
    const bool on = Tool::getUserDefaultsBoolWithKey(row.toolKey);
    if (row.isShowSubTitle) {
        subtitle->setHidden(false);
        subtitle->setText(on ? row.onStr : row.offStr);
        title->setY(8);
    } else {
        // Both branches set the hidden state and the title's position, because a reused cell still
        // carries those of the row it showed before.
        subtitle->setHidden(true);
        title->setY(15);
    }
    if (row.isShowSwitch) {
        size->setHidden(true);
        size->setTag(kSwitchRowLabelTag);
        onOff->setHidden(false);
        onOff->setOn(on);
    } else {
        size->setHidden(false);
        size->setTag(kCacheLabelTag);
        size->setText(sizeText(spaceSize));
        onOff->setHidden(true);
    }
}

// Does nothing before the first refresh, as there is no key to write to yet. The value is stored
// before the notification goes out, so an observer that reads the setting sees the new state, and
// a failed write returns without announcing anything.
void SoftSetCell::doChangeToolDefaultBoolValue() {
    auto onOff = changeSwitch.lock();
    if (!model || !onOff) return;
    const bool on = onOff->isOn();
    // A choice the store could not keep (a full disk): the switch turns back to what is stored.
    if (!Tool::setUserDefaultsWithKey(model->toolKey, on)) {
        onOff->setOn(Tool::getUserDefaultsBoolWithKey(model->toolKey));
        return;
    }
    if (model->isShowSubTitle) {
        if (auto subtitle = subTitleLabel.lock()) subtitle->setText(on ? model->onStr : model->offStr);
    }
    // The Wi-Fi-only setting is recognised by its place in the table and not by its key, so
    // reordering the settings rows means changing this index path too.
    if (indexPath == ui::IndexPath::forRow(2, 1)) platform::NotificationCenter::defaultCenter().post(kWiFiOnlyChanged);
}

void SoftSetCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    if (auto content = myContentView.lock()) content->setBackgroundColor(highlighted ? kHighlighted : Color::white());
}

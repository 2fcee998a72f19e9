/*
 * Builds a bordered cell around one centred label and recolours that label whenever the grid hands
 * the cell a chapter. A refresh overwrites both name and state, so a reused cell keeps nothing of
 * its former chapter.
 */
#include "reader/panels/GridCollectionViewCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

const platform::Color GridCollectionViewCell::kOrange{225.0 / 255.0, 0.53778, 0, 1};

platform::Color GridCollectionViewCell::colorForStatus(int status) {
    if (status == kOrdinary) return platform::Color::white();
    if (status == kDownloaded) return kOrange;
    return platform::Color{1, 0, 0, 1};
}

GridCollectionViewCell::GridCollectionViewCell() {
    layer().setBorderWidth(1);
    layer().setBorderColor(platform::Color::white());
    auto label = ui::make<ui::Label>(ui::Rect{});
    label->setFont(platform::Font::systemFontOfSize(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(platform::Color::white());
    contentView()->addSubview(label);
    // The content view owns the label; the cell keeps only a weak reference, which is why the
    // methods below check it.
    partNameLabel_ = label;
}

void GridCollectionViewCell::registerNib() {
    if (ui::Nib::exists("GridCollectionViewCell")) return;
    ui::Nib::registerNib("GridCollectionViewCell",
                         [] { return std::static_pointer_cast<ui::View>(std::make_shared<GridCollectionViewCell>()); });
}

void GridCollectionViewCell::refreshGridCellWithPartName(const std::string& partName, int andPartStatus) {
    // Stored before the label is checked, so partStatus is right even without a label.
    status_ = andPartStatus;
    auto label = partNameLabel();
    if (!label) return;
    label->setText(partName);
    label->setTextColor(colorForStatus(andPartStatus));
}

void GridCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    if (auto label = partNameLabel()) {
        const auto size = bounds().size;
        // Leaves 4 points free on each side: a cell 100 wide gets a label 92 wide.
        label->setFrame(ui::Rect{4, 0, size.width - 8, size.height});
    }
}

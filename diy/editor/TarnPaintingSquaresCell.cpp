/*
 * Builds the two views of a colour square and shows one item in them. setItem writes both the
 * colour and the mark's visibility on every call, so a cell that is used again does not keep an
 * old mark.
 */
#include "diy/editor/TarnPaintingSquaresCell.h"

#include "platform/ui/Nib.h"

namespace ui = platform::ui;

// 30 × 30: the mark fills the cell, the colour sits 3 points inside it.
TarnPaintingSquaresCell::TarnPaintingSquaresCell() : ui::CollectionViewCell(ui::Rect{0, 0, 30, 30}) {
    auto mark = ui::make<ui::View>(ui::Rect{0, 0, 30, 30});
    mark->setBackgroundColor(platform::Color::white());
    mark->layer().setCornerRadius(2);
    mark->setHidden(true);
    auto square = ui::make<ui::View>(ui::Rect{3, 3, 24, 24});
    square->layer().setCornerRadius(2);
    // The mark goes in first so that the square covers its middle and leaves a 3-point white rim;
    // in the other order the mark would hide the colour.
    contentView()->addSubview(mark);
    contentView()->addSubview(square);
    bgView_ = mark;
    squareView_ = square;
}

void TarnPaintingSquaresCell::registerNib() {
    if (ui::Nib::exists("TarnPaintingSquaresCell")) return;
    ui::Nib::registerNib("TarnPaintingSquaresCell",
                         [] { return std::static_pointer_cast<ui::View>(std::make_shared<TarnPaintingSquaresCell>()); });
}

void TarnPaintingSquaresCell::setItem(const TarnPaintingSquaresItem& item) {
    item_ = item;
    if (auto square = squareView()) square->setBackgroundColor(item.squareColor);
    if (auto mark = bgView()) mark->setHidden(!item.checking);
}

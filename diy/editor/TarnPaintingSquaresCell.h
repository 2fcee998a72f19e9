#pragma once
// One square of the painting panel's colour strip: the colour, and a white mark behind it while it
// is the chosen one. Built from its interface description "TarnPaintingSquaresCell".
#include <memory>

#include "diy/editor/TarnPaintingSquaresItem.h"
#include "platform/ui/CollectionViewCell.h"

class TarnPaintingSquaresCell : public platform::ui::CollectionViewCell {
public:
    TarnPaintingSquaresCell();
    // Registers the interface description (once).
    static void registerNib();

    const TarnPaintingSquaresItem& item() const { return item_; }
    void setItem(const TarnPaintingSquaresItem& item);

    std::shared_ptr<platform::ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<platform::ui::View> squareView() const { return squareView_.lock(); }

    std::string className() const override { return "TarnPaintingSquaresCell"; }

private:
    TarnPaintingSquaresItem item_;
    std::weak_ptr<platform::ui::View> bgView_, squareView_;
};

#pragma once
// One pack of the sticker panel's strip (63 × 50): the pack's icon, and a light rounded mark behind
// it while the pack is the chosen one. Built from its interface description
// "TarnStampMainCollectionViewCell".
#include <memory>

#include "diy/stamp/TarnStampMainViewItem.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
}

class TarnStampMainCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    TarnStampMainCollectionViewCell();
    static void registerNib();

    const std::shared_ptr<TarnStampMainViewItem>& item() const { return item_; }
    // Shows the pack: its icon (a downloaded pack's from its file) and the mark while it is chosen.
    void setItem(std::shared_ptr<TarnStampMainViewItem> item);

    std::shared_ptr<platform::ui::View> checkedView() const { return checkedView_.lock(); }
    std::shared_ptr<platform::ui::ImageView> iconView() const { return iconView_.lock(); }

    std::string className() const override { return "TarnStampMainCollectionViewCell"; }

private:
    std::shared_ptr<TarnStampMainViewItem> item_;
    std::weak_ptr<platform::ui::View> checkedView_;
    std::weak_ptr<platform::ui::ImageView> iconView_;
};

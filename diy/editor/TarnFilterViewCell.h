#pragma once
// One entry of the filter strip: the round thumbnail, the label under it and, while the entry is
// selected, a white ring around the thumbnail. Built from its interface description
// "TarnFilterViewCell".
#include <memory>

#include "diy/editor/TarnFilterItem.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class TarnFilterViewCell : public platform::ui::CollectionViewCell {
public:
    TarnFilterViewCell();
    // Registers the interface description (once).
    static void registerNib();

    const TarnFilterItem& item() const { return item_; }
    void setItem(const TarnFilterItem& item);

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<platform::ui::View> bgView() const { return bgView_.lock(); }

    std::string className() const override { return "TarnFilterViewCell"; }

private:
    void awakeFromNib();

    TarnFilterItem item_;
    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::Label> nameLabel_;
    std::weak_ptr<platform::ui::View> bgView_;
};

#pragma once
// One sticker of the sticker panel's grid: the sticker on a faint rounded square that fills the
// cell, whatever size the grid gives it. Built from its interface description
// "TarnStampSubCollectionViewCell".
#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
}

class TarnStampSubCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    TarnStampSubCollectionViewCell();
    static void registerNib();

    void setSticker(const platform::Image& sticker);

    std::shared_ptr<platform::ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<platform::ui::View> bgView() const { return bgView_.lock(); }

    void layoutSubviews() override;
    std::string className() const override { return "TarnStampSubCollectionViewCell"; }

private:
    std::weak_ptr<platform::ui::ImageView> iconView_;
    std::weak_ptr<platform::ui::View> bgView_;
};

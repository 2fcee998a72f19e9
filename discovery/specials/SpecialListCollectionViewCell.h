#pragma once
// A card of the specials list: the special's picture filling the card, its name on a strip across
// the bottom, corners rounded by 5.
#include <memory>
#include <string>

#include "core/net/BookListModel.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class SpecialListCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "SpecialListCollectionViewCell";
    static constexpr double kCaptionHeight = 30;

    SpecialListCollectionViewCell();
    // Registers the card's interface description (once).
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> coverImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;

    // The picture from `coverurl` (the placeholder until it arrives) and the name as caption.
    void refreshSpecialListCollectionViewWithModel(const std::shared_ptr<BookListModel>& model,
                                                   platform::ui::IndexPath indexPath);
    void layoutSubviews() override;
    std::string className() const override { return "SpecialListCollectionViewCell"; }

private:
    std::shared_ptr<platform::ui::View> captionStrip_;  // the dark strip behind the caption
};

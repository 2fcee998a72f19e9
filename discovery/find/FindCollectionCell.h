#pragma once
// An entry of the find tab's grid: a square picture with rounded corners and a short caption under
// it. The cell keeps the size the grid gives it.
#include <memory>
#include <string>

#include "core/net/AdvertiseItem.h"
#include "platform/ui/CollectionViewCell.h"

class RoundCornerImageView;
namespace platform::ui {
class Label;
}

class FindCollectionCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "FindCollectionCell";
    static constexpr double kCaptionHeight = 30;
    // Captions longer than this many UTF-16 units are cut to it.
    static constexpr std::size_t kCaptionLength = 5;

    FindCollectionCell();
    // Registers the cell's interface description (once).
    static void registerNib();

    std::shared_ptr<RoundCornerImageView> iconImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    platform::Image placeHolderImage;

    // The entry's picture (the placeholder until it arrives) and its caption.
    void refreshCellWith(const std::shared_ptr<AdvertiseItem>& item);
    // The title cut to its first kCaptionLength UTF-16 units when longer; a character that would
    // be split across the cut is left out whole.
    static std::string captionOf(const std::string& title);

    void layoutSubviews() override;
    std::string className() const override { return "FindCollectionCell"; }
};

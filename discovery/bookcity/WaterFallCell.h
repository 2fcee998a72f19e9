#pragma once
// A card of the recommendation waterfall: the picture with rounded corners over a 36-point caption,
// on a white rounded background. The card's size comes from the record's `itemSize`.
#include <memory>
#include <string>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

class RoundCornerImageView;
namespace platform::ui {
class Label;
class ShapeLayer;
}  // namespace platform::ui

class WaterFallCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "WaterFallCell";
    static constexpr double kCaptionHeight = 36;

    WaterFallCell();

    std::shared_ptr<RoundCornerImageView> imageView;
    platform::Image vPHImage;
    platform::Image hPHImage;
    std::shared_ptr<platform::ui::Label> titleLable;
    std::shared_ptr<platform::ui::ShapeLayer> roundCornerLayer;

    // Shows the card at the index path of the list; a wide picture gets the wide placeholder.
    void refreshCellWithData(const std::vector<std::shared_ptr<AdvertiseItem>>& data, platform::ui::IndexPath indexPath,
                             const std::string& withViewName = {});
    std::string className() const override { return "WaterFallCell"; }
};

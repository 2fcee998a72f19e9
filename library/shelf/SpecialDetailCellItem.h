#pragma once
// One tile of the empty shelf's recommendations: a cover and the name below it. It also carries a
// corner label and a badge that recommendations never show.
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

class RoundCornerImageView;
namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class SpecialDetailCellItem : public platform::ui::View {
public:
    explicit SpecialDetailCellItem(const platform::ui::Rect& frame);

    std::shared_ptr<RoundCornerImageView> coverImage;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> adLable;
    std::shared_ptr<platform::ui::ImageView> updateImage;
    platform::Image coverPHImage;

    std::string className() const override { return "SpecialDetailCellItem"; }
};

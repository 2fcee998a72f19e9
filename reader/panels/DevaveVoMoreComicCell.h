#pragma once
// A recommended comic on the reader's end page: its cover above its name, corners rounded by 5.
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class DevaveVoMoreComicCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "DevaveVoMoreComicCell";
    static constexpr double kTitleHeight = 20;

    DevaveVoMoreComicCell();
    // Registers the cell's interface description (once).
    static void registerNib();

    std::weak_ptr<platform::ui::ImageView> comicImageView;
    std::weak_ptr<platform::ui::Label> comicTitleLabel;

    // The cover from "coverurl" (the placeholder until it arrives) and the name from "bigbook_name".
    void refreshComicCellWithModel(const platform::Value& model, platform::ui::IndexPath indexPath);
    void layoutSubviews() override;
    std::string className() const override { return "DevaveVoMoreComicCell"; }
};

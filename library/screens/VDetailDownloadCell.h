#pragma once
// A chapter tile of the download chooser: the chapter's name over a stretchable background whose
// colour tells whether the chapter is already downloading (status 6, orange), free to pick
// (status 7, white) or picked (red). The chooser gives status 6 or 7; the look table also covers
// the other download statuses (0 and 3 orange like 6).
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class VDetailDownloadCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kNibName = "VDetailDownloadCell";
    static constexpr int kStatusDownloading = 6;
    static constexpr int kStatusFree = 7;

    VDetailDownloadCell();
    // Registers the tile's interface description (once).
    static void registerNib();

    std::shared_ptr<platform::ui::Label> caption;
    std::shared_ptr<platform::ui::ImageView> cellBgImageView;

    int status() const { return status_; }
    bool checked() const { return checked_; }

    // The caption, then the status look, then the checked look, in that order.
    void setupCellWithTitle(const std::string& title, int status, bool checked);
    void setStatus(int status);
    // Checked shows the red look; unchecked changes nothing until the tile is set up again.
    void setChecked(bool checked);
    void setHighlighted(bool highlighted) override;

    void layoutSubviews() override;
    std::string className() const override { return "VDetailDownloadCell"; }

private:
    // Stretched with 8-point caps at the sides.
    void showBackground(const platform::Image& image);
    int status_ = kStatusFree;
    bool checked_ = false;
};

#pragma once
// A tile of the chapter grid: the chapter's name on a background that tells its download status,
// and a mark when it is the chapter last read.
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class VDetailSourcesCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ItemCell";
    // Status of a chapter with a row in the chapter download table, and of one without.
    static constexpr int kStatusDownloadRow = 6;
    static constexpr int kStatusNoDownloadRow = 7;

    VDetailSourcesCell();

    void setupCellWithTitle(const std::string& title, int status, bool read);
    void setStatus(int status);
    int status() const { return status_; }
    // True for the statuses shown with the orange background and white text (0, 3 and 6).
    static bool isOrangeStatus(int status);

    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    std::string className() const override { return "VDetailSourcesCell"; }

    std::weak_ptr<platform::ui::ImageView> cellBgImageView;
    std::weak_ptr<platform::ui::Label> caption;
    std::weak_ptr<platform::ui::ImageView> readFlag;

    platform::Image readImage, orangeImage, whiteImage, grayImage;

private:
    int status_ = 0;
    std::shared_ptr<platform::ui::ImageView> background_, readMark_;
    std::shared_ptr<platform::ui::Label> label_;
};

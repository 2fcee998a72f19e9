#pragma once
// The page cell of the strip and landscape readers: sized by its reader to the page's ratio, it
// shows the picture stretched to the cell and reports the picture's real ratio back to the reader.
// Built from its interface description (`createWithXib`).
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "reader/state/BookReaderCellModel.h"
#include "reader/views/LandscapeCollectionCellDelegate.h"
#include "reader/views/PageImageSource.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace platform::ui

class DirureLandscapeCollectionCell : public platform::ui::CollectionViewCell {
public:
    using IndexPath = platform::ui::IndexPath;
    // Ratios closer than this to the stored one are not reported.
    static constexpr double kRatioTolerance = 0.1;

    DirureLandscapeCollectionCell();  // use createWithXib

    void refreshCellWithModel(const BookReaderCellModel& model, IndexPath indexPath);
    void refreshCellWithImageFileUrl(const std::string& pageId, const std::string& partId);
    void refreshCellWithUrl(const std::string& url, const std::string& referer);
    static std::optional<std::string> keyForURL(const std::string& url);
    platform::Image displayImage() const;
    void setProgress(float progress);
    void refreshImageSizeWithImageSize(platform::Size size);

    void setDelegate(std::weak_ptr<LandscapeCollectionCellDelegate> d) { delegate = std::move(d); }
    // The height of the reader's view. The page number, the progress bar and the refresh button sit
    // in the middle of the part of the cell that fits in it: a landscape page is taller than the
    // screen, and its top shows them. 0 (unknown): the middle of the cell.
    void setVisibleHeight(double height);

    IndexPath indexPath;
    BookReaderCellModel model;
    std::weak_ptr<LandscapeCollectionCellDelegate> delegate;
    std::shared_ptr<platform::ui::ImageView> photoImageView;
    std::shared_ptr<platform::ui::Label> pageLabel;
    std::shared_ptr<platform::ui::ProgressView> downloadProgressView;
    std::shared_ptr<platform::ui::Button> refreshButton;
    const std::shared_ptr<PageImageSource>& imageRequest() const { return source_; }

    // The set-up after the cell is built from its description.
    void awakeFromNib();
    void setFrame(const platform::Rect& frame) override;
    std::string className() const override { return "DirureLandscapeCollectionCell"; }

private:
    void pictureLoaded(const platform::Image& image);
    void pictureFailed(PageImageSource::Failure failure, PageImageSource::Origin origin);
    void showRequestControls();
    void layoutParts();

    std::shared_ptr<PageImageSource> source_;
    double visibleHeight_ = 0;
};

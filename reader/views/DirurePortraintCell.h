#pragma once
// The full-screen page cell of the portrait page reader: the page's picture in a zoomable scroll
// view, the page number until the picture is in, and a progress bar and a refresh button while a
// network picture loads or after it failed.
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"
#include "reader/state/BookReaderCellModel.h"
#include "reader/views/PageImageSource.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace platform::ui

class DirurePortraintCell : public platform::ui::View, public platform::ui::ScrollViewDelegate {
public:
    using IndexPath = platform::ui::IndexPath;

    static std::shared_ptr<DirurePortraintCell> initWithFrame(const platform::Rect& frame);
    explicit DirurePortraintCell(const platform::Rect& frame);  // use initWithFrame
    ~DirurePortraintCell() override;

    void refreshCellWithModel(const BookReaderCellModel& model, IndexPath indexPath);
    void refreshCellWithImageFileUrl(const std::string& pageId, const std::string& partId);
    void refreshCellWithUrl(const std::string& url, const std::string& referer);
    static std::optional<std::string> keyForURL(const std::string& url);
    platform::Image displayImage() const;
    void setProgress(float progress);

    // A double tap at `location` (cell coordinates): back to zoom 1 when enlarged, else doubled
    // around the tapped point.
    void doDoubleTap(platform::Point location);
    void recoverBiggerZoomScale();
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView&) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView&, platform::ui::View* view, double scale) override;

    IndexPath indexPath;
    BookReaderCellModel model;
    std::shared_ptr<platform::ui::ScrollView> inScrollView;
    std::shared_ptr<platform::ui::ImageView> photoView;
    std::shared_ptr<platform::ui::Label> pageLabel;
    std::shared_ptr<platform::ui::ProgressView> downloadProgressView;
    std::shared_ptr<platform::ui::Button> refreshButton;
    const std::shared_ptr<PageImageSource>& imageRequest() const { return source_; }

    std::string className() const override { return "DirurePortraintCell"; }

private:
    void createView();
    void pictureLoaded(const platform::Image& image);
    void pictureFailed(PageImageSource::Failure failure, PageImageSource::Origin origin);
    void showRequestControls();

    std::shared_ptr<PageImageSource> source_;
    bool localPage_ = false;
};

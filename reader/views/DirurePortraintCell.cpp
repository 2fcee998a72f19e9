/*
 * Builds a page cell's views, hands page models to a PageImageSource and turns the source's
 * callbacks into view changes. Construction has two stages: the constructor makes and places the
 * views, then createView() connects the delegate, the refresh button and source_, so a cell must
 * come from initWithFrame() before a model is given to it. refreshCellWithModel() stores the model
 * and starts a load through PageCellLoading; the outcome comes back in pictureLoaded() or
 * pictureFailed(). The label, bar and button leave the view tree when a picture arrives and are
 * put back when needed, while the members keep them alive.
 */
#include "reader/views/DirurePortraintCell.h"

#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "reader/views/PageCellLoading.h"
#include "reader/views/PageImageCache.h"

using namespace platform::ui;

namespace {
const platform::Color kDownloadBarTint = platform::Color::rgb(231, 55, 12);
}  // namespace

// Nothing here may use shared_from_this(): no shared_ptr owns the cell until the constructor has
// returned. Whatever needs one waits for createView().
DirurePortraintCell::DirurePortraintCell(const platform::Rect& frame) : View(frame) {
    const auto screen = platform::Screen::bounds();
    const double w = frame.size.width, h = frame.size.height;
    inScrollView = std::make_shared<ScrollView>(platform::Rect{0, 0, w, h});
    inScrollView->setShowsHorizontalScrollIndicator(false);
    inScrollView->setShowsVerticalScrollIndicator(false);
    inScrollView->setDirectionalLockEnabled(true);
    inScrollView->setBackgroundColor(platform::Color::clear());
    addSubview(inScrollView);

    photoView = std::make_shared<ImageView>(platform::Rect{5, 0, w - 10, h});
    photoView->setUserInteractionEnabled(true);
    inScrollView->addSubview(photoView);

    downloadProgressView = std::make_shared<ProgressView>(ProgressView::Style::Default);
    // The bar is 130 narrower than the picture and centred on it: a frame 320 wide gives a picture
    // of 310, a bar of 180 and a left edge at 65.
    const double barWidth = photoView->width() - 130;
    downloadProgressView->setFrame({(photoView->width() - barWidth) / 2, (h - 2) / 2, barWidth, 2});
    downloadProgressView->setTintColor(kDownloadBarTint);
    downloadProgressView->setProgressTintColor(kDownloadBarTint);
    photoView->addSubview(downloadProgressView);

    refreshButton = std::make_shared<Button>(Button::Type::Custom);
    // Placed by the screen's size, not the frame's: on a screen 568 high the button's centre lies
    // at 284 + 40 = 324, just below the middle of a cell that fills the screen.
    refreshButton->setFrame({screen.width / 2 - 37.5, screen.height / 2 + 40 - 17.5, 75, 35});
    refreshButton->setTitle("刷新", ControlStates::Normal);
    refreshButton->titleLabel()->setFont(platform::Font::systemFontOfSize(18));
    photoView->addSubview(refreshButton);

    pageLabel = std::make_shared<Label>(platform::Rect{0, screen.height / 2 - 71, photoView->width(), 50});
    pageLabel->setText("加载不给力?");
    pageLabel->setTextAlignment(TextAlignment::Center);
    pageLabel->setFont(platform::Font::systemFontOfSize(50));
    pageLabel->setTextColor(platform::Color::white());
    pageLabel->setBackgroundColor(platform::Color::clear());
    photoView->addSubview(pageLabel);
}

DirurePortraintCell::~DirurePortraintCell() {
    // The scroll view is shared and can outlive the cell, so the cell is taken off as its delegate
    // here.
    if (inScrollView) inScrollView->setDelegate({});
}

std::shared_ptr<DirurePortraintCell> DirurePortraintCell::initWithFrame(const platform::Rect& frame) {
    auto cell = std::make_shared<DirurePortraintCell>(frame);
    cell->createView();
    return cell;
}

void DirurePortraintCell::createView() {
    auto self = std::static_pointer_cast<DirurePortraintCell>(shared_from_this());
    std::weak_ptr<DirurePortraintCell> weak = self;
    inScrollView->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
    // The setting is read once, when the cell is set up; a cell that already exists keeps its mode
    // when the setting changes.
    photoView->setContentMode(Tool::isreadSet() ? ContentMode::ScaleAspectFit : ContentMode::ScaleToFill);
    inScrollView->setScrollEnabled(true);
    // A pinch may shrink the page to 0.8; scrollViewDidEndZooming() then brings it back to 1.
    inScrollView->setMinimumZoomScale(0.8);
    inScrollView->setMaximumZoomScale(2.0);
    downloadProgressView->setHidden(true);
    downloadProgressView->setProgress(0);
    refreshButton->setHidden(true);
    refreshButton->setTitleColor(platform::Color::white(), ControlStates::Normal);
    refreshButton->setTitleColor(platform::Color::rgb(128, 128, 128), ControlStates::Highlighted);
    // The cell owns the button and the button its handler, so a strong capture would keep the cell
    // alive for ever. Locking inside the handler keeps the cell alive during the refresh.
    handleControlEvent(*refreshButton, ControlEvent::TouchUpInside, [weak](Control&) {
        auto cell = weak.lock();
        if (!cell) return;
        cell->downloadProgressView->setProgress(0);
        PageCellLoading::refresh(*cell->source_, cell->model, cell->indexPath, [weak](const BookReaderCellModel& fresh) {
            if (auto shown = weak.lock()) shown->refreshCellWithModel(fresh, shown->indexPath);
        });
    });
    // The handlers are given by position: loaded, failed, request started, progress. They hold the
    // cell weakly because the cell owns the source.
    source_ = PageImageSource::create({
        [weak](const platform::Image& image, PageImageSource::Origin) {
            if (auto cell = weak.lock()) cell->pictureLoaded(image);
        },
        [weak](PageImageSource::Failure failure, PageImageSource::Origin origin) {
            if (auto cell = weak.lock()) cell->pictureFailed(failure, origin);
        },
        [weak] {
            if (auto cell = weak.lock()) cell->showRequestControls();
        },
        [weak](float progress) {
            if (auto cell = weak.lock()) cell->setProgress(progress);
        },
    });
    source_->setShownIn(photoView);
}

void DirurePortraintCell::refreshCellWithModel(const BookReaderCellModel& newModel, IndexPath newIndexPath) {
    // pictureLoaded() takes the label out, so a cell used again needs it back to show the new
    // page's number.
    if (!pageLabel->superviewPtr()) photoView->addSubview(pageLabel);
    pageLabel->setText(std::to_string(newModel.pageNum));
    indexPath = newIndexPath;
    // Stored before the load starts: refreshCellWithImageFileUrl() copies this model, and the
    // refresh button later loads from it and from indexPath.
    model = newModel;
    localPage_ = model.isLocalRequest();
    if (localPage_) {
        refreshCellWithImageFileUrl(model.localPageFileName.value_or(""), model.partId.value_or(""));
        return;
    }
    PageCellLoading::loadNetwork(*source_, model);
}

void DirurePortraintCell::refreshCellWithImageFileUrl(const std::string& pageId, const std::string& partId) {
    // Works on a copy, so the stored model stays as it is and the refresh button goes on loading
    // what that model names.
    BookReaderCellModel page = model;
    page.localPageFileName = pageId;
    page.partId = partId;
    PageCellLoading::loadDownloaded(*source_, page, indexPath);
}

void DirurePortraintCell::refreshCellWithUrl(const std::string& url, const std::string& referer) {
    // An empty address leaves the load in progress alone. Another address goes straight to the
    // source without changing the stored model.
    if (url.empty()) return;
    source_->loadNetwork(url, referer);
}

std::optional<std::string> DirurePortraintCell::keyForURL(const std::string& url) {
    return PageImageCache::keyForURL(url);
}

platform::Image DirurePortraintCell::displayImage() const { return photoView->image(); }

void DirurePortraintCell::setProgress(float progress) { downloadProgressView->setProgress(progress, true); }

void DirurePortraintCell::showRequestControls() {
    // Both steps are needed: createView() hides the two controls, while pictureLoaded() removes
    // them from the picture view.
    downloadProgressView->setHidden(false);
    refreshButton->setHidden(false);
    if (!downloadProgressView->superviewPtr()) photoView->addSubview(downloadProgressView);
    if (!refreshButton->superviewPtr()) photoView->addSubview(refreshButton);
}

void DirurePortraintCell::pictureLoaded(const platform::Image& image) {
    photoView->setImage(image);
    pageLabel->removeFromSuperview();
    downloadProgressView->removeFromSuperview();
    refreshButton->removeFromSuperview();
}

void DirurePortraintCell::pictureFailed(PageImageSource::Failure failure, PageImageSource::Origin origin) {
    downloadProgressView->setProgress(0);
    // A downloaded page that fails gets the message without the controls. When its page list
    // offers an address, the source has already gone on to the network, and a failure there
    // arrives with another origin.
    if (origin != PageImageSource::Origin::DownloadedFile) showRequestControls();
    PageCellLoading::reportFailure(failure, origin, shared_from_this());
}

void DirurePortraintCell::doDoubleTap(platform::Point location) {
    if (inScrollView->zoomScale() > 1.0) {
        inScrollView->setZoomScale(1.0, true);
        return;
    }
    const auto screen = platform::Screen::bounds();
    // Half the screen's size means doubling, and halving the location keeps the tapped point in
    // place when the page starts at zoom 1, unscrolled. On a 320 × 568 screen a tap at (200, 300)
    // shows the area from (100, 150), 160 × 284; the point lies 100/160 across it, the same share
    // as 200/320.
    inScrollView->zoomToRect({location.x / 2, location.y / 2, screen.width / 2, screen.height / 2}, true);
}

void DirurePortraintCell::recoverBiggerZoomScale() { inScrollView->setZoomScale(1.0, false); }

std::shared_ptr<View> DirurePortraintCell::viewForZoomingInScrollView(ScrollView&) { return photoView; }

void DirurePortraintCell::scrollViewDidEndZooming(ScrollView& scrollView, View*, double scale) {
    // The strict comparison lets the return to exactly 1.0 end without starting another one.
    if (scale < 1.0) scrollView.setZoomScale(1.0, true);
}

/*
 * Shows one comic page in a collection cell and manages its loading, progress and retry controls.
 * A refresh stores the page's model and path, then starts either a downloaded-file load or a
 * network load on the cell's image source. The source answers through callbacks: a loaded picture
 * replaces the controls and may report a new height-to-width ratio to the delegate, while a
 * failure resets the bar and may bring the retry button back. The constructor only makes the
 * views; awakeFromNib creates the image source, so it has to run before any refresh.
 */
#include "reader/views/DirureLandscapeCollectionCell.h"

#include <algorithm>
#include <cmath>

#include "core/util/UIControlBlock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"
#include "reader/views/PageCellLoading.h"
#include "reader/views/PageImageCache.h"

using namespace platform::ui;

namespace {

const platform::Color kBarTint = platform::Color::rgb(231, 55, 12);

// The cell's interface description: an image view filling the cell, the page label, progress bar
// and refresh button placed and styled as in the portrait cell.
const Nib::Registrar kNib("DirureLandscapeCollectionCell", [] {
    auto cell = std::make_shared<DirureLandscapeCollectionCell>();
    // Separate from the constructor because it uses shared_from_this(), which works only once a
    // shared_ptr owns the cell.
    cell->awakeFromNib();
    return std::static_pointer_cast<View>(cell);
});

}  // namespace

DirureLandscapeCollectionCell::DirureLandscapeCollectionCell() {
    photoImageView = std::make_shared<ImageView>();
    // Image views ignore touches by default, and the refresh button inside this one would then get
    // none.
    photoImageView->setUserInteractionEnabled(true);
    contentView()->addSubview(photoImageView);
    downloadProgressView = std::make_shared<ProgressView>(ProgressView::Style::Default);
    photoImageView->addSubview(downloadProgressView);
    refreshButton = std::make_shared<Button>(Button::Type::Custom);
    refreshButton->setTitle("刷新", ControlStates::Normal);
    refreshButton->titleLabel()->setFont(platform::Font::systemFontOfSize(18));
    photoImageView->addSubview(refreshButton);
    pageLabel = std::make_shared<Label>();
    pageLabel->setText("加载不给力?");
    pageLabel->setTextAlignment(TextAlignment::Center);
    pageLabel->setFont(platform::Font::systemFontOfSize(50));
    pageLabel->setTextColor(platform::Color::white());
    pageLabel->setBackgroundColor(platform::Color::clear());
    photoImageView->addSubview(pageLabel);
}

void DirureLandscapeCollectionCell::awakeFromNib() {
    // The cell owns the source and the button, and their handlers refer back to the cell. A strong
    // reference here would form a cycle and keep the cell alive.
    std::weak_ptr<DirureLandscapeCollectionCell> weak =
        std::static_pointer_cast<DirureLandscapeCollectionCell>(shared_from_this());
    photoImageView->setContentMode(ContentMode::ScaleToFill);
    downloadProgressView->setProgress(0);
    downloadProgressView->setHidden(true);
    downloadProgressView->setTintColor(kBarTint);
    downloadProgressView->setProgressTintColor(kBarTint);
    refreshButton->setHidden(true);
    refreshButton->setTitleColor(platform::Color::white(), ControlStates::Normal);
    refreshButton->setTitleColor(platform::Color::rgb(128, 128, 128), ControlStates::Highlighted);
    handleControlEvent(*refreshButton, ControlEvent::TouchUpInside, [weak](Control&) {
        auto cell = weak.lock();
        if (!cell) return;
        cell->downloadProgressView->setProgress(0);
        // The retry works from the model and path the cell has when tapped; the model handed back
        // goes through the normal refresh, so it also replaces the stored one.
        PageCellLoading::refresh(*cell->source_, cell->model, cell->indexPath, [weak](const BookReaderCellModel& fresh) {
            if (auto shown = weak.lock()) shown->refreshCellWithModel(fresh, shown->indexPath);
        });
    });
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
    source_->setShownIn(photoImageView);
    layoutParts();
}

void DirureLandscapeCollectionCell::setFrame(const platform::Rect& frame) {
    // The base class goes first, because layoutParts reads the bounds that this call changes.
    CollectionViewCell::setFrame(frame);
    layoutParts();
}

void DirureLandscapeCollectionCell::layoutParts() {
    if (!photoImageView) return;
    const double w = bounds().size.width, h = bounds().size.height;
    photoImageView->setFrame({0, 0, w, h});
    // For a cell 667 wide and 1000 high with a visible height of 375, the middle is 187.5. The bar
    // is then 537 wide at x = 65, the button spans y 210 to 245, and the page label spans 116.5 to
    // 166.5.
    const double middle = (visibleHeight_ > 0 ? std::min(h, visibleHeight_) : h) / 2;
    // Leaves 65 points on each side; a cell of 130 points or less uses its full width, so the bar
    // never gets a zero or negative width from the subtraction.
    const double barWidth = w > 130 ? w - 130 : w;
    downloadProgressView->setFrame({(w - barWidth) / 2, middle - 1, barWidth, 2});
    refreshButton->setFrame({w / 2 - 37.5, middle + 40 - 17.5, 75, 35});
    pageLabel->setFrame({0, middle - 71, w, 50});
}

void DirureLandscapeCollectionCell::setVisibleHeight(double height) {
    visibleHeight_ = height;
    layoutParts();
}

void DirureLandscapeCollectionCell::refreshCellWithModel(const BookReaderCellModel& newModel, IndexPath newIndexPath) {
    // A loaded picture removes the label, so a reused cell has to put it back before showing the
    // next page number.
    if (!pageLabel->superviewPtr()) photoImageView->addSubview(pageLabel);
    pageLabel->setText(std::to_string(newModel.pageNum));
    // Path and model are stored before loading starts: the downloaded-file path below copies the
    // stored model and passes the stored index path on.
    indexPath = newIndexPath;
    model = newModel;
    if (model.isLocalRequest()) {
        refreshCellWithImageFileUrl(model.localPageFileName.value_or(""), model.partId.value_or(""));
        return;
    }
    PageCellLoading::loadNetwork(*source_, model);
}

void DirureLandscapeCollectionCell::refreshCellWithImageFileUrl(const std::string& pageId, const std::string& partId) {
    // Works on a copy, so the given file name and part id apply to this load without changing the
    // cell's model.
    BookReaderCellModel page = model;
    page.localPageFileName = pageId;
    page.partId = partId;
    PageCellLoading::loadDownloaded(*source_, page, indexPath);
}

void DirureLandscapeCollectionCell::refreshCellWithUrl(const std::string& url, const std::string& referer) {
    // An empty address starts no request and leaves the cell as it is.
    if (url.empty()) return;
    source_->loadNetwork(url, referer);
}

std::optional<std::string> DirureLandscapeCollectionCell::keyForURL(const std::string& url) {
    return PageImageCache::keyForURL(url);
}

platform::Image DirureLandscapeCollectionCell::displayImage() const { return photoImageView->image(); }

// Animated, unlike the resets to 0 elsewhere, which jump straight back.
void DirureLandscapeCollectionCell::setProgress(float progress) { downloadProgressView->setProgress(progress, true); }

void DirureLandscapeCollectionCell::showRequestControls() {
    downloadProgressView->setHidden(false);
    refreshButton->setHidden(false);
    // Clearing the hidden flag is not enough after a picture has loaded, since pictureLoaded takes
    // both controls out of the view tree.
    if (!downloadProgressView->superviewPtr()) photoImageView->addSubview(downloadProgressView);
    if (!refreshButton->superviewPtr()) photoImageView->addSubview(refreshButton);
}

void DirureLandscapeCollectionCell::refreshImageSizeWithImageSize(platform::Size size) {
    auto reader = delegate.lock();
    // A width of 0 would make the division below fail to give a usable ratio; without a reader
    // there is nobody to tell.
    if (!reader || (size.width == 0 && size.height == 0) || size.width == 0) return;
    const double oldRatio = reader->imageRatioWithIndexPath(indexPath);
    const double newRatio = size.height / size.width;
    // A picture of 800 × 1200 has ratio 1.5. Against a stored 1.45 the difference of 0.05 is
    // ignored; against 1.3 the difference of 0.2 is reported.
    if (std::fabs(oldRatio - newRatio) <= kRatioTolerance) return;
    // The reader is given the new ratio before it is notified, so a layout done in the
    // notification can already use it. The old value was read beforehand because this call
    // replaces it.
    reader->refreshImageRatioWithIndexPath(indexPath, newRatio);
    reader->dirureLandscapeCollectionCell(*this, oldRatio, newRatio);
}

void DirureLandscapeCollectionCell::pictureLoaded(const platform::Image& image) {
    pageLabel->removeFromSuperview();
    downloadProgressView->removeFromSuperview();
    refreshButton->removeFromSuperview();
    photoImageView->setImage(image);
    // Comes last, so the picture is already in place if the reader lays its cells out again in
    // response.
    refreshImageSizeWithImageSize(image.size());
}

void DirureLandscapeCollectionCell::pictureFailed(PageImageSource::Failure failure, PageImageSource::Origin origin) {
    downloadProgressView->setProgress(0);
    // A failed downloaded file does not bring up the bar and the retry button here; the failure is
    // still reported below.
    if (origin != PageImageSource::Origin::DownloadedFile) showRequestControls();
    PageCellLoading::reportFailure(failure, origin, shared_from_this());
}

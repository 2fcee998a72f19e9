/*
 * Shows album pictures in a scrolling grid of square cells and holds thumbnails only for cells
 * near the visible area. New assets, layout, scrolling and finished decodes lead to
 * updateThumbnails(), which drops distant pictures and starts a limited number of decodes on the
 * global queue. Each result returns through the main loop to thumbnailArrived(), which frees its
 * slot and calls updateThumbnails() again, so loading continues until no near cell needs it. The
 * generation number separates results for the current assets from those for earlier ones.
 */
#include "platform/ui/PhotoGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureWait.h"

namespace platform::ui {

PhotoGridView::PhotoGridView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void PhotoGridView::setAssets(std::vector<AlbumAsset> assets) {
    for (auto& cell : cells_) cell.button->removeFromSuperview();
    cells_.clear();
    assets_ = std::move(assets);
    // Decodes still running carry the old number and are ignored on arrival, which is why
    // decoding_ can restart at 0 below.
    ++generation_;
    for (std::size_t i = 0; i < assets_.size(); ++i) {
        Cell cell;
        cell.button = std::make_shared<Button>();
        cell.button->setTag(static_cast<long>(i) + 1);
        cell.button->setBackgroundColor(Color::rgb(230, 230, 230));
        cell.button->setClipsToBounds(true);
        // The grid owns the button and the button holds this closure, so a strong pointer would
        // form a cycle. shared_from_this() needs the grid to be owned by a shared_ptr already, so
        // assets cannot be set from the constructor.
        std::weak_ptr<PhotoGridView> weak = std::static_pointer_cast<PhotoGridView>(shared_from_this());
        cell.button->addTarget(weak, "cellTapped", [weak, i](Control&) {
            auto self = weak.lock();
            if (self && self->tapped_) self->tapped_(i);
        }, ControlEvent::TouchUpInside);
        cell.picture = std::make_shared<ImageView>();
        cell.picture->setContentMode(ContentMode::ScaleAspectFill);
        cell.picture->setClipsToBounds(true);
        // Touches pass the picture by and reach the button beneath it.
        cell.picture->setUserInteractionEnabled(false);
        cell.button->addSubview(cell.picture);
        cell.mark = std::make_shared<Label>();
        cell.mark->setBackgroundColor(Color::rgb(9, 187, 7));
        cell.mark->setTextColor(Color::white());
        cell.mark->setFont(Font::boldSystemFontOfSize(13));
        cell.mark->setTextAlignment(TextAlignment::Center);
        cell.mark->layer().setCornerRadius(11);
        cell.mark->setClipsToBounds(true);
        cell.mark->setHidden(true);
        cell.button->addSubview(cell.mark);
        addSubview(cell.button);
        cells_.push_back(std::move(cell));
    }
    decoding_ = 0;
    setNeedsLayout();
    updateThumbnails();
}

double PhotoGridView::cellSide() const {
    // There is a gap on both sides of every column, hence one more gap than columns. With 4
    // columns and a gap of 4, a width of 320 gives (320 - 20) / 4 = 75.
    return std::max(0.0, (bounds().width() - kGap * (kColumns + 1)) / kColumns);
}

int PhotoGridView::thumbnailPixelSide() const {
    return static_cast<int>(std::ceil(cellSide() * platform::Screen::scale()));
}

// Returns a half-open index range of whole rows, from one view height above the visible area to
// one below it. With side 75, gap 4, 4 columns, height 480 and offset 0, the bottom is 960 and the
// end row ceil(956 / 79) = 13, so the range is 0 to 52.
std::pair<std::size_t, std::size_t> PhotoGridView::nearCells() const {
    const double rowHeight = cellSide() + kGap;
    // Before the grid has a size the side is 0 and the row height equals the gap, so no cell
    // counts as near.
    if (rowHeight <= kGap || cells_.empty()) return {0, 0};
    const double top = contentOffset().y - bounds().height(), bottom = contentOffset().y + 2 * bounds().height();
    // The floor at 0.0 comes before the cast, because converting a negative double to an unsigned
    // type is undefined.
    const auto firstRow = static_cast<std::size_t>(std::max(0.0, std::floor((top - kGap) / rowHeight)));
    const auto endRow = static_cast<std::size_t>(std::max(0.0, std::ceil((bottom - kGap) / rowHeight)));
    return {std::min(cells_.size(), firstRow * kColumns), std::min(cells_.size(), endRow * kColumns)};
}

void PhotoGridView::updateThumbnails() {
    const auto [first, end] = nearCells();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        Cell& cell = cells_[i];
        const bool near = i >= first && i < end;
        if (!near && !cell.picture->image().isNull()) cell.picture->setImage(platform::Image());
        // A cell near the screen waits for its thumbnail until it is on it or its file gave none.
        if (near && !cell.failed && cell.picture->image().isNull()) {
            // A wait already running is kept. A cell that scrolled away lost its wait and gets a
            // new one on return.
            if (!cell.wait) cell.wait = PictureWait::begin(cell.picture);
        } else {
            cell.wait.reset();
        }
    }
    // This return comes after the loop above, so distant pictures are released even when no decode
    // may start.
    if (first == end || decoding_ >= kConcurrentDecodes) return;
    // The cells on the screen first, from the top; then those below it, then those above.
    const double rowHeight = cellSide() + kGap;
    const auto shownRow = static_cast<std::size_t>(std::max(0.0, std::floor((contentOffset().y - kGap) / rowHeight)));
    const std::size_t shown = std::clamp(shownRow * kColumns, first, end);
    std::vector<std::size_t> order;
    for (std::size_t i = shown; i < end; ++i) order.push_back(i);
    // The test runs before the decrement, so the unsigned index can count down to 0 without
    // wrapping: first 0 and shown 8 visit 7 down to 0.
    for (std::size_t i = shown; i-- > first;) order.push_back(i);
    const int side = thumbnailPixelSide();
    std::weak_ptr<PhotoGridView> weak = std::static_pointer_cast<PhotoGridView>(shared_from_this());
    for (std::size_t i : order) {
        if (decoding_ >= kConcurrentDecodes) break;
        Cell& cell = cells_[i];
        if (cell.loading || cell.failed || !cell.picture->image().isNull()) continue;
        cell.loading = true;
        ++decoding_;
        // The asset, side and generation are copied, so the worker reads no grid members; the weak
        // pointer is locked only back on the main loop.
        platform::GlobalQueue::async([weak, generation = generation_, i, side, asset = assets_[i]] {
            platform::Image picture = asset.thumbnail(side);
            platform::MainLoop::instance().post([weak, generation, i, side, picture] {
                if (auto self = weak.lock()) self->thumbnailArrived(i, generation, side, picture);
            });
        });
    }
}

void PhotoGridView::thumbnailArrived(std::size_t index, unsigned generation, int side, platform::Image picture) {
    // Returns before the decrement, since setAssets already reset the count and a late result
    // would push it below 0.
    if (generation != generation_) return;  // counted against an earlier set of cells
    --decoding_;
    if (index < cells_.size()) {
        cells_[index].loading = false;
        const auto [first, end] = nearCells();
        // A file that is not a picture keeps the grey cell (and is not tried again); a cell that
        // went away from the screen meanwhile, or changed its size, does not keep its thumbnail.
        cells_[index].failed = picture.isNull();
        // A thumbnail of an outdated size is dropped with loading already cleared, so the call
        // below can request the cell again at the new size.
        if (!picture.isNull() && index >= first && index < end && side == thumbnailPixelSide())
            cells_[index].picture->setImage(picture);
    }
    updateThumbnails();
}

void PhotoGridView::contentOffsetDidChange() { updateThumbnails(); }

std::shared_ptr<Button> PhotoGridView::cellAtIndex(std::size_t index) const {
    return index < cells_.size() ? cells_[index].button : nullptr;
}

void PhotoGridView::setMark(std::size_t index, const std::string& mark) {
    if (index >= cells_.size()) return;
    cells_[index].mark->setText(mark);
    // An empty mark hides the label, and markAtIndex() reports a hidden label as an empty string.
    cells_[index].mark->setHidden(mark.empty());
}

std::string PhotoGridView::markAtIndex(std::size_t index) const {
    return index < cells_.size() && !cells_[index].mark->isHidden() ? cells_[index].mark->text() : std::string();
}

void PhotoGridView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const double width = bounds().width();
    const double side = cellSide();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const double column = static_cast<double>(i % kColumns), row = static_cast<double>(i / kColumns);
        // With 4 columns, side 75 and gap 4, cell 5 is in column 1, row 1, at (83, 83).
        cells_[i].button->setFrame({kGap + column * (side + kGap), kGap + row * (side + kGap), side, side});
        cells_[i].picture->setFrame({0, 0, side, side});
        // The badge ends 4 points from the cell's right edge; its size of 22 with corner radius 11
        // makes it a circle.
        cells_[i].mark->setFrame({side - 26, 4, 22, 22});
    }
    // Integer division rounded up: 9 cells in 4 columns give 12 / 4 = 3 rows.
    const double rows = static_cast<double>((cells_.size() + kColumns - 1) / kColumns);
    setContentSize({width, kGap + rows * (side + kGap)});
    // The near range and the thumbnail size both depend on the bounds, so they are worked out
    // again after a layout.
    updateThumbnails();
}

}  // namespace platform::ui

/*
 * Lays out a fixed set of cover views once, then refills them with whatever slice of the shelf the
 * host hands over. setCell stores the slice, draws each item by its type and wires the cover's
 * actions; a tap, a long press or an edit-mode choice then goes back to the host through the row's
 * matching block. The host has to set isSelectDelete before it calls setCell, which reads that
 * flag to show or hide the overlays.
 */
#include "library/shelf/BookShelfStyleCell.h"

#include <algorithm>
#include <cstdio>

#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/UIViewCO.h"
#include "library/shelf/BookShelfStyleCellItemView.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
// Marks a cover picture that already has its tap, so that refilling a reused row does not add
// another.
const char* const kTapWiredKey = "BookShelfStyleCell.coverTap";
}  // namespace

// Must agree with CollectionAndHistoryVC::itemsPerRow, which cuts the slices: a larger slice there
// would lose its last items here.
int BookShelfStyleCell::itemsPerRow() { return M2DeviceHelper::isIpadSeries() ? 4 : 3; }

double BookShelfStyleCell::itemWidth() {
    return M2DeviceHelper::isIpadSeries() ? 160 : (platform::Screen::bounds().width - 50) / 3;
}

// The style argument is ignored; the constructor picks Default.
std::shared_ptr<BookShelfStyleCell> BookShelfStyleCell::initWithStyle(Style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<BookShelfStyleCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

BookShelfStyleCell::BookShelfStyleCell() : ui::TableViewCell(Style::Default) {
    const double screenWidth = platform::Screen::bounds().width;
    const int n = itemsPerRow();
    const double w = itemWidth();
    // The space left after the covers and a 15-point margin on each side is shared by n + 1 gaps.
    // On a 320-point screen w is 90, the gap is (320 - 270 - 30) / 4 = 5, and the covers start at
    // 20, 115 and 210.
    const double gap = (screenWidth - n * w - 30) / (n + 1);
    for (int i = 0; i < n; ++i) {
        auto view = BookShelfStyleCellItemView::create(ui::Rect{gap + (w + gap) * i + 15, 8, w, w * 1.3});
        view->setTag(kFirstItemTag + i);
        contentView()->addSubview(view);
        itemViews_.push_back(view);
    }
    setSelectionStyle(SelectionStyle::None);
    contentView()->setBackgroundColor(platform::Color::clear());
}

std::shared_ptr<BookShelfStyleCellItemView> BookShelfStyleCell::itemView(int index) const {
    if (index < 0 || index >= static_cast<int>(itemViews_.size())) return nullptr;
    return itemViews_[static_cast<std::size_t>(index)];
}

void BookShelfStyleCell::setCell(long firstIndex, const Items& data, int) {
    selectArray.clear();
    setTag(firstIndex);
    items_ = data;
    for (std::size_t i = 0; i < itemViews_.size(); ++i) {
        const auto& view = itemViews_[i];
        if (!view) break;
        // A short last row hides the covers it has no items for, which may still show an earlier
        // fill.
        if (i >= data.size() || !data[i]) {
            view->setHidden(true);
            continue;
        }
        const auto& item = data[i];
        view->setHidden(false);
        // Reset on each fill, because a native advertisement leaves the reused view on
        // ScaleAspectFill.
        view->coverImage->setContentMode(ui::ContentMode::ScaleToFill);
        switch (item->itemType) {
        case BookShelfBookItem::kTypeOwnAd:
            // The corner label shows the advertisement's corner mark; without one it would be an
            // empty orange box, so it stays hidden, as on the list's rows.
            view->adLable->setHidden(item->cornerMark.empty());
            view->adLable->setText(item->cornerMark);
            platform::net::setImageWithURL(view->coverImage, item->coverUrl, view->coverPHImage);
            view->titleLabel->setText(item->bigbookName);
            break;
        case BookShelfBookItem::kTypeNativeAd:
            view->coverImage->setContentMode(ui::ContentMode::ScaleAspectFill);
            view->adLable->setHidden(item->cornerMark.empty());
            view->coverImage->setHidden(false);
            view->titleLabel->setHidden(false);
            view->adLable->setText(item->cornerMark);
            platform::net::setImageWithURL(view->coverImage, item->coverUrl, view->coverPHImage);
            view->titleLabel->setText(item->bigbookName);
            view->bringSubviewToFront(view->editModeCoverView.get());
            if (item->nativeAd && item->gdtAdItem) item->nativeAd->attachAd(item->gdtAdItem, view);
            break;
        default:
            view->adLable->setHidden(true);
            view->coverImage->setHidden(false);
            view->titleLabel->setHidden(false);
            platform::net::setImageWithURL(view->coverImage, item->coverUrl, view->coverPHImage);
            view->titleLabel->setText(item->bigbookName);
            break;
        }
        view->updateImage->setHidden(item->updateCount < 1);
        view->setChecked(item->checked);
        view->editModeCoverView->setHidden(!isSelectDelete);
        if (!isSelectDelete) {
            view->setChecked(false);  // the item keeps its mark
            selectArray.clear();
        }
        configActionEvnetBlockForItemView(view, item);
    }
}

void BookShelfStyleCell::configActionEvnetBlockForItemView(const std::shared_ptr<BookShelfStyleCellItemView>& itemView,
                                                           const std::shared_ptr<BookShelfBookItem>& model) {
    if (!itemView || !model) return;
    // The row owns its cover views and they own these blocks, so a strong capture of the row would
    // form a cycle and neither would be freed. shared_from_this also requires the row to be held
    // by a shared_ptr, as initWithStyle ensures.
    std::weak_ptr<BookShelfStyleCell> weakSelf = std::static_pointer_cast<BookShelfStyleCell>(shared_from_this());
    std::weak_ptr<BookShelfStyleCellItemView> weakView = itemView;
    std::weak_ptr<BookShelfBookItem> weakModel = model;
    // The picture's tap is added once per cover view and reports the item the view shows now.
    // While the overlay shows it covers the picture and takes the tap.
    const long index = itemView->tag() - kFirstItemTag;
    if (!itemView->coverImage->hasAssociated(kTapWiredKey)) {
        itemView->coverImage->associated(kTapWiredKey) = true;
        addTagEvenBlock(*itemView->coverImage, [weakSelf, index](ui::View&) {
            auto self = weakSelf.lock();
            // The item is looked up at tap time, so one handler serves later fills; the bounds
            // check covers a slice shorter than the row.
            if (!self || index < 0 || index >= static_cast<long>(self->items_.size())) return;
            if (auto item = self->items_[static_cast<std::size_t>(index)]) self->coverTapped(item);
        });
    }
    // Unlike the tap, this block and the long press are replaced on each fill, so they can hold
    // the item itself.
    itemView->editModeSelectBlock = [weakSelf, weakView, weakModel] {
        auto self = weakSelf.lock();
        auto item = weakModel.lock();
        if (self && item) self->editModeTapped(weakView, item);
    };
    itemView->longPressBlock = [weakSelf, weakModel] {
        auto self = weakSelf.lock();
        auto item = weakModel.lock();
        if (self && item && self->deleteBlock) {
            // Calls a copy, so the running block stays alive even if the callback assigns a new
            // one to the member. The other blocks here are called the same way.
            auto block = self->deleteBlock;
            block(item, self->tag());
        }
    };
}

// Routes by item type; an advertisement of another network (type 2) falls through to the default
// and reports nothing.
void BookShelfStyleCell::coverTapped(const std::shared_ptr<BookShelfBookItem>& model) {
    switch (model->itemType) {
    case BookShelfBookItem::kTypeOwnAd:
        if (ADBlock) {
            auto block = ADBlock;
            block(model->ADItem);
        }
        break;
    case BookShelfBookItem::kTypeNativeAd:
        if (gdtAdBlock) {
            auto block = gdtAdBlock;
            block(model->nativeAd, model->gdtAdItem);
        }
        break;
    case BookShelfBookItem::kTypeComic:
        if (itemTapBlock) {
            auto block = itemTapBlock;
            block(std::to_string(model->bigBookId));
        }
        break;
    default:
        break;
    }
}

void BookShelfStyleCell::editModeTapped(const std::weak_ptr<BookShelfStyleCellItemView>& weakView,
                                        const std::shared_ptr<BookShelfBookItem>& model) {
    model->checked = !model->checked;
    if (auto view = weakView.lock()) view->setChecked(model->checked);
    // The row's list can lag behind the item's mark, since setCell empties it. An item marked
    // before a refill is then unmarked by the next tap without being found here, so there is
    // nothing to erase.
    auto found = std::find(selectArray.begin(), selectArray.end(), model);
    if (model->checked) {
        if (found == selectArray.end()) selectArray.push_back(model);
    } else if (found != selectArray.end()) {
        selectArray.erase(found);
    }
    // Reported last, so the host sees the new mark already in the item.
    if (editModeSelectBlock) {
        auto block = editModeSelectBlock;
        block(model);
    }
}

/*
 * Fills a full-screen table with sticker packs from two sources in turn. init() builds the
 * subviews and then loads: a cached list is shown at once, and the network's answer later replaces
 * it and is cached in its place. The table's methods read dataList_ alone, so each change to it is
 * followed by reloadData(). The subview tree owns the button and the table, while the members only
 * watch them weakly.
 */
#include "diy/stamp/TarnStampDownloadView.h"

#include "core/net/NetworkService.h"
#include "core/store/CacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "diy/stamp/TarnStampDownloadViewCell.h"
#include "platform/device/Screen.h"

namespace ui = platform::ui;

namespace {

constexpr double kBarHeight = 64;

}  // namespace

// Sets only the frame and colour: build() calls shared_from_this(), which needs a shared pointer
// to own the view already, so init() calls it after construction.
TarnStampDownloadView::TarnStampDownloadView() {
    const auto screen = platform::Screen::bounds();
    setFrame({0, 0, screen.width, screen.height});
    setBackgroundColor(platform::Color::white());
}

std::shared_ptr<TarnStampDownloadView> TarnStampDownloadView::init() {
    auto view = ui::make<TarnStampDownloadView>();
    // Built before loading, so that a cached list already finds a table to reload.
    view->build();
    view->loadRemoteStampList();
    return view;
}

void TarnStampDownloadView::build() {
    auto self = std::static_pointer_cast<TarnStampDownloadView>(shared_from_this());
    // The button is owned by this view, so its callback holds the view weakly; a strong reference
    // would keep both alive in a cycle.
    std::weak_ptr<TarnStampDownloadView> weak = self;

    auto back = ui::make<ui::Button>(ui::Rect{0, 20, 60, 44});
    back->setTitle("返回", ui::ControlStates::Normal);
    back->setTitleColor(platform::Color::rgb(51, 51, 51), ui::ControlStates::Normal);
    handleControlEvent(*back, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto list = weak.lock()) list->removeFromSuperview();
    });
    addSubview(back);
    backToStampViewButton_ = back;

    // The table takes what the bar leaves: a view 667 high gives it 603, starting at 64.
    auto table = ui::make<ui::TableView>(ui::Rect{0, kBarHeight, width(), height() - kBarHeight});
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    // Must be the identifier the row method dequeues with, since its static cast relies on getting
    // this cell class.
    table->registerClass<TarnStampDownloadViewCell>(kCellIdentifier);
    table->setDataSource(self);
    table->setDelegate(self);
    addSubview(table);
    tableView_ = table;
}

void TarnStampDownloadView::loadRemoteStampList() {
    if (auto cached = CacheManager::cachedObjectForKey(kCacheKey)) {
        auto packs = unarchiveModels<TarnStampDownloadItem>(*cached);
        if (!packs.empty()) {
            dataList_.insert(dataList_.end(), packs.begin(), packs.end());
            if (auto table = tableView()) table->reloadData();
        }
    }
    std::weak_ptr<TarnStampDownloadView> weak = std::static_pointer_cast<TarnStampDownloadView>(shared_from_this());
    NetworkService::getStampIconsCompleteBlock([weak](const auto& packs, const auto& error) {
        // The answer may come after the view is gone; it is then dropped without being cached.
        auto list = weak.lock();
        if (!list) return;
        // A failed request only shows a message; rows already filled from the cache stay.
        if (error) {
            CLMsgBox::sharedInstance().showHUDTextOnly(kLoadFailedText, 1.0, list);
            return;
        }
        if (!packs || packs->empty()) return;  // the list keeps what it shows
        // Replaces the rows instead of adding to them, so a cached pack missing from the answer
        // disappears.
        list->dataList_ = *packs;
        // A copy of the answer shown; one that can't be kept leaves the earlier copy for a start
        // before the next answer.
        (void)CacheManager::cacheObject(archiveModels(*packs), kCacheKey);
        if (auto table = list->tableView()) table->reloadData();
    });
}

int TarnStampDownloadView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataList_.size());
}

std::shared_ptr<ui::TableViewCell> TarnStampDownloadView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<TarnStampDownloadViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    // Checked against the list as it is now: with 3 packs, rows 0 to 2 are filled and row 3 would
    // get its cell without a setItem() call.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataList_.size())) cell->setItem(dataList_[indexPath.row]);
    return cell;
}

double TarnStampDownloadView::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return TarnStampDownloadViewCell::kRowHeight;
}

void TarnStampDownloadView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) {
    // A row has no action of its own, the cell's buttons do the work, so the selection is undone
    // at once.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

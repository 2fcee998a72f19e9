/*
 * Drives a table with a banner carousel as its header from two independent sources: `slidesArray`
 * for the carousel and `dataArray` for the rows. Loading the view builds the table and carousel,
 * shows what the cache holds and then sends one request for each source. takeBanners and
 * takeRankings handle the answers separately, in whichever order they arrive, and each stores what
 * it accepted for the next start. Taps leave through `block` for a ranking and `skipBlock` for a
 * banner, so navigation is up to the owner.
 */
#include "discovery/bookcity/RankingListTableVC.h"

#include "core/net/NetHTTPServer.h"
#include "core/net/NetworkService.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/ValuePath.h"
#include "discovery/bookcity/BannerCache.h"
#include "discovery/bookcity/RankingListCell.h"
#include "platform/device/Screen.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

// The carousel's timer is stopped and the table detached, since both views are shared objects that
// may outlive this controller.
RankingListTableVC::~RankingListTableVC() {
    if (customHeaderView) customHeaderView->removeTimer();
    if (table_) {
        table_->setDataSource({});
        table_->setDelegate({});
    }
}

platform::Size RankingListTableVC::bannerSize() const {
    return {platform::Screen::bounds().width, bookcity::bannerHeight()};
}

// The table itself is the controller's view, so the frame set later in setupTableView places the
// whole page. This first full-screen frame is only provisional.
void RankingListTableVC::loadView() {
    table_ = ui::make<ui::TableView>(ui::Rect{0, 0, platform::Screen::bounds().width, platform::Screen::bounds().height});
    setView(table_);
}

void RankingListTableVC::viewDidLoad() {
    dataArray = Value::array();
    slidesArray.clear();
    // The order matters: loadDataFromLocal uses the carousel and the table without checking them,
    // so both must be built first.
    setupTableView();
    loadDataFromLocal();
}

void RankingListTableVC::setupTableView() {
    const auto screen = platform::Screen::bounds();
    table_->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    // On a screen 667 high the table runs from 64 to 618, which leaves 49 points at the bottom.
    table_->setFrame(ui::Rect{0, 64, screen.width, screen.height - 64 - 49});
    // An empty footer: no separator lines after the last row.
    table_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    table_->registerClass<RankingListCell>(RankingListCell::kIdentifier);
    table_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    auto self = std::dynamic_pointer_cast<RankingListTableVC>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    setupAdHeaderView();
    // Rows scrolled past the table's frame go on being drawn, outside the 64 and 49 point margins
    // too.
    table_->setClipsToBounds(false);
}

void RankingListTableVC::setupAdHeaderView() {
    customHeaderView = TarnAdvertiseCollectionView::initWithFrame(ui::Rect{{0, 0}, bannerSize()});
    customHeaderView->setAdvertiseDelegate(std::dynamic_pointer_cast<RankingListTableVC>(shared_from_this()));
    customHeaderView->setHiddenTitleView(false);
    table_->setTableHeaderView(customHeaderView);
}

// The banner cache has three outcomes: unreadable, readable but empty, and filled. Only the empty
// one takes the header away, so the rows move up to the top instead of leaving a blank banner
// area.
void RankingListTableVC::loadDataFromLocal() {
    auto cached = bookcity::readCachedBanners(ComicCacheManager::cachedRankingADInfo());
    if (!cached) {
        // A list in an older format: dropped; the carousel stays in place, empty, until the
        // server's banners fill it.
        ComicCacheManager::deleteBookCityRankingAD();
        slidesArray.clear();
    } else if (cached->empty()) {
        slidesArray.clear();
        // The carousel is only taken out of the table; `customHeaderView` still owns it, so
        // takeBanners can load it and put it back.
        table_->setTableHeaderView(nullptr);
    } else {
        slidesArray = *cached;
        customHeaderView->loadFocusImageWithData(slidesArray, bannerSize());
    }
    // Missing or empty cached rows leave the empty array from viewDidLoad, and the table shows no
    // rows until the server answers.
    if (auto rows = ComicCacheManager::cachedBookCityRankingBigBookInfo(); rows && rows->is_array() && !rows->empty())
        dataArray = *rows;
    table_->reloadData();
    // Both requests go out whatever the cache held; cached data only bridges the wait.
    doGetPageDataInfo();
    doGetContentData();
}

void RankingListTableVC::doGetPageDataInfo() {
    std::weak_ptr<RankingListTableVC> weak = std::dynamic_pointer_cast<RankingListTableVC>(shared_from_this());
    const char* group = M2DeviceHelper::isIpadSeries() ? "6" : "23";
    NetworkService::advertiseListWithPlatform(
        bookcity::advertisePlatform(), group,
        [weak](const std::optional<NetworkService::ModelList<AdvertiseItem>>& items, const NetworkService::ErrorText& error) {
            auto self = weak.lock();
            if (!self) return;
            // An error text that is present but empty counts as success. A success without a list
            // is passed on as an empty one, which takeBanners ignores.
            const bool failed = error && !error->empty();
            self->takeBanners(items ? *items : NetworkService::ModelList<AdvertiseItem>{}, failed);
        });
}

// A failure is reported only when the cache has no banners to show; it is read again here rather
// than inferred from `slidesArray`. Neither a failure nor an empty answer touches the carousel or
// the stored banners.
void RankingListTableVC::takeBanners(const std::vector<std::shared_ptr<AdvertiseItem>>& items, bool failed) {
    if (failed) {
        auto cached = bookcity::readCachedBanners(ComicCacheManager::cachedRankingADInfo());
        if (!cached || cached->empty()) CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kHudDuration, view());
        return;
    }
    if (items.empty()) return;
    slidesArray = items;
    customHeaderView->loadFocusImageWithData(slidesArray, bannerSize());
    // Banners that arrive after a start without cached ones bring the carousel back.
    if (table_ && table_->tableHeaderView() != customHeaderView) table_->setTableHeaderView(customHeaderView);
    ComicCacheManager::cachedRankingADDateInfo(archiveModels(items));
}

void RankingListTableVC::doGetContentData() {
    std::weak_ptr<RankingListTableVC> weak = std::dynamic_pointer_cast<RankingListTableVC>(shared_from_this());
    NetHTTPServer::requestWithURLString("recommendspecial_sb", Value{{"retype", "1"}, {"system", "2"}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value& info, const std::optional<std::string>& error) {
                                            if (auto self = weak.lock()) self->takeRankings(info, error);
                                        });
}

// An error or an empty object keeps the current rows. An object with content is taken as the full
// answer: if its "specials" list is empty, the table is cleared and the cached rows go with it, so
// the next start does not bring them back.
void RankingListTableVC::takeRankings(const Value& info, const std::optional<std::string>& error) {
    if (error && !error->empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kHudDuration, view());
        return;
    }
    if (!info.is_object() || info.empty()) return;
    auto rows = arrayValue(info, "specials");
    dataArray = rows ? *rows : Value::array();
    table_->reloadData();
    // No rows store nothing, which removes the entry.
    ComicCacheManager::cachedBookCityRankingBigBook(dataArray.empty() ? Value() : dataArray);
}

int RankingListTableVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return dataArray.is_array() ? static_cast<int>(dataArray.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> RankingListTableVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier(RankingListCell::kIdentifier, path);
    // Passes the whole array with the path; the cell does its own range check.
    if (auto row = std::dynamic_pointer_cast<RankingListCell>(cell)) row->contentItem(dataArray, path);
    return cell;
}

double RankingListTableVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return RankingListCell::kRowHeight; }

void RankingListTableVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    // Deselected at once and without animation, so the row is not still selected when the user
    // comes back from the page the tap opened.
    table.deselectRowAtIndexPath(path, false);
    if (!dataArray.is_array() || path.row < 0 || path.row >= static_cast<int>(dataArray.size())) return;
    const auto& row = dataArray[static_cast<std::size_t>(path.row)];
    // The id is handed over as text, even if the server sent a number. Without a `block` the tap
    // only deselects the row.
    if (block) block(strValue(row, "name", ""), strValue(row, "specialid", ""));
}

// Forwards the tapped banner to the owner; a null item or an unset `skipBlock` is ignored.
void RankingListTableVC::advertiseCollectionView(TarnAdvertiseCollectionView&, const std::shared_ptr<AdvertiseItem>& item) {
    if (skipBlock && item) skipBlock(item);
}

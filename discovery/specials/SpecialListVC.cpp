/*
 * Feeds the grid from `items`, which the data source methods and the tap handler all read by item
 * index. viewDidLoad builds the grid and then calls getSpecialList, which fills `items` from the
 * cache if it can and sends the request. takeReply handles the answer: it stores the new list and
 * fills `items` only when they are still empty. Each change of `items` is followed by a reload, so
 * that the grid's count and the vector agree.
 */
#include "discovery/specials/SpecialListVC.h"

#include "core/net/NetHTTPServer.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListCollectionViewCell.h"
#include "platform/device/Screen.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Value;

// The view tree holds the grid as well, so the grid may outlast this page; with both roles cleared
// it has no page left to ask.
SpecialListVC::~SpecialListVC() {
    if (grid_) {
        grid_->setDataSource({});
        grid_->setDelegate({});
    }
}

platform::Size SpecialListVC::cardSize() {
    const double screenWidth = platform::Screen::bounds().width;
    // The gaps are 9 points each: three across two columns, two beside a single one. A 768-point
    // iPad gives cards 370.5 wide; a 375-point screen gives 357, and so a height of 357 * 346 /
    // 714 = 173.
    const double width = M2DeviceHelper::isIpadSeries() ? (screenWidth - 27) / 2 : screenWidth - 18;
    return {width, width * 346 / 714};
}

void SpecialListVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle(kTitle);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = cardSize();
    layout->minimumInteritemSpacing = 9;
    layout->minimumLineSpacing = 9;
    // The outer margin comes from the grid's content inset below; a section inset would add to it.
    layout->sectionInset = {};
    const auto box = view()->bounds();
    grid_ = ui::make<ui::CollectionView>(ui::Rect{0, 64, box.size.width, box.size.height - 64}, layout);
    grid_->setBackgroundColor(platform::Color::clear());
    grid_->setContentInset({9, 9, 9, 9});
    // The first row starts below the top inset.
    grid_->setContentOffset({0, -9});
    SpecialListCollectionViewCell::registerNib();
    grid_->registerNibForCell(SpecialListCollectionViewCell::kNibName, kCellIdentifier);
    // shared_from_this works only on a page already owned by a shared_ptr, so this setup cannot
    // move into a constructor.
    auto self = std::dynamic_pointer_cast<SpecialListVC>(shared_from_this());
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
    collectionView = grid_;

    // Comes last because a cached list reloads the grid at once, which needs the grid and its data
    // source in place.
    getSpecialList();
}

void SpecialListVC::getSpecialList() {
    if (auto cached = ComicCacheManager::cachedBookCitySpecialBigBookInfo()) {
        auto stored = unarchiveModels<BookListModel>(*cached);
        // A cache entry that unarchives to nothing counts as no cache, which leaves takeReply free
        // to fill the grid.
        if (!stored.empty()) {
            items = std::move(stored);
            if (grid_) grid_->reloadData();
        }
    }
    // The request must not keep a closed page alive. If the page is gone when the reply comes, the
    // reply is dropped and not cached either.
    std::weak_ptr<SpecialListVC> weak = std::dynamic_pointer_cast<SpecialListVC>(shared_from_this());
    NetHTTPServer::requestWithURLString("recommendspecial_sb", Value{{"retype", "2"}, {"system", "2"}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value& info, const std::optional<std::string>& error) {
                                            if (auto self = weak.lock()) self->takeReply(info, error);
                                        });
}

void SpecialListVC::takeReply(const Value& info, const std::optional<std::string>& error) {
    // An empty error text counts as success. A real one shows the message even over cached cards,
    // which stay.
    if (error && !error->empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, 1.2, view());
        return;
    }
    if (!info.is_object() || info.empty()) return;
    auto found = info.find("specials");
    // Leaving here on a missing or empty list also keeps the earlier cache entry from being
    // overwritten with nothing.
    if (found == info.end() || !found->is_array() || found->empty()) return;
    std::vector<std::shared_ptr<BookListModel>> fresh;
    for (const auto& element : *found) fresh.push_back(BookListModel::initWithJsonExcludeKeyWord(element));
    // A grid already filled from the cache stays as it is for this visit.
    if (items.empty()) {
        items = fresh;
        if (grid_) grid_->reloadData();
    }
    // Runs whether or not the grid took the new list, so the next visit starts from this reply.
    ComicCacheManager::cachedBookCitySpecialBigBook(archiveModels(fresh));
}

int SpecialListVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(items.size()); }

std::shared_ptr<ui::CollectionViewCell> SpecialListVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto card = std::dynamic_pointer_cast<SpecialListCollectionViewCell>(cell);
    if (card && path.item() >= 0 && path.item() < static_cast<int>(items.size()))
        card->refreshSpecialListCollectionViewWithModel(items[path.item()], path);
    return cell;
}

void SpecialListVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.item() < 0 || path.item() >= static_cast<int>(items.size())) return;
    auto page = std::make_shared<SpecialDetailVC>();
    // Set before the push, since the page sends its requests by this record's id as soon as its
    // view loads.
    page->dataModel = items[path.item()];
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

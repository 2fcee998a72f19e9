/*
 * Fills a grid from one vector of models, `bookList`, which the data source methods and the tap
 * handler index by item. Loading the view builds the grid first and then calls getBookList, which
 * shows the cached lists and sends the request; takeReply decides what the answer changes on
 * screen and in the cache. `homeVC` has to be set before the view loads, because createView picks
 * the page's frame from it, and a tap reads it again to find the navigation stack.
 */
#include "discovery/bookcity/BookListVC.h"

#include "core/net/NetHTTPServer.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "discovery/bookcity/BookListCell.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Value;

// The grid is shared through collectionView() and the view tree and can outlive the page, so it is
// detached from its data source and delegate here.
BookListVC::~BookListVC() {
    if (grid_) {
        grid_->setDataSource({});
        grid_->setDelegate({});
    }
}

int BookListVC::columns() { return M2DeviceHelper::isIpadSeries() ? 4 : 2; }

// n columns need n + 1 gaps, counting both outer edges. On a screen 375 wide with two columns the
// width is (375 - 12 * 3) / 2 = 169.5. The extra 30 points of height match
// BookListCell::kTitleHeight, which leaves the cover square; change both together.
platform::Size BookListVC::itemSize() {
    const int n = columns();
    const double c = (platform::Screen::bounds().width - kSpacing * (n + 1)) / n;
    return {c, c + 30};
}

void BookListVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    createView();
    getBookList();
}

void BookListVC::createView() {
    const auto screen = platform::Screen::bounds();
    view()->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->itemSize = itemSize();
    layout->minimumInteritemSpacing = kSpacing;
    layout->minimumLineSpacing = kSpacing;
    layout->sectionInset = {};
    ui::Rect gridFrame;
    if (homeVC.lock()) {
        // Embedded: the tab then moves the page to its place in the pager.
        const double top = M2DeviceHelper::isIpadSeries() ? 74 : 64;
        // The 64 and 49 points taken off the height are for the bars above and below: a screen 667
        // high leaves 554. The grid's own frame starts at 0 because it lies inside this already
        // shifted view.
        view()->setFrame(ui::Rect{0, top, screen.width, screen.height - 64 - 49});
        gridFrame = ui::Rect{0, 0, screen.width, screen.height - 64 - 49};
    } else {
        setNavigationTitle(kTitle);
        // Below the navigation bar.
        gridFrame = ui::Rect{0, 64, view()->width(), view()->height() - 64};
    }
    grid_ = ui::make<ui::CollectionView>(gridFrame, layout);
    grid_->setBackgroundColor(platform::Color::clear());
    // The outer gaps come from this inset, not from the section inset, which is zero. At 375 wide,
    // 351 points remain, exactly two items of 169.5 and one gap of 12. The offset below starts the
    // grid scrolled to the inset's edge, so the top gap shows at once.
    grid_->setContentInset({kSpacing, kSpacing, 0, kSpacing});
    grid_->setContentOffset({-kSpacing, -kSpacing});
    grid_->registerClassForCell<BookListCell>(kCellIdentifier);
    // shared_from_this needs the page to be owned by a shared_ptr already, so this cannot move
    // into a constructor.
    auto self = std::dynamic_pointer_cast<BookListVC>(shared_from_this());
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
}

void BookListVC::getBookList() {
    std::vector<std::shared_ptr<BookListModel>> cached;
    if (auto entry = ComicCacheManager::cachedBookCityBookList()) cached = unarchiveModels<BookListModel>(*entry);
    if (!cached.empty()) {
        bookList = cached;
        if (grid_) grid_->reloadData();
    }
    // Fixed before the request and carried along with it, so takeReply judges by what was on
    // screen when the request went out.
    const bool hadCache = !cached.empty();
    // The reply may come after the page is closed; the weak pointer lets it be dropped and keeps
    // the request from holding the page alive.
    std::weak_ptr<BookListVC> weak = std::dynamic_pointer_cast<BookListVC>(shared_from_this());
    NetHTTPServer::requestWithURLString("recommendspecial_sb", Value{{"retype", "3"}, {"system", "2"}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        [weak, hadCache](const Value& info, const std::optional<std::string>& error) {
                                            if (auto self = weak.lock()) self->takeReply(info, error, hadCache);
                                        });
}

// An error shows its message even when cached lists are on screen, while an answer without lists
// is reported only if the grid is empty. Both return early, leaving `bookList` and the stored
// lists as they were.
void BookListVC::takeReply(const Value& info, const std::optional<std::string>& error, bool hadCache) {
    if (error && !error->empty()) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kHudDuration, view());
        return;
    }
    // Points into `info`, so it is valid only during this call; the models are built from it
    // before returning.
    const Value* lists = nullptr;
    if (info.is_object() && !info.empty()) {
        auto found = info.find("specials");
        if (found != info.end() && found->is_array() && !found->empty()) lists = &*found;
    }
    if (!lists) {
        if (!hadCache) CLMsgBox::sharedInstance().showHUDTextOnly(kNoData, kHudDuration, view());
        return;
    }
    std::vector<std::shared_ptr<BookListModel>> fresh;
    for (const auto& element : *lists) fresh.push_back(BookListModel::initWithJsonExcludeKeyWord(element));
    if (!hadCache) {
        bookList = fresh;
        if (grid_) grid_->reloadData();
    }
    // Only a non-empty "specials" array gets this far, so a failed or empty answer cannot
    // overwrite stored lists.
    ComicCacheManager::cacheBookCityBookList(archiveModels(fresh));
}

int BookListVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(bookList.size()); }

std::shared_ptr<ui::CollectionViewCell> BookListVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                        ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto cover = std::dynamic_pointer_cast<BookListCell>(cell);
    if (cover && path.item() >= 0 && path.item() < static_cast<int>(bookList.size()))
        cover->refreshBookListCellWithModel(bookList[static_cast<std::size_t>(path.item())], path);
    return cell;
}

void BookListVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.item() < 0 || path.item() >= static_cast<int>(bookList.size())) return;
    const auto& model = bookList[static_cast<std::size_t>(path.item())];
    auto page = ScreenRegistry::makeScreen(ScreenKind::BookListDetail,
                                           Value{{"specialid", model->specialid}, {"name", model->name},
                                                 {"coverurl", model->coverurl}, {"description", model->content}});
    // An embedded page pushes through its owner's navigation controller; without an owner it uses
    // its own. If neither exists, the tap does nothing.
    auto owner = homeVC.lock();
    auto nav = owner ? owner->navigationController() : navigationController();
    if (nav) nav->pushViewController(page, true);
}

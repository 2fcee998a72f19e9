/*
 * Runs a tab screen made of a search box, a filter button and a grid of entries. viewDidLoad
 * builds the box and the grid, then loadData fills `items` from the cache and asks the network for
 * a newer list, which arrives in takeList. The grid reads `items` through the data source methods,
 * so a change to it is followed by reloadData. The box and button are put on the tab bar
 * controller's navigation item by refreshNavigationV, which can run before the view has loaded.
 */
#include "discovery/find/VFindVC.h"

#include "core/net/NetworkService.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/LargeTouchView.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "discovery/find/FindCollectionCell.h"
#include "frame/AdvertiseGroups.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

namespace ui = platform::ui;
using platform::Value;

namespace {
constexpr double kColumnSpacing = 25;
constexpr double kMargin = 20;
const platform::Color kBarColour = platform::Color::rgb(231, 55, 12);
}  // namespace

// The grid is a shared object and may outlive this controller if something else holds it, so both
// of its links back here are cleared first.
VFindVC::~VFindVC() {
    if (grid_) {
        grid_->setDataSource({});
        grid_->setDelegate({});
    }
}

int VFindVC::columns() { return M2DeviceHelper::isIpadSeries() ? 5 : 3; }

platform::Size VFindVC::cellSize() {
    // Held as a double so that the division keeps fractions. On a 375-point screen with 3 columns
    // the width is (375 - 40 - 50) / 3 = 95 and the height 95 + 30 = 125.
    const double c = columns();
    const double width = (platform::Screen::bounds().width - 2 * kMargin - kColumnSpacing * (c - 1)) / c;
    return {width, width + kCaptionHeight};
}

void VFindVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // The views come before the data: loadData reloads the grid when cached entries exist, and
    // takeList shows its message over the view.
    setupCustomNavigationView();
    createView();
    loadData();
}

void VFindVC::setupCustomNavigationView() {
    const double width = platform::Screen::bounds().width;
    customNavigationView = ui::make<ui::View>(ui::Rect{0, 0, width - 70, 30});
    customNavigationView->setBackgroundColor(platform::Color::white());
    customNavigationView->layer().setCornerRadius(5);
    const double boxWidth = customNavigationView->width();

    auto label = ui::make<ui::Label>(ui::Rect{10, 0, boxWidth - 20, 30});
    label->setText(kSearchPlaceholder);
    label->setFont(platform::Font::systemFontOfSize(16));
    label->setTextColor(platform::Color::rgb(150, 150, 150));
    customNavigationView->addSubview(label);

    auto magnifier = ui::make<ui::ImageView>(ui::Rect{boxWidth - 26, 7, 16, 16});
    magnifier->setImage(platform::Image::named("find_search"));
    customNavigationView->addSubview(magnifier);

    // The tap block is stored with the box, which this controller owns; a strong pointer in it
    // would form a cycle and keep both alive.
    std::weak_ptr<VFindVC> weak = std::dynamic_pointer_cast<VFindVC>(shared_from_this());
    addTagEvenBlock(*customNavigationView, [weak](ui::View&) {
        if (auto self = weak.lock()) self->openSearch();
    });

    // The box hangs around a tiny title view, centred on it; the container passes touches on.
    navEmbbedView = ui::make<LargeTouchView>(ui::Rect{0, 0, 10, 10});
    navEmbbedView->setBackgroundColor(platform::Color::clear());
    navEmbbedView->addSubview(customNavigationView);
    // The container's own middle is (5, 5), so the box is level with it but sits 20 points further
    // right.
    customNavigationView->setCenter({25, 5});
}

void VFindVC::createView() {
    const auto box = view()->bounds();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Vertical;
    layout->itemSize = cellSize();
    layout->minimumInteritemSpacing = kColumnSpacing;
    layout->minimumLineSpacing = 15;
    // Keeps 64 points free above the grid and 49 below: a view 568 points high gives a grid of
    // 455.
    grid_ = ui::make<ui::CollectionView>(ui::Rect{0, 64, box.size.width, box.size.height - 64 - 49}, layout);
    grid_->setBackgroundColor(platform::Color::clear());
    grid_->setContentInset({12, kMargin, 12, kMargin});
    // The offset is the negative of the left and top insets, so the grid starts at rest with its
    // margins visible instead of scrolled past them.
    grid_->setContentOffset({-kMargin, -12});
    grid_->setAlwaysBounceVertical(true);
    // The cell's description has to be registered under its name before the grid ties that name to
    // the reuse identifier, and both before the first cell is dequeued.
    FindCollectionCell::registerNib();
    grid_->registerNibForCell(FindCollectionCell::kNibName, kCellIdentifier);
    auto self = std::dynamic_pointer_cast<VFindVC>(shared_from_this());
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
    collectionView = grid_;
}

void VFindVC::loadData() {
    if (auto cached = ComicCacheManager::cachedSearchList(); cached && cached->is_array() && !cached->empty()) {
        // Entries of the cache that no longer read as advertisements are left out.
        for (const auto& archive : *cached)
            if (auto item = AdvertiseItem::initWithCoder(archive)) items.push_back(std::move(item));
        if (grid_) grid_->reloadData();
    }
    // The reply may arrive after the screen is gone; the weak pointer lets the screen be freed
    // meanwhile, and the late reply is then dropped.
    std::weak_ptr<VFindVC> weak = std::dynamic_pointer_cast<VFindVC>(shared_from_this());
    NetworkService::advertiseListWithPlatform(
        M2DeviceHelper::isIpadSeries() ? "3" : "2", AdvertiseGroups::kFindGrid,
        [weak](const std::optional<NetworkService::ModelList<AdvertiseItem>>& list, const NetworkService::ErrorText& error) {
            auto self = weak.lock();
            if (!self) return;
            // A missing list is passed on as an empty one. Only a non-empty error text counts as a
            // failure, so an empty text with a list is still a success.
            self->takeList(list ? *list : NetworkService::ModelList<AdvertiseItem>{}, error && !error->empty());
        });
}

void VFindVC::takeList(const std::vector<std::shared_ptr<AdvertiseItem>>& list, bool failed) {
    // A failure shows the message and leaves `items` alone, so cached entries stay on screen.
    if (failed) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kNetworkErrorSeconds, view());
        return;
    }
    // An empty reply changes neither the grid nor the cache; otherwise the next start would have
    // no entries to show at once.
    if (list.empty()) return;
    items = list;
    // Stored in the archived form that loadData reads back through AdvertiseItem::initWithCoder.
    ComicCacheManager::cacheSearchList(archiveModels(list));
    if (grid_) grid_->reloadData();
}

void VFindVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    // Colour and visibility belong to the navigation controller's bar, which other screens on the
    // same stack can change, so both are set again at each appearance.
    colourBar();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void VFindVC::colourBar() {
    if (auto nav = navigationController()) nav->navigationBar().setBarTintColor(kBarColour);
}

void VFindVC::refreshNavigationV() {
    // The tab may be selected before its view was ever shown: the search box is made with the view.
    if (!navEmbbedView) (void)view();
    // The buttons and the title go on the tab bar controller's item rather than on this screen's
    // own, replacing what was there. Without a tab bar controller nothing is placed, though the
    // left button is still created.
    setLeftNavigationBarItem();
    setRightNavigationBarItem();
    colourBar();
    if (auto tabs = tabBarController()) tabs->navigationItem().setTitleView(navEmbbedView);
}

void VFindVC::setLeftNavigationBarItem() {
    // The button and its handler are built once and kept; later calls only put the same item back
    // on the bar.
    if (!leftBarButtonItem) {
        auto button = ui::make<ui::Button>(ui::Rect{0, 0, 45, 44}, ui::Button::Type::Custom);
        button->setImage(platform::Image::named("find_filter_open"), ui::ControlStates::Normal);
        button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        std::weak_ptr<VFindVC> weak = std::dynamic_pointer_cast<VFindVC>(shared_from_this());
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->openClassify();
        });
        leftBarButtonItem = ui::BarButtonItem::withCustomView(button);
    }
    if (auto tabs = tabBarController()) tabs->navigationItem().setLeftBarButtonItem(leftBarButtonItem);
}

void VFindVC::setRightNavigationBarItem() {
    // Null removes a right button that may have been left on the shared item.
    if (auto tabs = tabBarController()) tabs->navigationItem().setRightBarButtonItem(nullptr);
}

void VFindVC::openSearch() {
    auto search = ScreenRegistry::makeScreen(ScreenKind::Search, Value::object());
    if (auto nav = navigationController()) nav->pushViewController(search, true);
}

void VFindVC::openClassify() {
    // The flag tells the classification screen that it was opened from the filter button. The
    // screen is made even when there is no navigation controller to push it.
    auto classify = ScreenRegistry::makeScreen(ScreenKind::ClassifyScreen, Value{{"isClassifyBtn", true}});
    if (auto nav = navigationController()) nav->pushViewController(classify, true);
}

int VFindVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(items.size()); }

std::shared_ptr<ui::CollectionViewCell> VFindVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                     ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto entry = std::dynamic_pointer_cast<FindCollectionCell>(cell);
    // A path outside `items`, or a cell of another type, skips the filling; the dequeued cell is
    // still returned because the grid needs one.
    if (entry && path.item() >= 0 && path.item() < static_cast<int>(items.size()))
        entry->refreshCellWith(items[static_cast<std::size_t>(path.item())]);
    return cell;
}

void VFindVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    // Ignores a path that no longer matches an entry, since the list may have been replaced by a
    // shorter one.
    if (path.item() < 0 || path.item() >= static_cast<int>(items.size())) return;
    AdvertisementJumpHelper::advertisementJumpWithItem(items[static_cast<std::size_t>(path.item())], shared_from_this());
}

std::optional<platform::Size> VFindVC::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&, ui::IndexPath) {
    // Computed again at each request, so it follows the current screen width, while the layout's
    // itemSize was fixed when the grid was created.
    return cellSize();
}

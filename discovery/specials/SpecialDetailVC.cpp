/*
 * Shows a special as a grid: section 0 holds its content blocks, section 1 its comics, three to a
 * line. Loading the view builds the grid and sends one request for each section; the answers may
 * come in either order, and each fills its own list and reloads the grid. Content blocks carry
 * their own heights, which the size method reads. When a block's picture arrives later, the block
 * reports to this page, which reloads that one item. A tap opens a comic's detail page or follows
 * a block's advertisement target.
 */
#include "discovery/specials/SpecialDetailVC.h"

#include "catalogue/PushHelper.h"
#include "core/net/AdvertiseItem.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "discovery/specials/SpecialComicCell.h"
#include "discovery/specials/SpecialContentCell.h"
#include "discovery/specials/SpecialDetailReusableView.h"
#include "discovery/specials/SpecialRequests.h"
#include "frame/AdvertisementJumpHelper.h"
#include "platform/device/Screen.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Value;

// Cuts the grid's links to the page before the page's members go, as something else may still hold
// the grid. There is no grid if the view never loaded.
SpecialDetailVC::~SpecialDetailVC() {
    if (grid_) {
        grid_->setDataSource({});
        grid_->setDelegate({});
    }
}

void SpecialDetailVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    const double screenWidth = platform::Screen::bounds().width;
    // A phone screen 320 wide gives (320 - 44) / 3 = 92 per comic, so three take 276 of the 300
    // points left between the section's side insets of 10. An iPad screen 768 wide gives 238.
    comicsItemWidth = M2DeviceHelper::isIpadSeries() ? (screenWidth - 24 - 30) / 3 : (screenWidth - 24 - 20) / 3;
    // The 25 matches the title strip of `SpecialComicCell`, which leaves the cover 1.3 times as
    // high as it is wide: a width of 92 gives a cover of 119.6 and an item of 144.6.
    comicsItemHeight = comicsItemWidth * 1.3 + 25;

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    const auto box = view()->bounds();
    grid_ = ui::make<ui::CollectionView>(ui::Rect{0, 64, box.size.width, box.size.height - 64}, layout);
    grid_->setBackgroundColor(platform::Color::white());
    SpecialContentCell::registerNib();
    SpecialComicCell::registerNib();
    grid_->registerNibForCell(SpecialContentCell::kNibName, kContentCellId);
    grid_->registerNibForCell(SpecialComicCell::kNibName, kComicCellId);
    // The header is asked for later by the same kind and id, so both have to match what is
    // registered here.
    grid_->registerClassForSupplementaryView<SpecialDetailReusableView>(ui::elementKindSectionHeader, kReusableViewId);
    auto self = std::dynamic_pointer_cast<SpecialDetailVC>(shared_from_this());
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
    collectionView = grid_;

    getSpecialdesc();
    getComicsList();
}

void SpecialDetailVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // Set at each appearance, so a record given after the view loaded still names the page.
    setNavigationMarqueeLabel(dataModel ? dataModel->name : std::string());
}

void SpecialDetailVC::showNetworkError() { CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, 1.2, view()); }

void SpecialDetailVC::getSpecialdesc() {
    if (!hasSpecialId()) return;
    std::weak_ptr<SpecialDetailVC> weak = std::dynamic_pointer_cast<SpecialDetailVC>(shared_from_this());
    specials::getSpecialdesc(dataModel->specialid, [weak](const Value& list, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->showNetworkError();
            return;
        }
        if (list.empty()) return;
        for (const auto& element : list) {
            auto block = SpecialContentModel::initWithJsonExcludeKeyWord(element);
            // The delegate comes before `refreshCellHeight`, since that call may start the
            // download that reports to it. A report made before the block is in `specialContents`
            // finds no item to reload; the full reload after the loop then shows the picture.
            block->delegate = self;
            block->refreshCellHeight();
            self->specialContents.push_back(block);
        }
        if (self->grid_) self->grid_->reloadData();
    });
}

// Adds the reply's comics to section 1. An empty reply changes nothing, so the section keeps its
// low, untitled header.
void SpecialDetailVC::getComicsList() {
    if (!hasSpecialId()) return;
    std::weak_ptr<SpecialDetailVC> weak = std::dynamic_pointer_cast<SpecialDetailVC>(shared_from_this());
    specials::getComicsList(dataModel->specialid, [weak](const Value& list, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->showNetworkError();
            return;
        }
        if (list.empty()) return;
        for (const auto& element : list) self->specialComics.push_back(SpecialComicModel::initWithJson(element));
        // The whole grid is reloaded because the first comics also change the section's header,
        // which gains its title and its full height.
        if (self->grid_) self->grid_->reloadData();
    });
}

// The other grid methods rely on this numbering of the sections, so a new section has to be added
// to each of them.
int SpecialDetailVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
    if (section == 0) return static_cast<int>(specialContents.size());
    if (section == 1) return static_cast<int>(specialComics.size());
    return 0;
}

std::shared_ptr<ui::CollectionViewCell> SpecialDetailVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                             ui::IndexPath path) {
    const int i = path.item();
    if (path.section == 0) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(kContentCellId, path);
        auto content = std::dynamic_pointer_cast<SpecialContentCell>(cell);
        // An index outside the list gives an unfilled cell back instead of reading past the end;
        // the comics below are handled alike.
        if (content && i >= 0 && i < static_cast<int>(specialContents.size()))
            content->refreshContentCellWithContentModel(*specialContents[i]);
        return cell;
    }
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kComicCellId, path);
    auto comic = std::dynamic_pointer_cast<SpecialComicCell>(cell);
    if (comic && i >= 0 && i < static_cast<int>(specialComics.size()))
        comic->refreshComicCellWithUrlStr(specialComics[i]->coverurl, specialComics[i]->bigbook_name);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> SpecialDetailVC::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
    auto header = view.dequeueReusableSupplementaryViewOfKind(kind, kReusableViewId, path);
    if (auto titled = std::dynamic_pointer_cast<SpecialDetailReusableView>(header)) {
        // Stays unset for the content section and while there are no comics. It is passed on even
        // so, because that clears a reused header.
        std::optional<std::string> title;
        if (path.section == 1 && !specialComics.empty()) title = kComicsHeader;
        titled->refreshSpecialDetailReusableViewWith(title, path);
    }
    return header;
}

void SpecialDetailVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    const int i = path.item();
    if (path.section == 1) {
        if (i < 0 || i >= static_cast<int>(specialComics.size())) return;
        // Only a decimal id reaches the detail page; a row naming no comic opens nothing.
        if (auto id = specialComics[i]->bigbookIdText()) PushHelper::push2DetailVCWithNav(navigationController(), Value(*id));
        return;
    }
    // Comics have returned by now, so the rest treats the tap as one on a content block.
    if (i < 0 || i >= static_cast<int>(specialContents.size())) return;
    const auto& block = *specialContents[i];
    // The block's target is copied into an advertisement item, the form the jump helper takes, and
    // the page itself goes along as the second argument.
    auto item = std::make_shared<AdvertiseItem>();
    item->targetmethod = block.targetmethod;
    item->title = block.title;
    item->targetargument = block.targetargument;
    AdvertisementJumpHelper::advertisementJumpWithItem(item, shared_from_this());
}

// A block takes the full screen width, so each stands on a line of its own. Its height is the
// stored `cellHeight`, which is why `refreshCellHeight` has to run before the grid is reloaded.
std::optional<platform::Size> SpecialDetailVC::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                         ui::CollectionViewLayout&,
                                                                                         ui::IndexPath path) {
    if (path.section == 0) {
        const int i = path.item();
        const double height = i >= 0 && i < static_cast<int>(specialContents.size()) ? specialContents[i]->cellHeight : 0;
        return platform::Size{platform::Screen::bounds().width, height};
    }
    return platform::Size{comicsItemWidth, comicsItemHeight};
}

std::optional<platform::EdgeInsets> SpecialDetailVC::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                                               ui::CollectionViewLayout&,
                                                                                               int section) {
    if (section == 1) return platform::EdgeInsets{0, 10, 0, 10};
    return platform::EdgeInsets{};
}

std::optional<platform::Size> SpecialDetailVC::collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                                  ui::CollectionViewLayout&,
                                                                                                  int section) {
    const double width = platform::Screen::bounds().width;
    if (section == 0) return platform::Size{width, 12};
    // The title label ends 25 points down (5 + 20), so 30 hold it; without comics only a strip of
    // 2 remains.
    return platform::Size{width, specialComics.empty() ? 2.0 : 30.0};
}

// Called when a block's download has ended and its heights are new. The block is found by its
// address, as the model doesn't know its place in the list.
void SpecialDetailVC::specialContentModel(SpecialContentModel& model, const platform::Image&) {
    int index = -1;
    for (std::size_t i = 0; i < specialContents.size(); ++i) {
        if (specialContents[i].get() == &model) index = static_cast<int>(i);
    }
    // A block not yet in the list, or a page without a grid, has nothing to reload.
    if (index < 0 || !grid_) return;
    std::weak_ptr<ui::CollectionView> weakGrid = grid_;
    // Reloading the single item makes the grid ask for its size again and so take up the new
    // height, while the other items keep their cells. The update holds the grid weakly, so it
    // doesn't prolong the grid's life.
    grid_->performBatchUpdates(
        [weakGrid, index] {
            if (auto grid = weakGrid.lock()) grid->reloadItemsAtIndexPaths({ui::IndexPath::forItem(index, 0)});
        },
        {});
}

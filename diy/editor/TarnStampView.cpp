/*
 * Runs the sticker panel: it builds the views, feeds both collection views as their data source
 * and delegate, and places stickers on the picture. create instantiates the nib, connects
 * collections and buttons, observes finished downloads and then loads the packs. A tap in the
 * strip goes through choosePack, which marks the pack and refills the grid's lists; a tap in the
 * grid goes through placeSticker, which reads the sticker's file and adds a StickerView. Confirm
 * hides the handles, renders the picture view and hands the result to the callback.
 */
#include "diy/editor/TarnStampView.h"

#include <algorithm>
#include <cmath>

#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "diy/editor/TarnStampMainCollectionViewCell.h"
#include "diy/editor/TarnStampSubCollectionViewCell.h"
#include "diy/stamp/StampPackCatalog.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/TarnStampDownloadView.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

constexpr double kBarHeight = 44, kStripHeight = 50;
// As high as the strip, so the packs form a single row that scrolls sideways.
constexpr platform::Size kPackCellSize{63, 50};
constexpr double kDownloadMoreWidth = 50;

// The side of a grid square for the screen's width.
double gridItemSide(double screenWidth) {
    // There are n + 1 gaps: n - 1 between the columns and one at each edge. On a phone 375 points
    // wide, 5 columns with gaps of 7 give (375 - 42) / 5 = 66.6 points a square.
    const int n = TarnStampView::gridColumns();
    const double s = TarnStampView::gridSpacing();
    return (screenWidth - (n + 1) * s) / n;
}

}  // namespace

int TarnStampView::gridColumns() { return M2DeviceHelper::isIpadSeries() ? 8 : 5; }
double TarnStampView::gridSpacing() { return M2DeviceHelper::isIpadSeries() ? 14 : 7; }
double TarnStampView::placedStickerSide() { return M2DeviceHelper::isIpadSeries() ? 200 : 100; }

void TarnStampView::registerNib() {
    if (ui::Nib::exists("TarnStampView")) return;
    ui::Nib::registerNib("TarnStampView", [] {
        // The factory only builds the views. Delegates, button handlers, the download observer and
        // the packs are added by create, so a panel taken straight from the nib has none of them.
        auto panel = std::make_shared<TarnStampView>();
        panel->buildViews();
        return std::static_pointer_cast<ui::View>(panel);
    });
}

std::shared_ptr<TarnStampView> TarnStampView::create() {
    registerNib();
    auto panel = std::dynamic_pointer_cast<TarnStampView>(ui::Nib::instantiate("TarnStampView"));
    if (!panel) return nullptr;
    if (auto picture = panel->iconImageView()) {
        picture->setUserInteractionEnabled(true);
        picture->setClipsToBounds(true);
    }
    panel->setUpCollections();
    panel->attachHandlers();
    // The panel holds the observer's token, so the callback takes a weak pointer and does not keep
    // the panel alive through its own registration.
    std::weak_ptr<TarnStampView> weak = panel;
    panel->downloadObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        stamp::StampPackDownload::kFinishedNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->handleStampDownloadFinishedNotification();
        });
    // Comes after setUpCollections because choosing the first pack reloads both collection views,
    // which need their data source and registered cells by then.
    panel->loadMainData();
    return panel;
}

// The layout of the interface description: the picture area over the full width with the cancel and
// confirm buttons in its top corners and the sticker grid at its bottom, under the picture (see
// `gridHeightBelow`); below it a bar with the chosen pack's title and the download-more button, then
// the pack strip.
void TarnStampView::buildViews() {
    const auto screen = panelScreenSize();
    const double areaHeight = panelPictureAreaHeight(screen);
    iconImageView_ = pictureConstraints_.buildPictureArea(*this);

    // With no picture yet there is no room to measure, so the grid starts at its least height of
    // one row; setImage sizes it again.
    const double gridHeight = gridHeightBelow(0);
    auto container = ui::make<ui::View>(ui::Rect{0, areaHeight - gridHeight, screen.width, gridHeight});
    container->setBackgroundColor(Color{0, 0, 0, 0.6});
    auto gridLayout = std::make_shared<ui::CollectionViewFlowLayout>();
    auto grid = ui::make<ui::CollectionView>(ui::Rect{0, 0, screen.width, gridHeight}, gridLayout);
    grid->setBackgroundColor(Color::clear());
    container->addSubview(grid);
    addSubview(container);
    detailContainer_ = container;
    subCollectionView_ = grid;

    // The title is inset by the button's width on both sides, though the button is only on the
    // right, so that its text is centred on the screen.
    auto title = ui::make<ui::Label>(
        ui::Rect{kDownloadMoreWidth, areaHeight, screen.width - 2 * kDownloadMoreWidth, kBarHeight});
    title->setFont(platform::Font::systemFontOfSize(15));
    title->setTextColor(Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    addSubview(title);
    titleLabel_ = title;
    auto more = ui::make<ui::Button>(ui::Rect{screen.width - kDownloadMoreWidth, areaHeight, kDownloadMoreWidth, kBarHeight});
    more->setImage(Image::named("diy_stamp_download_more"), ui::ControlStates::Normal);
    addSubview(more);
    downloadMoreButton_ = more;

    auto stripLayout = std::make_shared<ui::CollectionViewFlowLayout>();
    stripLayout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Horizontal;
    auto strip = ui::make<ui::CollectionView>(ui::Rect{0, areaHeight + kBarHeight, screen.width, kStripHeight}, stripLayout);
    strip->setBackgroundColor(Color::rgb(29, 29, 29));
    strip->setShowsHorizontalScrollIndicator(false);
    addSubview(strip);
    mainCollectionView_ = strip;

    const auto corners = addPanelCornerButtons(*this);
    cancelButton_ = corners.cancel;
    confirmButton_ = corners.confirm;
}

void TarnStampView::setUpCollections() {
    // Needs the panel to be owned by a shared_ptr already, so this can't run from the constructor.
    auto self = std::static_pointer_cast<TarnStampView>(shared_from_this());
    if (auto strip = mainCollectionView()) {
        strip->setDelegate(self);
        strip->setDataSource(self);
        TarnStampMainCollectionViewCell::registerNib();
        strip->registerNibForCell("TarnStampMainCollectionViewCell", "TarnStampMainCollectionViewCell");
        if (auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(strip->collectionViewLayout())) {
            layout->itemSize = kPackCellSize;
            layout->sectionInset = {};
            layout->minimumLineSpacing = 0;
        }
    }
    if (auto grid = subCollectionView()) {
        grid->setDelegate(self);
        grid->setDataSource(self);
        TarnStampSubCollectionViewCell::registerNib();
        grid->registerNibForCell("TarnStampSubCollectionViewCell", "TarnStampSubCollectionViewCell");
        if (auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout())) {
            // The same spacing serves as edge inset and as gap, which is what gridItemSide counts
            // on; changing one alone would break the fit of the columns.
            const double s = gridSpacing(), side = gridItemSide(panelScreenSize().width);
            layout->itemSize = {side, side};
            layout->sectionInset = {s, s, s, s};
            layout->minimumInteritemSpacing = s;
            layout->minimumLineSpacing = s;
        }
    }
}

void TarnStampView::attachHandlers() {
    std::weak_ptr<TarnStampView> weak = std::static_pointer_cast<TarnStampView>(shared_from_this());
    // Each handler is stored with a button that belongs to the panel, so it holds its own copy of
    // the weak pointer: a strong one would make a cycle. The reference to the local weak pointer
    // is used only while this method runs.
    auto on = [&weak](const std::shared_ptr<ui::Button>& button, void (TarnStampView::*action)()) {
        if (!button) return;
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
    };
    // Cancel only takes the panel off its parent; the result callback isn't called.
    on(cancelButton(), &TarnStampView::removeFromSuperview);
    on(confirmButton(), &TarnStampView::confirm);
    on(downloadMoreButton(), &TarnStampView::openDownloadList);
}

// A grid of r rows needs s + r * row points: the top inset, then each row with the gap under it.
// With squares of 66.6 and gaps of 7 a row takes 73.6. A room of 0 gives floor(-0.1) = -1, raised
// to 1 row and 80.6 points; a room of 160 gives floor(2.08) = 2 rows and 154.2 points; a room of
// 300 gives 3, cut to 2.
double TarnStampView::gridHeightBelow(double room) {
    const double s = gridSpacing(), row = gridItemSide(panelScreenSize().width) + s;
    const int rows = std::clamp(static_cast<int>(std::floor((room - s) / row)), 1, 2);
    return s + rows * row;
}

void TarnStampView::setImage(const Image& image) {
    image_ = image;
    auto picture = iconImageView();
    if (!picture) return;
    picture->setImage(image);
    const auto screen = panelScreenSize();
    // The picture leaves room for one row of the grid and the corner buttons, so that every point
    // of it can take a sticker; the grid then takes the rows that fit under the picture.
    const auto frame = panelReachablePictureFrame(image.size(), screen, gridHeightBelow(0));
    // The picture view gets its new frame through the constraints object that built the picture
    // area, not by setFrame as the grid does.
    pictureConstraints_.apply(frame, *picture);
    if (auto container = detailContainer()) {
        const double areaHeight = panelPictureAreaHeight(screen);
        // The room is what lies between the picture's lower edge and the end of the picture area.
        // The container's bottom stays at areaHeight, so a second row moves its top up, and the
        // grid inside must be given the same height.
        const double height = gridHeightBelow(areaHeight - frame.maxY());
        container->setFrame({0, areaHeight - height, screen.width, height});
        if (auto grid = subCollectionView()) grid->setFrame({0, 0, screen.width, height});
    }
}

void TarnStampView::loadMainData() {
    stampIconList_.clear();
    // The built-in packs are read on the first load and the same objects are used again later, so
    // their old marks have to be cleared below. Downloaded packs are read anew each time, which is
    // how added and deleted ones come to show.
    if (!stampIconPartList_) stampIconPartList_ = stamp::builtInStampPacks();
    stampIconDataList_.clear();
    for (const auto& pack : *stampIconPartList_) {
        pack->checking = false;
        stampIconDataList_.push_back(pack);
    }
    for (auto& pack : stamp::downloadedStampPacks()) stampIconDataList_.push_back(std::move(pack));
    // Copies pointers, not packs: both lists share the items, so a mark set through one is seen
    // through the other.
    stampIconList_ = stampIconDataList_;
    choosePack(0);
}

// Makes one pack the chosen one and fills the grid from it. It also brings back the grid that
// placeSticker hid, so tapping the pack already chosen is enough to show it again.
void TarnStampView::choosePack(std::size_t index) {
    if (auto container = detailContainer()) container->setHidden(false);
    // All marks are cleared before one is set, which keeps at most one pack marked. An index past
    // the end leaves none marked and leads to the empty grid below.
    for (auto& pack : stampIconList_) pack->checking = false;
    if (index < stampIconList_.size()) stampIconList_[index]->checking = true;
    // The mark shows the chosen pack, and the strip keeps it as its selected item.
    if (auto strip = mainCollectionView()) {
        // The marks must be set before this, since the cells read them when they are filled. The
        // selection follows the reload so that it applies to the new contents.
        strip->reloadData();
        if (index < stampIconList_.size())
            strip->selectItemAtIndexPath({0, static_cast<int>(index)}, false, ui::CollectionView::ScrollPosition::None);
    }
    if (index < stampIconList_.size()) {
        reloadSubDataWithItem(*stampIconList_[index]);
        return;
    }
    reloadSubDataWithItem(TarnStampMainViewItem{});  // no pack at all: an empty grid
}

void TarnStampView::reloadSubDataWithItem(const TarnStampMainViewItem& item) {
    if (auto title = titleLabel()) title->setText(item.topic);
    // The two lists run in parallel: the picture shown at index i comes from the file at index i.
    // They are cleared and filled together, because placeSticker uses the tapped index to find the
    // file.
    stampPackageList_.clear();
    stampPackageFiles_.clear();
    // The grid's squares at the screen's pixels: no sticker is kept larger than that.
    const int side = static_cast<int>(std::ceil(gridItemSide(panelScreenSize().width) * platform::Screen::scale()));
    for (auto& sticker : stamp::stickersOfPack(item, side)) {
        stampPackageList_.push_back(std::move(sticker.thumbnail));
        stampPackageFiles_.push_back(std::move(sticker.file));
    }
    if (auto grid = subCollectionView()) grid->reloadData();
}

void TarnStampView::placeSticker(std::size_t index) {
    auto picture = iconImageView();
    if (!picture || index >= stampPackageFiles_.size()) return;
    // The whole sticker, read again: the grid keeps only its small picture.
    const Image whole = stamp::loadStickerPicture(stampPackageFiles_[index]);
    // Nothing has changed up to here, so a sticker that can't be read leaves the grid open and the
    // other stickers' handles as they were.
    if (whole.isNull()) return;
    if (auto container = detailContainer()) container->setHidden(true);
    // Runs before the new sticker joins the list, so that the new one ends up as the only sticker
    // with handles.
    removeAllEditingHandles();

    const double d = placedStickerSide();
    auto stickerPicture = ui::make<ui::ImageView>(ui::Rect{0, 0, d, d});
    stickerPicture->setImage(whole);
    stickerPicture->setUserInteractionEnabled(true);
    auto content = ui::make<ui::View>(ui::Rect{0, 0, d, d});
    content->addSubview(stickerPicture);

    auto sticker = ui::make<StickerView>(ui::Rect{0, 0, d, d});
    // The sticker becomes a subview of the picture view, so its centre is given in that view's own
    // coordinates. It then moves with the picture and is clipped to it.
    const auto size = picture->size();
    sticker->setCenter({size.width / 2, size.height / 2});
    sticker->setDelegate(std::static_pointer_cast<TarnStampView>(shared_from_this()));
    sticker->setContentView(content);
    sticker->showEditingHandles();
    picture->addSubview(sticker);
    // The list is how the panel later reaches the placed stickers to hide their handles;
    // stickerViewDidClose takes a closed one out again.
    userResizableViewList_.push_back(sticker);
}

void TarnStampView::removeAllEditingHandles() {
    for (const auto& sticker : userResizableViewList_) sticker->hideEditingHandles();
}

// Reloading chooses the first pack again, so the earlier choice is dropped and a hidden grid comes
// back. Stickers already placed stay on the picture.
void TarnStampView::handleStampDownloadFinishedNotification() { loadMainData(); }

void TarnStampView::confirm() {
    if (!stampedImageBlock_) return;
    auto keep = shared_from_this();  // the callback may drop the last other holder
    // The stickers are subviews of the picture view that gets rendered, so their handles must be
    // hidden first or they would be drawn into the result.
    removeAllEditingHandles();
    auto picture = iconImageView();
    stampedImageBlock_(picture ? renderPanelPicture(*picture, panelPictureFrame(image_.size(), panelScreenSize()).size) : Image());
    removeFromSuperview();
}

void TarnStampView::openDownloadList() { addSubview(TarnStampDownloadView::init()); }

// Keeps the handles to one sticker at a time: every placed sticker except the one being edited
// loses them.
void TarnStampView::stickerViewDidBeginEditing(StickerView& sticker) {
    for (const auto& placed : userResizableViewList_)
        if (placed.get() != &sticker) placed->hideEditingHandles();
}

void TarnStampView::stickerViewDidClose(StickerView& sticker) {
    // Stickers are matched by address, so two placed from the same file stay distinct. This drops
    // the panel's own reference to the closed one.
    std::erase_if(userResizableViewList_, [&sticker](const auto& placed) { return placed.get() == &sticker; });
}

void TarnStampView::touchesBegan(const ui::TouchList&, const ui::TouchEvent&) { removeAllEditingHandles(); }

int TarnStampView::collectionViewNumberOfItemsInSection(ui::CollectionView& view, int) {
    // The panel serves both collection views and tells them apart by address; a view that isn't
    // the strip is treated as the grid.
    const bool strip = &view == mainCollectionView().get();
    return static_cast<int>(strip ? stampIconList_.size() : stampPackageList_.size());
}

std::shared_ptr<ui::CollectionViewCell> TarnStampView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           ui::IndexPath path) {
    // A negative item counts as 0. An index past the end of its list still returns the dequeued
    // cell, only without filling it.
    const auto at = static_cast<std::size_t>(std::max(0, path.item()));
    if (&view == mainCollectionView().get()) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("TarnStampMainCollectionViewCell", path);
        if (auto packCell = std::dynamic_pointer_cast<TarnStampMainCollectionViewCell>(cell); packCell && at < stampIconList_.size())
            packCell->setItem(stampIconList_[at]);
        return cell;
    }
    auto cell = view.dequeueReusableCellWithReuseIdentifier("TarnStampSubCollectionViewCell", path);
    if (auto stickerCell = std::dynamic_pointer_cast<TarnStampSubCollectionViewCell>(cell); stickerCell && at < stampPackageList_.size())
        stickerCell->setSticker(stampPackageList_[at]);
    return cell;
}

void TarnStampView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) {
    // Only negative items are stopped here, before the cast would turn them into huge indexes;
    // choosePack and placeSticker check the upper end themselves.
    if (path.item() < 0) return;
    const auto at = static_cast<std::size_t>(path.item());
    if (&view == mainCollectionView().get()) choosePack(at);
    else placeSticker(at);
}

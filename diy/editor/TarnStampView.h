#pragma once
// The editor's sticker panel: the picture it was given, a strip of sticker packs (the built-in ones,
// then the downloaded ones) and, under the picture (over its bottom only when a tall picture leaves
// no room for a row), the grid of the chosen pack's stickers. A sticker tapped in the grid is placed in the middle of the picture as a StickerView
// (moved, turned, resized and closed with its handles) and the grid hides until a pack is chosen
// again. Confirm draws the picture with its stickers, without handles, at its on-screen size and the
// screen's scale, into one opaque picture for the result callback and closes the panel; cancel
// closes it. The download-more button opens the pack list over the panel; a pack downloaded or
// deleted there rebuilds the strip. Main loop only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "diy/editor/PanelPictureFit.h"
#include "diy/editor/StickerView.h"
#include "diy/stamp/TarnStampMainViewItem.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class CollectionView;
class ImageView;
class Label;
}  // namespace platform::ui

class TarnStampView : public platform::ui::View,
                      public platform::ui::CollectionViewDataSource,
                      public platform::ui::CollectionViewDelegateFlowLayout,
                      public StickerViewDelegate {
public:
    // The panel built from its interface description "TarnStampView", its packs loaded and the first
    // one chosen.
    static std::shared_ptr<TarnStampView> create();
    static void registerNib();

    // The sticker grid's columns and spacing: 8 and 14 points on an iPad, else 5 and 7 points.
    static int gridColumns();
    static double gridSpacing();
    // The side of a sticker placed on the picture: 200 points on an iPad, else 100.
    static double placedStickerSide();

    const platform::Image& image() const { return image_; }
    // Shows the picture and fits the picture view.
    void setImage(const platform::Image& image);
    void setStampedImageBlock(std::function<void(const platform::Image&)> block) { stampedImageBlock_ = std::move(block); }

    // Rebuilds the strip (built-in packs, then the downloaded ones) and chooses its first pack.
    void loadMainData();
    // Fills the grid with the pack's stickers and shows its title.
    void reloadSubDataWithItem(const TarnStampMainViewItem& item);
    void removeAllEditingHandles();
    void handleStampDownloadFinishedNotification();

    const std::vector<std::shared_ptr<TarnStampMainViewItem>>& stampIconList() const { return stampIconList_; }
    // The chosen pack's stickers as the grid shows them (small pictures); a placed sticker is read
    // whole from its file.
    const std::vector<platform::Image>& stampPackageList() const { return stampPackageList_; }
    const std::vector<std::filesystem::path>& stampPackageFiles() const { return stampPackageFiles_; }
    const std::vector<std::shared_ptr<StickerView>>& userResizableViewList() const { return userResizableViewList_; }

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_.lock(); }
    std::shared_ptr<platform::ui::Button> confirmButton() const { return confirmButton_.lock(); }
    std::shared_ptr<platform::ui::Button> downloadMoreButton() const { return downloadMoreButton_.lock(); }
    std::shared_ptr<platform::ui::CollectionView> mainCollectionView() const { return mainCollectionView_.lock(); }
    std::shared_ptr<platform::ui::CollectionView> subCollectionView() const { return subCollectionView_.lock(); }
    std::shared_ptr<platform::ui::View> detailContainer() const { return detailContainer_.lock(); }
    const PanelPictureConstraints& pictureConstraints() const { return pictureConstraints_; }

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView& view, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::ui::CollectionView& view, platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView& view, platform::ui::IndexPath path) override;

    void stickerViewDidBeginEditing(StickerView& sticker) override;
    void stickerViewDidClose(StickerView& sticker) override;

    // A touch on the picture or the panel's background hides every sticker's handles.
    void touchesBegan(const platform::ui::TouchList& touches, const platform::ui::TouchEvent& event) override;
    std::string className() const override { return "TarnStampView"; }

private:
    void buildViews();
    // The sticker grid's height for the room under the picture: the whole rows of stickers that fit
    // there, one at the least (a picture as tall as the area leaves none) and two at the most.
    static double gridHeightBelow(double room);
    void setUpCollections();
    void attachHandlers();
    void choosePack(std::size_t index);
    void placeSticker(std::size_t index);
    void confirm();
    void openDownloadList();

    platform::Image image_;
    std::function<void(const platform::Image&)> stampedImageBlock_;
    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::Label> titleLabel_;
    std::weak_ptr<platform::ui::Button> cancelButton_, confirmButton_, downloadMoreButton_;
    std::weak_ptr<platform::ui::CollectionView> mainCollectionView_, subCollectionView_;
    std::weak_ptr<platform::ui::View> detailContainer_;
    PanelPictureConstraints pictureConstraints_;
    // The built-in packs, read once; all packs as last read; the packs the strip shows.
    std::optional<std::vector<std::shared_ptr<TarnStampMainViewItem>>> stampIconPartList_;
    std::vector<std::shared_ptr<TarnStampMainViewItem>> stampIconDataList_;
    std::vector<std::shared_ptr<TarnStampMainViewItem>> stampIconList_;
    std::vector<platform::Image> stampPackageList_;
    std::vector<std::filesystem::path> stampPackageFiles_;
    std::vector<std::shared_ptr<StickerView>> userResizableViewList_;
    std::unique_ptr<platform::NotificationCenter::Token> downloadObserver_;
};

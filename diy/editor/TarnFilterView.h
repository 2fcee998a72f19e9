#pragma once
// The editor's filter panel: the picture it was given, a strip of colour filters and, for filters
// with a parameter, a slider. Every rendering starts from the picture the panel was given, at its
// full pixel size; a name the panel does not know shows that picture as it is, like "None". The
// slider applies its value when the finger lifts inside it. Confirm hands the shown picture to the
// result callback and closes the panel; cancel closes it. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diy/editor/PanelPictureFit.h"
#include "diy/editor/TarnFilterItem.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class CollectionView;
class ImageView;
class Slider;
}  // namespace platform::ui

class TarnFilterView : public platform::ui::View,
                       public platform::ui::CollectionViewDataSource,
                       public platform::ui::CollectionViewDelegateFlowLayout {
public:
    // The panel built from its interface description "TarnFilterView", its first entry selected.
    static std::shared_ptr<TarnFilterView> create();
    // Registers the interface description (once).
    static void registerNib();

    const platform::Image& image() const { return image_; }
    // Keeps the picture as the unfiltered one, shows it and fits the picture view.
    void setImage(const platform::Image& image);
    void setFilteredImageBlock(std::function<void(const platform::Image&)> block) { filteredImageBlock_ = std::move(block); }

    // A new filter of the name on the unfiltered picture, set up and shown (`initFilterWithName`).
    void setupFilterWithName(const std::string& name);
    // The slider and the filter's start value by the name, then the rendering.
    void initFilterWithName(const std::string& name);

    // The strip's entries, read from "FilterItemList" on first use.
    std::vector<TarnFilterItem>& filterData();
    const std::string& currentFilterKeyName() const { return currentFilterKeyName_; }
    // The current filter, when one is set up.
    const platform::ImageFilter* filter() const { return filter_ ? &*filter_ : nullptr; }

    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_.lock(); }
    std::shared_ptr<platform::ui::Button> confirmButton() const { return confirmButton_.lock(); }
    std::shared_ptr<platform::ui::View> sliderContainer() const { return sliderContainer_.lock(); }
    std::shared_ptr<platform::ui::Slider> slider() const { return slider_.lock(); }
    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return collectionView_.lock(); }
    const PanelPictureConstraints& pictureConstraints() const { return pictureConstraints_; }

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::ui::CollectionView&, platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath path) override;

    std::string className() const override { return "TarnFilterView"; }

private:
    void buildViews();
    void attachHandlers();
    void selectItemAtIndex(std::size_t index);
    void render();
    void sliderReleased();
    void confirm();

    platform::Image image_;
    std::function<void(const platform::Image&)> filteredImageBlock_;
    std::weak_ptr<platform::ui::Button> cancelButton_, confirmButton_;
    std::weak_ptr<platform::ui::View> sliderContainer_;
    std::weak_ptr<platform::ui::Slider> slider_;
    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::CollectionView> collectionView_;
    PanelPictureConstraints pictureConstraints_;
    std::optional<platform::ImageFilter> filter_;
    std::string currentFilterKeyName_;
    std::optional<std::vector<TarnFilterItem>> filterData_;
};

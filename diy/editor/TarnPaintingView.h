#pragma once
// The editor's painting panel: the picture with a transparent painting layer over it, a pen in one
// of a fixed set of colours, an eraser, a line-width slider and undo. Confirm draws the picture with
// its strokes, at its on-screen size and the screen's scale, into one opaque picture for the result
// callback and closes the panel; cancel closes it. Main loop only.
#include <functional>
#include <memory>
#include <vector>

#include "diy/editor/PanelPictureFit.h"
#include "diy/editor/TarnDrawView.h"
#include "diy/editor/TarnPaintingSquaresItem.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class CollectionView;
class ImageView;
class LayoutConstraint;
class Slider;
}  // namespace platform::ui

class TarnPaintingView : public platform::ui::View,
                         public platform::ui::CollectionViewDataSource,
                         public platform::ui::CollectionViewDelegateFlowLayout {
public:
    // The panel built from its interface description "TarnPaintingView".
    static std::shared_ptr<TarnPaintingView> create();
    static void registerNib();

    // The strip's colours: five on a phone, nine on an iPad, all opaque.
    static std::vector<platform::Color> colorList();
    // The strip's spacing between squares for a screen width and a number of colours, so that the
    // 30-point squares spread over the width less 90 points.
    static double colorSpacing(double screenWidth, std::size_t count);

    const platform::Image& image() const { return image_; }
    // Shows and fits the picture, makes a fresh painting layer over it, selects the pen and the
    // first colour.
    void setImage(const platform::Image& image);
    void setPaintedImageBlock(std::function<void(const platform::Image&)> block) { paintedImageBlock_ = std::move(block); }

    void initViews();
    void adjustConstraints();
    void createButtonAction();

    std::vector<TarnPaintingSquaresItem>& squareList();
    std::shared_ptr<TarnDrawView> drawView() const { return drawView_; }

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_.lock(); }
    std::shared_ptr<platform::ui::Button> confirmButton() const { return confirmButton_.lock(); }
    std::shared_ptr<platform::ui::Button> penButton() const { return penButton_.lock(); }
    std::shared_ptr<platform::ui::Button> eraserButton() const { return eraserButton_.lock(); }
    std::shared_ptr<platform::ui::Button> undoButton() const { return undoButton_.lock(); }
    std::shared_ptr<platform::ui::Slider> slider() const { return slider_.lock(); }
    std::shared_ptr<platform::ui::View> sliderBgView() const { return sliderBgView_.lock(); }
    std::shared_ptr<platform::ui::View> colorSquareBgView() const { return colorSquareBgView_.lock(); }
    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return collectionView_.lock(); }
    const PanelPictureConstraints& pictureConstraints() const { return pictureConstraints_; }
    std::shared_ptr<platform::ui::LayoutConstraint> colorSquareHeightConstraint() const { return colorSquareHeight_; }
    std::shared_ptr<platform::ui::LayoutConstraint> sliderHeightConstraint() const { return sliderHeight_; }
    std::shared_ptr<platform::ui::LayoutConstraint> penLeftConstraint() const { return penLeft_; }
    std::shared_ptr<platform::ui::LayoutConstraint> eraserLeftConstraint() const { return eraserLeft_; }
    std::shared_ptr<platform::ui::LayoutConstraint> functinButtonWidthConstraint() const { return buttonWidth_; }

    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::ui::CollectionView&, platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath path) override;

    void layoutSubviews() override;
    std::string className() const override { return "TarnPaintingView"; }

private:
    void buildViews();
    void choosePen();
    void chooseEraser();
    void chooseColorAtIndex(std::size_t index);
    void confirm();

    platform::Image image_;
    std::function<void(const platform::Image&)> paintedImageBlock_;
    std::shared_ptr<TarnDrawView> drawView_;
    std::vector<TarnPaintingSquaresItem> squareList_;
    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::Button> cancelButton_, confirmButton_, penButton_, eraserButton_, undoButton_;
    std::weak_ptr<platform::ui::Slider> slider_;
    std::weak_ptr<platform::ui::View> sliderBgView_, colorSquareBgView_;
    std::weak_ptr<platform::ui::CollectionView> collectionView_;
    PanelPictureConstraints pictureConstraints_;
    std::shared_ptr<platform::ui::LayoutConstraint> colorSquareHeight_, sliderHeight_, penLeft_, eraserLeft_, buttonWidth_;
};

#pragma once
// What the two control panels of the reading screen share: the middle area that hides the panel,
// the page label and page slider that jump within the current chapter, and the chapter grid that
// opens over the panel and jumps to page 1 of a picked chapter. The jumps go to the reading-state
// manager's delegate (the reading screen). The concrete panels lay out their own controls and say
// which buttons the open grid covers. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/View.h"

namespace platform::ui {
class CollectionView;
class ImageView;
class Label;
class Slider;
}  // namespace platform::ui

class BookPart;
class CurrentBookInfo;

class ReaderSetupPanel : public platform::ui::View,
                         public platform::ui::CollectionViewDataSource,
                         public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kGridCellId = "gridCell";
    static constexpr const char* kGridCellNib = "GridCollectionViewCell";

    ~ReaderSetupPanel() override;

    // Called to hide the panel: after a tap or a pan on the middle area and after a chapter pick.
    std::function<void()> hiddenBlock;
    void setHiddenBlock(std::function<void()> block) { hiddenBlock = std::move(block); }

    // Fills the title, page label, slider and grid from the current reading state.
    virtual void refreshCurrentBookPartInfo() = 0;

    // The grid: opened by the show-grid button, closed by a tap around it. Opening with an empty
    // chapter list does nothing (there is no chapter to show).
    void showGrid();
    void closeGrid();
    bool isGridOpen() const;
    // The item the grid opens at: the first chapter with the current chapter's id, else the last.
    std::optional<int> currentGridIndex() const;
    // A cell's state for the chapter at an index of the list (GridCollectionViewCell's states).
    int gridStatusOfPart(const BookPart& part) const;

    // The slider's events: value-changed relabels, release jumps (the value truncated toward zero).
    void pageSliderValueChanged();
    void pageSliderReleased();

    std::shared_ptr<platform::ui::View> middleView() const { return middleView_.lock(); }
    std::shared_ptr<platform::ui::View> gridView() const { return gridView_.lock(); }
    std::shared_ptr<platform::ui::CollectionView> gridCollectionView() const { return gridCollectionView_.lock(); }
    std::shared_ptr<platform::ui::View> gridBackView() const { return gridBackView_.lock(); }
    std::shared_ptr<platform::ui::ImageView> arrowImageView() const { return arrowImageView_.lock(); }
    std::shared_ptr<platform::ui::Label> partNameLabel() const { return partNameLabel_.lock(); }
    std::shared_ptr<platform::ui::Label> pageLabel() const { return pageLabel_.lock(); }
    std::shared_ptr<platform::ui::Slider> pageSlider() const { return pageSlider_.lock(); }

    // The manager's record of what is read (it lives as long as the process).
    CurrentBookInfo* bookInfo = nullptr;

    // --- grid data source and delegate ---
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::ui::CollectionView&, platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath path) override;

protected:
    // The set-up both panels run on load, once their views exist: the middle area's recognisers, the
    // tap around the grid, the slider events, the grid's cell and its data source; the grid closed.
    void setUpShared();
    // The page label, slider and grid from the reading state.
    void refreshPageAndGrid();
    // The buttons the open grid covers are hidden on opening and shown again on closing.
    virtual void gridButtonsHidden(bool hidden) = 0;
    void callHiddenBlock();
    // Builds the grid's area between the panel's bars (`frame`): a dimmed backing and the chapter
    // grid inset 20 points at the sides, `top` from the area's top and `bottom` from its bottom.
    void buildGridArea(platform::Rect frame, double top, double bottom);
    // Lays the grid out in vertical rows of `item`-sized cells 5 points apart, within `inset`.
    void setGridItems(platform::Size item, platform::ui::EdgeInsets inset);

    std::weak_ptr<platform::ui::View> middleView_, gridView_, gridBackView_;
    std::weak_ptr<platform::ui::CollectionView> gridCollectionView_;
    std::weak_ptr<platform::ui::ImageView> arrowImageView_;
    std::weak_ptr<platform::ui::Label> partNameLabel_, pageLabel_;
    std::weak_ptr<platform::ui::Slider> pageSlider_;

private:
    std::optional<long long> sliderPage() const;
    void showPageLabel(long long page);
    // "page/count" of the current chapter; empty while its count is not known (no count made up).
    std::string pageText(long long page) const;
};

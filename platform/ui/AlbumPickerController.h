#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/AlbumAsset.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class AlbumPickerController;
class BarButtonItem;
class PhotoGridView;

class AlbumPickerControllerDelegate {
public:
    virtual ~AlbumPickerControllerDelegate() = default;
    // The assets chosen, in the order they were chosen.
    virtual void assetPickerController(AlbumPickerController& picker, const std::vector<AlbumAsset>& assets) {
        (void)picker;
        (void)assets;
    }
    virtual void assetPickerControllerDidCancel(AlbumPickerController& picker) { (void)picker; }
};

// The album picker: the photo album's pictures as a grid under the title "相簿", shown inside a
// navigation controller that its user presents (and dismisses: the picker never dismisses itself).
// With multiple selection a tap on a picture chooses it (its cell shows its number in the choice)
// or takes it back; a choice beyond the maximum is refused; "完成" (the right item, enabled from the
// minimum on) answers the chosen assets in order. Without multiple selection a tap answers that one
// picture. "取消" (the left item) cancels. A cell's tag is its position + 1. The assets decode their
// full-resolution pictures when asked (see AlbumAsset, `loadFullResolutionImages` off the main loop).
class AlbumPickerController : public ViewController {
public:
    static constexpr const char* kTitle = "相簿";

    AlbumPickerController();

    void setDelegate(std::weak_ptr<AlbumPickerControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlbumPickerControllerDelegate> delegate() const { return delegate_.lock(); }
    bool allowsMultipleSelection() const { return multiple_; }
    void setAllowsMultipleSelection(bool multiple) { multiple_ = multiple; }
    std::size_t minimumNumberOfSelection() const { return minimum_; }
    void setMinimumNumberOfSelection(std::size_t n) { minimum_ = n; updateDoneItem(); }
    // 0: no maximum.
    std::size_t maximumNumberOfSelection() const { return maximum_; }
    void setMaximumNumberOfSelection(std::size_t n) { maximum_ = n; }

    void loadView() override;
    void viewDidLoad() override;

    // The album's pictures as shown (read when the view loads).
    const std::vector<AlbumAsset>& assets() const { return assets_; }
    // The positions chosen, in the order they were chosen.
    const std::vector<std::size_t>& selectedIndexes() const { return selected_; }
    bool canFinish() const;

    // What a tap on a cell does; false when nothing changed (no such picture, or the maximum reached).
    bool tapAssetAtIndex(std::size_t index);
    // What "完成" does; false when fewer than the minimum are chosen.
    bool finish();
    void cancel();
    // Tests: chooses the pictures at the positions in order, then finishes.
    bool pickAssetsAtIndexes(const std::vector<std::size_t>& indexes);
    std::shared_ptr<PhotoGridView> photoGrid() const { return grid_; }

private:
    void updateMarks();
    void updateDoneItem();
    void answer(std::vector<AlbumAsset> chosen);

    std::weak_ptr<AlbumPickerControllerDelegate> delegate_;
    bool multiple_ = false;
    std::size_t minimum_ = 0, maximum_ = 0;
    std::vector<AlbumAsset> assets_;
    std::vector<std::size_t> selected_;
    std::shared_ptr<PhotoGridView> grid_;
    std::shared_ptr<BarButtonItem> doneItem_;
};

}  // namespace platform::ui

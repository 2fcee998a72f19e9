/*
 * Runs the choosing of album pictures: viewDidLoad reads the assets and wires the grid and bar
 * buttons to the same methods that callers can use directly. Choices are kept as positions in
 * assets_, in the order of tapping, and the cell marks and the done item are refreshed from that
 * list after each change. Results leave through the delegate, and the selection is not cleared
 * afterwards.
 */
#include "platform/ui/AlbumPickerController.h"

#include <algorithm>
#include <string>

#include "platform/device/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutCallbackView.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/View.h"

namespace platform::ui {

AlbumPickerController::AlbumPickerController() { setTitle(kTitle); }

void AlbumPickerController::loadView() {
    setView(std::make_shared<LayoutCallbackView>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height}));
}

void AlbumPickerController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = std::static_pointer_cast<LayoutCallbackView>(view());
    root->setBackgroundColor(Color::white());
    // The picker owns the items and the grid that store these callbacks, so a strong pointer in
    // them would form a cycle and keep it alive.
    std::weak_ptr<AlbumPickerController> weak = std::static_pointer_cast<AlbumPickerController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("取消", BarButtonItem::Style::Plain, [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
    }));
    // The done item is made only here, so multiple selection has to be set before the view loads
    // for it to appear.
    if (multiple_) {
        doneItem_ = BarButtonItem::withTitle("完成", BarButtonItem::Style::Done, [weak](BarButtonItem&) {
            if (auto self = weak.lock()) self->finish();
        });
        doneItem_->setEnabled(canFinish());
        navigationItem().setRightBarButtonItem(doneItem_);
    }
    assets_ = AlbumAsset::allAssets();
    grid_ = std::make_shared<PhotoGridView>(root->bounds());
    root->addSubview(grid_);
    // Below the navigation bar it is shown under.
    root->setLayout([grid = grid_](View& v) {
        const Rect b = v.bounds();
        grid->setFrame({0, 64, b.width(), std::max(0.0, b.height() - 64)});
    });
    grid_->setAssets(assets_);
    grid_->setCellTapped([weak](std::size_t index) {
        if (auto self = weak.lock()) self->tapAssetAtIndex(index);
    });
}

// At least one picture is needed even when the minimum is 0.
bool AlbumPickerController::canFinish() const { return selected_.size() >= std::max<std::size_t>(minimum_, 1); }

bool AlbumPickerController::tapAssetAtIndex(std::size_t index) {
    // Asked for its effect: assets_ is filled when the view loads, and before that every index
    // would be out of range.
    view();
    if (index >= assets_.size()) return false;
    if (!multiple_) {
        answer({assets_[index]});
        return true;
    }
    auto found = std::find(selected_.begin(), selected_.end(), index);
    if (found != selected_.end()) {
        selected_.erase(found);
    } else {
        // Only adding is limited, so at the maximum a chosen picture can still be taken back.
        if (maximum_ > 0 && selected_.size() >= maximum_) return false;
        selected_.push_back(index);
    }
    updateMarks();
    updateDoneItem();
    return true;
}

bool AlbumPickerController::finish() {
    if (!canFinish()) return false;
    std::vector<AlbumAsset> chosen;
    for (std::size_t index : selected_) chosen.push_back(assets_[index]);
    answer(std::move(chosen));
    return true;
}

void AlbumPickerController::cancel() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->assetPickerControllerDidCancel(*this);
}

bool AlbumPickerController::pickAssetsAtIndexes(const std::vector<std::size_t>& indexes) {
    // Each index acts as a tap, so with multiple selection a repeated one undoes itself. A refused
    // tap stops the run and leaves the earlier choices in place.
    for (std::size_t index : indexes)
        if (!tapAssetAtIndex(index)) return false;
    return !multiple_ || finish();
}

void AlbumPickerController::updateMarks() {
    if (!grid_) return;
    // Clearing every mark first lets the numbers close up: with 4, 1, 7 chosen, taking back 4
    // leaves 1 marked "1" and 7 marked "2".
    for (std::size_t i = 0; i < assets_.size(); ++i) grid_->setMark(i, "");
    for (std::size_t k = 0; k < selected_.size(); ++k) grid_->setMark(selected_[k], std::to_string(k + 1));
}

void AlbumPickerController::updateDoneItem() {
    // There is no item before the view loads or with single selection, yet
    // setMinimumNumberOfSelection may call this at any time.
    if (!doneItem_ || doneItem_->isEnabled() == canFinish()) return;
    doneItem_->setEnabled(canFinish());
    // Set again, so that the navigation bar shows the item's new state.
    navigationItem().setRightBarButtonItem(doneItem_);
}

void AlbumPickerController::answer(std::vector<AlbumAsset> chosen) {
    // The delegate may drop the last outside reference to the picker while it handles the answer.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->assetPickerController(*this, chosen);
}

}  // namespace platform::ui

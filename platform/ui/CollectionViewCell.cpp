/*
 * Fits an item's content and background views to its bounds and turns a finger lifted inside those
 * bounds into a tap reported to the collection view, with the highlight lasting from touch down
 * until lift or cancel.
 */
#include "platform/ui/CollectionViewCell.h"

#include "platform/ui/CollectionView.h"

namespace platform::ui {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{0, 0, 50, 50}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(Rect{{0, 0}, frame.size})) {
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
    // The old view leaves the hierarchy first; passing null just removes it.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it behind the content view.
        insertSubview(backgroundView_, 0);
    }
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void CollectionViewCell::touchesBegan(const TouchList&, const TouchEvent&) { setHighlighted(true); }

void CollectionViewCell::touchesEnded(const TouchList& touches, const TouchEvent&) {
    // The highlight goes even when the finger lifts outside and no tap follows.
    setHighlighted(false);
    if (collection_ && !touches.empty() && bounds().contains(touches.front()->locationInView(this)))
        collection_->cellTapped(this);
}

void CollectionViewCell::touchesCancelled(const TouchList&, const TouchEvent&) { setHighlighted(false); }

}  // namespace platform::ui

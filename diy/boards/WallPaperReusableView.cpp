#include "diy/boards/WallPaperReusableView.h"

#include "frame/TarnAdvertiseCollectionView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

WallPaperReusableView::WallPaperReusableView() {
    setUserInteractionEnabled(true);
    headerView = TarnAdvertiseCollectionView::initWithFrame(ui::Rect{});
    // Taps go to the header's recogniser; the carousel only pages.
    headerView->collectionView()->setAllowsSelection(false);
    addSubview(headerView);
    // The header lives as long as its recogniser, so the action may reach it through `this`.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        if (tapBlock) tapBlock(*this);
    }));
}

WallPaperReusableView::~WallPaperReusableView() {
    if (headerView) headerView->removeTimer();
}

std::size_t WallPaperReusableView::tapRecognizerCount() const { return gestureRecognizers().size(); }

void WallPaperReusableView::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    headerView->setFrame(bounds());
}

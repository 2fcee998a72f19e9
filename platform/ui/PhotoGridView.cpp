#include "platform/ui/PhotoGridView.h"

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {

PhotoGridView::PhotoGridView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void PhotoGridView::setAssets(std::vector<AlbumAsset> assets) {
    for (auto& cell : cells_) cell.button->removeFromSuperview();
    cells_.clear();
    assets_ = std::move(assets);
    ++generation_;
    for (std::size_t i = 0; i < assets_.size(); ++i) {
        Cell cell;
        cell.button = std::make_shared<Button>();
        cell.button->setTag(static_cast<long>(i) + 1);
        cell.button->setBackgroundColor(Color::rgb(230, 230, 230));
        cell.button->setClipsToBounds(true);
        std::weak_ptr<PhotoGridView> weak = std::static_pointer_cast<PhotoGridView>(shared_from_this());
        cell.button->addTarget(weak, "cellTapped", [weak, i](Control&) {
            auto self = weak.lock();
            if (self && self->tapped_) self->tapped_(i);
        }, ControlEvent::TouchUpInside);
        cell.picture = std::make_shared<ImageView>();
        cell.picture->setContentMode(ContentMode::ScaleAspectFill);
        cell.picture->setClipsToBounds(true);
        cell.picture->setUserInteractionEnabled(false);
        cell.button->addSubview(cell.picture);
        cell.mark = std::make_shared<Label>();
        cell.mark->setBackgroundColor(Color::rgb(9, 187, 7));
        cell.mark->setTextColor(Color::white());
        cell.mark->setFont(Font::boldSystemFontOfSize(13));
        cell.mark->setTextAlignment(TextAlignment::Center);
        cell.mark->layer().setCornerRadius(11);
        cell.mark->setClipsToBounds(true);
        cell.mark->setHidden(true);
        cell.button->addSubview(cell.mark);
        addSubview(cell.button);
        cells_.push_back(std::move(cell));
    }
    setNeedsLayout();
    loadThumbnails();
}

void PhotoGridView::loadThumbnails() {
    std::weak_ptr<PhotoGridView> weak = std::static_pointer_cast<PhotoGridView>(shared_from_this());
    const unsigned generation = generation_;
    for (std::size_t i = 0; i < assets_.size(); ++i) {
        platform::GlobalQueue::async([weak, generation, i, asset = assets_[i]] {
            platform::Image picture = asset.thumbnail();
            if (picture.isNull()) return;  // a file that is not a picture keeps the grey cell
            platform::MainLoop::instance().post([weak, generation, i, picture] {
                auto self = weak.lock();
                if (!self || self->generation_ != generation || i >= self->cells_.size()) return;
                self->cells_[i].picture->setImage(picture);
            });
        });
    }
}

std::shared_ptr<Button> PhotoGridView::cellAtIndex(std::size_t index) const {
    return index < cells_.size() ? cells_[index].button : nullptr;
}

void PhotoGridView::setMark(std::size_t index, const std::string& mark) {
    if (index >= cells_.size()) return;
    cells_[index].mark->setText(mark);
    cells_[index].mark->setHidden(mark.empty());
}

std::string PhotoGridView::markAtIndex(std::size_t index) const {
    return index < cells_.size() && !cells_[index].mark->isHidden() ? cells_[index].mark->text() : std::string();
}

void PhotoGridView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const double width = bounds().width();
    const double side = std::max(0.0, (width - kGap * (kColumns + 1)) / kColumns);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const double column = static_cast<double>(i % kColumns), row = static_cast<double>(i / kColumns);
        cells_[i].button->setFrame({kGap + column * (side + kGap), kGap + row * (side + kGap), side, side});
        cells_[i].picture->setFrame({0, 0, side, side});
        cells_[i].mark->setFrame({side - 26, 4, 22, 22});
    }
    const double rows = static_cast<double>((cells_.size() + kColumns - 1) / kColumns);
    setContentSize({width, kGap + rows * (side + kGap)});
}

}  // namespace platform::ui

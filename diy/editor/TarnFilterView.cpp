/*
 * Runs the filter panel: a strip of filters, a preview and a slider for filters with one
 * adjustable input. Choosing an entry, by tap or from code, goes through selectItemAtIndex, which
 * marks it, makes a fresh filter on the given image, sets up the slider and renders into the
 * preview. Releasing the slider changes that one input and renders again. Every rendering starts
 * from the original image, so filters never stack. Confirming hands the previewed image to the
 * callback and removes the panel; cancelling only removes it.
 */
#include "diy/editor/TarnFilterView.h"

#include <algorithm>

#include "core/util/UIControlBlock.h"
#include "diy/editor/TarnFilterViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Slider.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

// The filters with a slider: the input it drives, its range and the start value of slider and filter.
struct SliderSetting {
    // Compared with the filter name from the list; a filter without a row here gets no slider.
    const char* name;
    const char* key;
    double minimum, maximum, start;
};

// Each start value lies inside its range, near the middle, and is given to both the slider and the
// filter so that they agree before the first drag.
constexpr SliderSetting kSliderSettings[] = {
    {"CISepiaTone", "inputIntensity", 0, 0.8, 0.4},      {"CIColorMonochrome", "inputIntensity", 0, 0.75, 0.37},
    {"CIGammaAdjust", "inputPower", 0.8, 1.8, 1.3},      {"CIVibrance", "inputAmount", -1, 1, 0},
    {"CIColorControls", "inputSaturation", 0, 1.7, 0.85}, {"CIPixellate", "inputScale", 1, 10, 5},
    {"CISharpenLuminance", "inputSharpness", 0, 2, 1},
};

// Returns a pointer into the static table, valid for the whole run, or null when the filter has no
// slider.
const SliderSetting* sliderSettingFor(const std::string& name) {
    for (const auto& s : kSliderSettings)
        if (name == s.name) return &s;
    return nullptr;
}

constexpr double kFilterSliderHeight = 40;

}  // namespace

void TarnFilterView::registerNib() {
    // Registers the builder just once, however many panels are created.
    if (ui::Nib::exists("TarnFilterView")) return;
    ui::Nib::registerNib("TarnFilterView", [] {
        auto panel = std::make_shared<TarnFilterView>();
        panel->buildViews();
        return std::static_pointer_cast<ui::View>(panel);
    });
}

std::shared_ptr<TarnFilterView> TarnFilterView::create() {
    registerNib();
    auto panel = std::dynamic_pointer_cast<TarnFilterView>(ui::Nib::instantiate("TarnFilterView"));
    if (!panel) return nullptr;
    if (auto picture = panel->iconImageView()) picture->setClipsToBounds(true);
    if (auto strip = panel->collectionView()) {
        // Delegate and data source come before the first selection below, which reloads the strip
        // through them.
        strip->setDelegate(panel);
        strip->setDataSource(panel);
        TarnFilterViewCell::registerNib();
        strip->registerNibForCell("TarnFilterViewCell", "TarnFilterViewCell");
    }
    // Needs the panel to be owned by a shared_ptr already, so it cannot be done in a constructor.
    panel->attachHandlers();
    // No picture has been set yet, so this only prepares the first filter; setImage renders it
    // later.
    panel->selectItemAtIndex(0);
    return panel;
}

// The layout of the interface description: the picture area over the full width, the cancel and
// confirm buttons in its top corners, the slider along its bottom, the strip below it.
void TarnFilterView::buildViews() {
    const auto screen = panelScreenSize();
    const double areaHeight = panelPictureAreaHeight(screen);
    iconImageView_ = pictureConstraints_.buildPictureArea(*this);

    // On a 400 × 894 screen the area is 800 high: the slider box covers 760 to 800, over the
    // picture's bottom edge, and the strip takes 803 to 891.
    auto sliderBox = ui::make<ui::View>(ui::Rect{0, areaHeight - kFilterSliderHeight, screen.width, kFilterSliderHeight});
    sliderBox->setBackgroundColor(Color{0, 0, 0, 0.4});
    auto slider = ui::make<ui::Slider>(ui::Rect{20, 4, screen.width - 40, kFilterSliderHeight - 8});
    slider->setMinimumTrackTintColor(Color::white());
    sliderBox->addSubview(slider);
    addSubview(sliderBox);
    sliderContainer_ = sliderBox;
    slider_ = slider;

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Horizontal;
    layout->itemSize = {74, 88};
    layout->sectionInset = {0, 12, 0, 12};
    layout->minimumLineSpacing = 15;
    auto strip = ui::make<ui::CollectionView>(ui::Rect{0, areaHeight + 3, screen.width, 88}, layout);
    strip->setBackgroundColor(Color::clear());
    strip->setShowsHorizontalScrollIndicator(false);
    addSubview(strip);
    collectionView_ = strip;

    // Added last so that the buttons lie above the picture area and receive their touches.
    const auto corners = addPanelCornerButtons(*this);
    cancelButton_ = corners.cancel;
    confirmButton_ = corners.confirm;
}

void TarnFilterView::attachHandlers() {
    // The controls belong to the panel and keep these handlers; a strong pointer in them would be
    // a cycle that keeps the panel alive.
    std::weak_ptr<TarnFilterView> weak = std::static_pointer_cast<TarnFilterView>(shared_from_this());
    if (auto cancel = cancelButton())
        handleControlEvent(*cancel, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
    if (auto done = confirmButton())
        handleControlEvent(*done, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->confirm();
        });
    // Only the release is handled, so the filter is not run for every step of a drag.
    if (auto slider = this->slider())
        handleControlEvent(*slider, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->sliderReleased();
        });
}

// Loaded on first use and then kept. The selection flags live in these items, so callers get the
// list itself and not a copy.
std::vector<TarnFilterItem>& TarnFilterView::filterData() {
    if (!filterData_) filterData_ = TarnFilterItem::loadFilterItemList();
    return *filterData_;
}

void TarnFilterView::setImage(const Image& image) {
    image_ = image;
    auto picture = iconImageView();
    if (!picture) return;
    picture->setImage(image);
    // Filtering keeps this frame: it is computed from the given picture, not from a rendering.
    pictureConstraints_.apply(panelPictureFrame(image.size(), panelScreenSize()), *picture);
    // A filter chosen before the picture came renders now, from this picture.
    if (filter_) setupFilterWithName(filter_->name());
}

void TarnFilterView::selectItemAtIndex(std::size_t index) {
    auto& items = filterData();
    // An index past the end, or an empty list, leaves the current selection and filter alone.
    if (index >= items.size()) return;
    for (auto& item : items) item.checking = false;
    items[index].checking = true;
    // The ring marks the chosen filter, and the strip keeps it as its selected item.
    if (auto strip = collectionView()) {
        // Reloading clears a collection view's selection, so the item is selected afterwards.
        strip->reloadData();
        strip->selectItemAtIndexPath({0, static_cast<int>(index)}, false, ui::CollectionView::ScrollPosition::None);
    }
    setupFilterWithName(items[index].filterName);
}

void TarnFilterView::setupFilterWithName(const std::string& name) {
    // A new filter each time, so no input value carries over from the one before. The image must
    // be set before the next call, which renders.
    filter_.emplace(name);
    filter_->setInputImage(image_);
    initFilterWithName(name);
}

void TarnFilterView::initFilterWithName(const std::string& name) {
    auto box = sliderContainer();
    // Shown first, since the previous filter may have hidden it; the cases without a slider hide
    // it again.
    if (box) box->setHidden(false);
    if (!platform::ImageFilter::isKnownName(name)) {
        // "None", and any name no filter answers to: the picture as it was given.
        if (box) box->setHidden(true);
        if (auto picture = iconImageView()) picture->setImage(image_);
        return;
    }
    if (const SliderSetting* setting = sliderSettingFor(name)) {
        if (auto slider = this->slider()) {
            // The range goes first because a slider limits its value to the range it has at that
            // moment. For CIGammaAdjust that is 0.8 to 1.8, then 1.3.
            slider->setMinimumValue(setting->minimum);
            slider->setMaximumValue(setting->maximum);
            slider->setValue(setting->start);
        }
        currentFilterKeyName_ = setting->key;
        if (filter_) filter_->setValue(setting->start, currentFilterKeyName_);
    } else if (box) {
        // A known filter without a slider setting renders with its own default inputs.
        box->setHidden(true);
    }
    render();
}

void TarnFilterView::render() {
    // Without a picture there is nothing to filter; the chosen filter stays and is applied once
    // setImage is called.
    if (!filter_ || image_.isNull()) return;
    auto picture = iconImageView();
    if (!picture) return;
    // The last rendering goes before the next is made: its pixels' memory, a picture's worth, is
    // taken again by the next one instead of fresh memory whose every page is touched anew.
    picture->setImage(Image());
    picture->setImage(filter_->outputImage());
}

void TarnFilterView::sliderReleased() {
    auto slider = this->slider();
    // The key name is left over from the last filter that had a slider, so it may only be used
    // when the current filter has a setting too.
    if (!slider || !filter_ || !sliderSettingFor(filter_->name())) return;
    const double value = std::clamp(slider->value(), slider->minimumValue(), slider->maximumValue());
    filter_->setValue(value, currentFilterKeyName_);
    render();
}

void TarnFilterView::confirm() {
    // With no callback set, the button does nothing and the panel stays open.
    if (!filteredImageBlock_) return;
    auto keep = shared_from_this();  // the callback may drop the last other holder
    auto picture = iconImageView();
    // Hands over the image view's image, not a drawing of the view, so its size does not depend on
    // the preview's frame.
    filteredImageBlock_(picture ? picture->image() : image_);
    removeFromSuperview();
}

int TarnFilterView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(filterData().size());
}

std::shared_ptr<ui::CollectionViewCell> TarnFilterView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                            ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier("TarnFilterViewCell", path);
    auto& items = filterData();
    // A cell of another type, or a path outside the list, is returned without being filled.
    if (auto filterCell = std::dynamic_pointer_cast<TarnFilterViewCell>(cell);
        filterCell && path.item() >= 0 && static_cast<std::size_t>(path.item()) < items.size())
        filterCell->setItem(items[path.item()]);
    return cell;
}

void TarnFilterView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    // A tap takes the same way as the first selection, so the slider goes back to the filter's
    // start value.
    if (path.item() >= 0) selectItemAtIndex(static_cast<std::size_t>(path.item()));
}

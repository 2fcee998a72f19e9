/*
 * Draws one cover and turns touches on it into two callbacks. Construction builds the parts from
 * the frame's width alone, and wireActions then attaches the gestures, which end in longTap or
 * editModeSelect and from there in whichever block the row has set. The view knows nothing of the
 * item it shows: BookShelfStyleCell fills the parts directly and replaces the blocks on each fill.
 */
#include "library/shelf/BookShelfStyleCellItemView.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"

namespace ui = platform::ui;

// Two steps, because shared_from_this is not usable inside the constructor. A view made without
// this function has no long press and no overlay taps.
std::shared_ptr<BookShelfStyleCellItemView> BookShelfStyleCellItemView::create(const ui::Rect& frame) {
    auto view = std::make_shared<BookShelfStyleCellItemView>(frame);
    view->wireActions();
    return view;
}

BookShelfStyleCellItemView::BookShelfStyleCellItemView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    // Leaves 6 points on either side: a frame 90 wide gives a picture 78 wide and 78 * 1.3 = 101.4
    // high.
    const double pictureWidth = w - 12;
    const double pictureHeight = pictureWidth * 1.3;
    coverPHImage = platform::Image::named("place_hold_img_v");

    coverImage = ui::make<RoundCornerImageView>(ui::Rect{6, 6, pictureWidth, pictureHeight});
    coverImage->setBackgroundColor(platform::Color::white());
    coverImage->layer().setCornerRadius(5);
    coverImage->setUserInteractionEnabled(true);
    addSubview(coverImage);

    // Placed in the picture's own coordinates, flush with its top right corner: x is 38 for a
    // picture 78 wide.
    adLable = ui::make<ui::Label>(ui::Rect{pictureWidth - 40, 0, 40, 20});
    adLable->layer().setCornerRadius(5);
    adLable->setFont(platform::Font::systemFontOfSize(13));
    adLable->setTextAlignment(ui::TextAlignment::Center);
    adLable->setBackgroundColor(platform::Color::rgb(255, 73, 13, 0.9));
    adLable->setTextColor(platform::Color::white());
    adLable->setHidden(true);
    coverImage->addSubview(adLable);

    updateImage = ui::make<ui::ImageView>(ui::Rect{0, pictureHeight - 20, 40, 20});
    updateImage->layer().setCornerRadius(5);
    updateImage->setImage(platform::Image::named("book_shelf_updata_newpart"));
    updateImage->setHidden(true);
    coverImage->addSubview(updateImage);

    titleLabel = ui::make<ui::Label>(ui::Rect{6, coverImage->bottom() + 5, pictureWidth, 20});
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(platform::Color::clear());
    titleLabel->setTextColor(platform::Color::rgb(76, 76, 76));
    titleLabel->setFont(platform::Font::systemFontOfSize(M2DeviceHelper::standardFontSystemSize()));
    titleLabel->setText("Pellivar");
    addSubview(titleLabel);

    // Covers the picture and most of the name. With a 90-point frame the name ends at 132.4, so
    // the overlay is 124.4 high and, starting at 6, ends at 130.4.
    editModeCoverView = ui::make<ui::View>(ui::Rect{coverImage->x(), coverImage->y(), pictureWidth, titleLabel->bottom() - 8});
    editModeCoverView->layer().setCornerRadius(5);
    editModeCoverView->setBackgroundColor(platform::Color::black().withAlpha(0.5));
    editModeCoverView->setUserInteractionEnabled(true);
    editModeCoverView->setHidden(true);
    addSubview(editModeCoverView);

    selectBtn = ui::make<ui::Button>(
        ui::Rect{editModeCoverView->width() - 32, editModeCoverView->height() - 32, 28, 28}, ui::Button::Type::Custom);
    selectBtn->setImage(platform::Image::named("shelf_unchecked"), ui::ControlStates::Normal);
    selectBtn->setImage(platform::Image::named("shelf_checked"), ui::ControlStates::Selected);
    editModeCoverView->addSubview(selectBtn);
}

void BookShelfStyleCellItemView::wireActions() {
    std::weak_ptr<BookShelfStyleCellItemView> weak = std::static_pointer_cast<BookShelfStyleCellItemView>(shared_from_this());
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        // Passes on the start of the press only, so its later states do not ask for the same
        // deletion again.
        if (g.state() != ui::GestureRecognizer::State::Began) return;
        if (auto self = weak.lock()) self->longTap();
    });
    press->setMinimumPressDuration(kLongPressSeconds);
    addGestureRecognizer(press);
    // The overlay's tap declines touches that begin on the check button, which reports on its own.
    addTagEvenBlock(*editModeCoverView, [weak](ui::View&) {
        if (auto self = weak.lock()) self->editModeSelect();
    });
    handleControlEvent(*selectBtn, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->editModeSelect();
    });
}

// Changes the button's Normal picture, not its selected state, and reports nothing, so a row can
// call it freely while filling. The value may differ from the item's mark, because outside edit
// mode the row clears it here.
void BookShelfStyleCellItemView::setChecked(bool checked) {
    checked_ = checked;
    selectBtn->setImage(platform::Image::named(checked ? "shelf_checked" : "shelf_unchecked"), ui::ControlStates::Normal);
}

void BookShelfStyleCellItemView::longTap() {
    if (longPressBlock) {
        auto block = longPressBlock;
        block();
    }
}

// Shared by the overlay and the button. The view does not flip its own mark; the row does that and
// calls setChecked back.
void BookShelfStyleCellItemView::editModeSelect() {
    if (editModeSelectBlock) {
        auto block = editModeSelectBlock;
        block();
    }
}

/*
 * Runs the painting panel: it builds the views, lays them out by hand and passes the chosen tool,
 * colour and line width to the drawing layer. create() keeps a fixed order: the registered factory
 * runs buildViews, and the three setup steps after it work on the views and constraints made
 * there. The drawing layer exists only once setImage has run, so the code that uses it checks for
 * it. Tool changes write the constants of the stored constraints and request a layout, in which
 * layoutSubviews turns these numbers into frames.
 */
#include "diy/editor/TarnPaintingView.h"

#include <algorithm>

#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "diy/editor/TarnPaintingSquaresCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Slider.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

constexpr double kSquare = 30;
constexpr double kStripInset = 45;     // the strip leaves 90 points of the width free
constexpr double kColorHeight = 30;
constexpr double kToolSliderHeight = 48;
constexpr double kButtonHeight = 44;
constexpr double kUndoWidth = 32;
// The line-width slider's range and the value it shows at first: the 1-point width strokes have
// until it moves.
constexpr double kMinWidth = 1, kMaxWidth = 20, kShownWidth = 1;

// With no second item the constant alone gives the width or height in points; callers keep the
// constraint and change that constant later.
std::shared_ptr<ui::LayoutConstraint> constantConstraint(const std::shared_ptr<ui::View>& view, ui::LayoutAttribute attribute,
                                                         double constant) {
    return ui::LayoutConstraint::constraintWithItem(view, attribute, ui::LayoutRelation::Equal, nullptr,
                                                    ui::LayoutAttribute::NotAnAttribute, 1, constant);
}

}  // namespace

std::vector<Color> TarnPaintingView::colorList() {
    std::vector<Color> colors = {Color::rgb(95, 205, 185), Color::rgb(67, 176, 246), Color::rgb(255, 142, 173),
                                 Color::rgb(255, 251, 150), Color::rgb(255, 91, 51)};
    // The extra colours go at the end, so index 0, which setImage selects, is the same colour on
    // both kinds of device.
    if (M2DeviceHelper::isIpadSeries())
        colors.insert(colors.end(), {Color::rgb(236, 46, 20), Color::rgb(229, 51, 116), Color::rgb(55, 82, 209),
                                     Color::rgb(235, 221, 42)});
    return colors;
}

double TarnPaintingView::colorSpacing(double screenWidth, std::size_t count) {
    // With a single colour n - 1 below would be zero, and fewer than two squares have no gap to
    // size.
    if (count < 2) return 0;
    const double n = static_cast<double>(count);
    // What the squares leave free is shared by the n - 1 gaps between them: 5 colours on a width
    // of 320 give (320 - 90 - 150) / 4 = 20 points, 9 colours on 768 give (768 - 90 - 270) / 8 =
    // 51.
    return (screenWidth - 2 * kStripInset - n * kSquare) / (n - 1);
}

void TarnPaintingView::registerNib() {
    if (ui::Nib::exists("TarnPaintingView")) return;
    ui::Nib::registerNib("TarnPaintingView", [] {
        auto panel = std::make_shared<TarnPaintingView>();
        // Called here and not from a constructor because buildViews uses shared_from_this, which
        // needs a shared_ptr that already owns the panel.
        panel->buildViews();
        return std::static_pointer_cast<ui::View>(panel);
    });
}

std::shared_ptr<TarnPaintingView> TarnPaintingView::create() {
    registerNib();
    auto panel = std::dynamic_pointer_cast<TarnPaintingView>(ui::Nib::instantiate("TarnPaintingView"));
    if (!panel) return nullptr;
    // These steps need the result of buildViews; adjustConstraints, for one, uses the constraints
    // without a null check.
    panel->initViews();
    panel->adjustConstraints();
    panel->createButtonAction();
    return panel;
}

// The layout of the interface description: the picture area over the full width with the cancel and
// confirm buttons in its top corners; along its bottom the slider's area and, under it, the colour
// strip's; the pen, eraser and undo buttons below the picture.
void TarnPaintingView::buildViews() {
    const auto screen = panelScreenSize();
    iconImageView_ = pictureConstraints_.buildPictureArea(*this);

    // The frame stays empty here because layoutSubviews sets it from the height constraint.
    auto sliderBox = ui::make<ui::View>(ui::Rect{});
    sliderBox->setBackgroundColor(Color{0, 0, 0, 0.4});
    // Placed within the box once: 20 points free at each side and 8 above and below, as 48 - 16
    // leaves a height of 32.
    auto slider = ui::make<ui::Slider>(ui::Rect{20, 8, screen.width - 40, kToolSliderHeight - 16});
    slider->setMinimumValue(kMinWidth);
    slider->setMaximumValue(kMaxWidth);
    slider->setValue(kShownWidth);
    slider->setMinimumTrackTintColor(Color::white());
    sliderBox->addSubview(slider);
    addSubview(sliderBox);
    sliderBgView_ = sliderBox;
    slider_ = slider;
    sliderHeight_ = constantConstraint(sliderBox, ui::LayoutAttribute::Height, kToolSliderHeight);

    auto colorBox = ui::make<ui::View>(ui::Rect{});
    colorBox->setBackgroundColor(Color{0, 0, 0, 0.4});
    // The strip inside keeps its 30-point height, so clipping holds it within the box when
    // chooseEraser sets the box's height to 0.
    colorBox->setClipsToBounds(true);
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Horizontal;
    auto strip = ui::make<ui::CollectionView>(ui::Rect{kStripInset, 0, screen.width - 2 * kStripInset, kColorHeight}, layout);
    strip->setBackgroundColor(Color::clear());
    strip->setShowsHorizontalScrollIndicator(false);
    colorBox->addSubview(strip);
    addSubview(colorBox);
    colorSquareBgView_ = colorBox;
    collectionView_ = strip;
    colorSquareHeight_ = constantConstraint(colorBox, ui::LayoutAttribute::Height, kColorHeight);

    auto makeButton = [this](const Image& picture, const Image& selectedPicture) {
        auto button = ui::make<ui::Button>(ui::Rect{});
        button->setImage(picture, ui::ControlStates::Normal);
        // A null second picture, as undo passes, leaves the button without a picture of its own
        // for the selected state.
        if (!selectedPicture.isNull()) button->setImage(selectedPicture, ui::ControlStates::Selected);
        addSubview(button);
        return button;
    };
    auto pen = makeButton(Image::named("diy_paint_pen"), Image::named("diy_paint_pen_selected"));
    auto eraser = makeButton(Image::named("diy_paint_eraser"), Image::named("diy_paint_eraser_selected"));
    auto undo = makeButton(Image::named("diy_paint_undo"), Image());
    penButton_ = pen;
    eraserButton_ = eraser;
    undoButton_ = undo;
    // A starting value: adjustConstraints replaces it on phones, while the iPad layout keeps the
    // 100 points.
    buttonWidth_ = constantConstraint(pen, ui::LayoutAttribute::Width, 100);
    penLeft_ = ui::LayoutConstraint::constraintWithItem(pen, ui::LayoutAttribute::Left, ui::LayoutRelation::Equal,
                                                        shared_from_this(), ui::LayoutAttribute::Left, 1, 0);
    // Measured from the pen's right edge, so the constant is a gap and not a position;
    // layoutSubviews uses the same gap again before the undo button.
    eraserLeft_ = ui::LayoutConstraint::constraintWithItem(eraser, ui::LayoutAttribute::Left, ui::LayoutRelation::Equal,
                                                           pen, ui::LayoutAttribute::Right, 1, 0);

    const auto corners = addPanelCornerButtons(*this);
    cancelButton_ = corners.cancel;
    confirmButton_ = corners.confirm;
}

void TarnPaintingView::initViews() {
    auto strip = collectionView();
    if (!strip) return;
    strip->setDelegate(std::static_pointer_cast<TarnPaintingView>(shared_from_this()));
    strip->setDataSource(std::static_pointer_cast<TarnPaintingView>(shared_from_this()));
    TarnPaintingSquaresCell::registerNib();
    strip->registerNibForCell("TarnPaintingSquaresCell", "TarnPaintingSquaresCell");
    if (auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(strip->collectionViewLayout())) {
        layout->itemSize = {kSquare, kSquare};
        layout->sectionInset = {};
        // In a horizontal flow a strip 30 points high fits one square per line, so the line
        // spacing is the gap between neighbouring squares.
        layout->minimumLineSpacing = colorSpacing(panelScreenSize().width, colorList().size());
    }
}

void TarnPaintingView::adjustConstraints() {
    const double width = panelScreenSize().width;
    if (M2DeviceHelper::isIpadSeries()) {
        // The row takes 100 + 50 + 100 + 50 + 32 = 332 points, so starting 165 left of the middle
        // centres it to within a point: on a width of 768 it runs from 219 to 551.
        penLeft_->setConstant(width / 2 - 140 - 25);
        eraserLeft_->setConstant(50);
    } else {
        const double buttonWidth = M2DeviceHelper::isIphone6PlusScreen() ? 140 : 100;
        buttonWidth_->setConstant(buttonWidth);
        // Four equal gaps, one before each button and one after undo. On a width of 320 with
        // 100-point buttons each is (320 - 200 - 32) / 4 = 22.
        const double left = (width - 2 * buttonWidth - kUndoWidth) / 4;
        penLeft_->setConstant(left);
        eraserLeft_->setConstant(left);
    }
    setNeedsLayout();
}

void TarnPaintingView::createButtonAction() {
    // The handlers hold the panel weakly, since the panel holds the controls and a strong capture
    // would keep both alive in a cycle.
    std::weak_ptr<TarnPaintingView> weak = std::static_pointer_cast<TarnPaintingView>(shared_from_this());
    // Taking weak by reference is enough here because the helper is used only during this call;
    // the handler that stays with the control copies it.
    auto on = [&weak](const std::shared_ptr<ui::Control>& control, ui::ControlEvents event,
                      std::function<void(TarnPaintingView&)> action) {
        if (!control) return;
        handleControlEvent(*control, event, [weak, action = std::move(action)](ui::Control&) {
            // The locked pointer keeps the panel alive until the action returns, even when the
            // action removes it from its parent.
            if (auto self = weak.lock()) action(*self);
        });
    };
    on(cancelButton(), ui::ControlEvent::TouchUpInside, [](TarnPaintingView& self) { self.removeFromSuperview(); });
    on(confirmButton(), ui::ControlEvent::TouchUpInside, [](TarnPaintingView& self) { self.confirm(); });
    on(penButton(), ui::ControlEvent::TouchUpInside, [](TarnPaintingView& self) { self.choosePen(); });
    on(eraserButton(), ui::ControlEvent::TouchUpInside, [](TarnPaintingView& self) { self.chooseEraser(); });
    on(undoButton(), ui::ControlEvent::TouchUpInside, [](TarnPaintingView& self) {
        if (self.drawView_) self.drawView_->back();
    });
    on(slider(), ui::ControlEvent::ValueChanged, [](TarnPaintingView& self) {
        auto slider = self.slider();
        if (slider && self.drawView_)
            self.drawView_->setLineNewWidth(std::clamp(slider->value(), slider->minimumValue(), slider->maximumValue()));
    });
}

std::vector<TarnPaintingSquaresItem>& TarnPaintingView::squareList() {
    // Filled on first use with nothing checked; later calls return the same vector, so the flags
    // set by chooseColorAtIndex last.
    if (squareList_.empty())
        for (const auto& color : colorList()) squareList_.push_back({color, false});
    return squareList_;
}

void TarnPaintingView::setImage(const Image& image) {
    image_ = image;
    auto picture = iconImageView();
    // Without the picture view only image_ changes, and an earlier drawing layer stays in place.
    if (!picture) return;
    picture->setImage(image);
    // The drawing layer becomes a subview of the picture, so touches have to be let through to it
    // here.
    picture->setUserInteractionEnabled(true);
    // Clear of the corner buttons and of the slider and colour strip over the area's bottom, so that
    // a stroke can reach every point of the picture.
    const auto frame = panelReachablePictureFrame(image.size(), panelScreenSize(), kToolSliderHeight + kColorHeight);
    pictureConstraints_.apply(frame, *picture);
    // The strokes belong to the old layer and leave with it, so each new picture starts unpainted.
    if (drawView_) drawView_->removeFromSuperview();
    // The origin is 0, 0 because the layer lies in the picture view's own coordinates and covers
    // exactly the fitted frame.
    drawView_ = ui::make<TarnDrawView>(ui::Rect{0, 0, frame.width(), frame.height()});
    drawView_->setBackgroundColor(Color::clear());
    picture->addSubview(drawView_);
    // Both calls come after drawView_ is replaced, as they pass the tool and the colour on to the
    // new layer.
    choosePen();
    chooseColorAtIndex(0);
}

void TarnPaintingView::choosePen() {
    if (auto pen = penButton()) pen->setSelected(true);
    if (auto eraser = eraserButton()) eraser->setSelected(false);
    if (auto box = colorSquareBgView()) box->setHidden(false);
    // Hiding a box does not change the layout; its height constant does, so both are restored
    // together after the eraser has collapsed the strip.
    colorSquareHeight_->setConstant(kColorHeight);
    if (auto box = sliderBgView()) box->setHidden(false);
    sliderHeight_->setConstant(kToolSliderHeight);
    if (drawView_) drawView_->setErasering(false);
    setNeedsLayout();
}

void TarnPaintingView::chooseEraser() {
    if (auto pen = penButton()) pen->setSelected(false);
    if (auto eraser = eraserButton()) eraser->setSelected(true);
    if (auto box = colorSquareBgView()) box->setHidden(true);
    // At 0 the slider's box moves down into the strip's place: its top goes from 78 to 48 points
    // above the bottom of the picture area.
    colorSquareHeight_->setConstant(0);
    if (auto box = sliderBgView()) box->setHidden(false);
    sliderHeight_->setConstant(kToolSliderHeight);
    if (drawView_) drawView_->setErasering(true);
    setNeedsLayout();
}

void TarnPaintingView::chooseColorAtIndex(std::size_t index) {
    auto& squares = squareList();
    // An index beyond the list leaves the flags, the strip and the pen colour as they were.
    if (index >= squares.size()) return;
    // Clearing every flag before setting one keeps a single square marked.
    for (auto& square : squares) square.checking = false;
    squares[index].checking = true;
    // The mark shows the chosen colour, and the strip keeps it as its selected item.
    if (auto strip = collectionView()) {
        // The reload makes the cells read the new flags. Selecting comes after it, because a
        // reload drops the selection, and relies on the strip not reporting a selection made in
        // code, as the delegate method calls this one again.
        strip->reloadData();
        strip->selectItemAtIndexPath({0, static_cast<int>(index)}, false, ui::CollectionView::ScrollPosition::None);
    }
    if (drawView_) drawView_->setLineNewColor(squares[index].squareColor);
}

void TarnPaintingView::confirm() {
    // With no callback set, confirm does nothing and the panel stays open.
    if (!paintedImageBlock_) return;
    auto keep = shared_from_this();  // the callback may drop the last other holder
    auto picture = iconImageView();
    // The callback gets an empty picture when the picture view is gone. The panel is removed only
    // afterwards, so it is still in place while the picture is drawn.
    paintedImageBlock_(picture ? renderPanelPicture(*picture, panelPictureFrame(image_.size(), panelScreenSize()).size) : Image());
    removeFromSuperview();
}

void TarnPaintingView::layoutSubviews() {
    ui::View::layoutSubviews();
    const auto screen = panelScreenSize();
    const double areaHeight = panelPictureAreaHeight(screen);
    const double colorHeight = colorSquareHeight_->constant(), sliderHeight = sliderHeight_->constant();
    // The boxes stack upwards from the bottom edge of the picture area, the strip first and the
    // slider on top of it, so a change of the strip's height also moves the slider.
    if (auto box = colorSquareBgView()) box->setFrame({0, areaHeight - colorHeight, screen.width, colorHeight});
    if (auto box = sliderBgView())
        box->setFrame({0, areaHeight - colorHeight - sliderHeight, screen.width, sliderHeight});
    // Centres the buttons in the space under the picture area: with a screen height of 568 and an
    // area of 468, y is 468 + (100 - 44) / 2 = 496.
    const double buttonY = areaHeight + (screen.height - areaHeight - kButtonHeight) / 2;
    const double width = buttonWidth_->constant();
    // Each position builds on the one before. With a gap of 22 and a width of 100 the pen starts
    // at 22, the eraser at 144 and undo at 266.
    const double penX = penLeft_->constant(), eraserX = penX + width + eraserLeft_->constant();
    if (auto pen = penButton()) pen->setFrame({penX, buttonY, width, kButtonHeight});
    if (auto eraser = eraserButton()) eraser->setFrame({eraserX, buttonY, width, kButtonHeight});
    if (auto undo = undoButton())
        undo->setFrame({eraserX + width + eraserLeft_->constant(), buttonY, kUndoWidth, kButtonHeight});
}

int TarnPaintingView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(squareList().size());
}

std::shared_ptr<ui::CollectionViewCell> TarnPaintingView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                              ui::IndexPath path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier("TarnPaintingSquaresCell", path);
    auto& squares = squareList();
    // The sign is tested before the cast, since a negative item would turn into a huge unsigned
    // index; a path outside the list returns the cell without setting its item.
    if (auto squareCell = std::dynamic_pointer_cast<TarnPaintingSquaresCell>(cell);
        squareCell && path.item() >= 0 && static_cast<std::size_t>(path.item()) < squares.size())
        squareCell->setItem(squares[path.item()]);
    return cell;
}

void TarnPaintingView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    // Only negative items are stopped here; chooseColorAtIndex checks the upper bound itself.
    if (path.item() >= 0) chooseColorAtIndex(static_cast<std::size_t>(path.item()));
}

/*
 * Lets the user frame a picture at a fixed ratio and passes the cut to the editor page. The
 * picture lies in a scroll view inside `cutView_`, while dark bands laid over it in the page's own
 * view show what falls outside. `cutRect_` holds the same window in the work area's coordinates
 * and must change together with the bands. The ratio buttons move the window, and the rotate
 * buttons turn the scroll view under it. The next step draws `cutView_` as it stands, cuts
 * `cutRect_` out of it and pushes the editor with the result.
 */
#include "diy/editor/AdjustImageRatioVC.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "diy/editor/ClipOrRotateButton.h"
#include "diy/editor/DiyActivityVC.h"
#include "diy/editor/DiyScreenChrome.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewRenderer.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

constexpr double kCropBarHeight = 44, kCropBottomBarHeight = 99, kCropButtonRowHeight = 51;
constexpr double kRatioButtonWidth = 40, kRatioButtonHeight = 30, kRatioMargin = 12;
constexpr double kCropMessageSeconds = 1.0;
const Color kCropRowColor = Color::rgb(29, 29, 29);

platform::Size cropScreenSize() {
    const auto b = platform::Screen::bounds();
    return {b.width, b.height};
}

}  // namespace

// What is left between the top bar and the two button rows: a screen 667 points high gives 667 -
// 99 - 44 = 524.
double AdjustImageRatioVC::workAreaHeight() { return cropScreenSize().height - kCropBottomBarHeight - kCropBarHeight; }

// The order matters: the handlers attach to buttons that `initSubViews` makes, and choosing the
// first ratio sets the bands and `cutRect_`, so a window exists before a picture arrives.
void AdjustImageRatioVC::viewDidLoad() {
    DiyChromeVC::viewDidLoad();
    initSubViews();
    createButtonAction();
    if (ratioButtons_[0]) changeRatioButton(*ratioButtons_[0]);
    setNavigationTitle("裁剪");
    // The callbacks hold the page weakly, so a button that outlives it does nothing and does not
    // keep it alive.
    std::weak_ptr<AdjustImageRatioVC> weak = std::static_pointer_cast<AdjustImageRatioVC>(shared_from_this());
    auto buttons = installDiyBarButtons(
        *this, [weak] { if (auto self = weak.lock()) self->exit(); },
        [weak] { if (auto self = weak.lock()) self->nextStep(); });
    exitButton_ = buttons.exitButton;
    nextButton_ = buttons.nextButton;
}

void AdjustImageRatioVC::initSubViews() {
    const auto screen = cropScreenSize();
    const double W = screen.width, A = workAreaHeight();
    cutView_ = ui::make<ui::View>(ui::Rect{0, kCropBarHeight, W, A});
    // What a turned picture leaves uncovered is black in the cut: the screen shows it so.
    cutView_->setBackgroundColor(Color::black());
    view()->addSubview(cutView_);

    // Fills `cutView_` from its corner, so `cutRect_` can be read in the coordinates of either
    // view.
    scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, W, A});
    // This white is part of the cut: it shows above and below a picture lower than the work area.
    scrollView_->setBackgroundColor(Color::white());
    scrollView_->setMinimumZoomScale(1);
    scrollView_->setMaximumZoomScale(2);
    scrollView_->setBounces(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    std::shared_ptr<ui::ScrollViewDelegate> delegate = std::static_pointer_cast<AdjustImageRatioVC>(shared_from_this());
    scrollView_->setDelegate(delegate);
    cutView_->addSubview(scrollView_);

    bottomView_ = ui::make<ui::View>(ui::Rect{0, screen.height - kCropBottomBarHeight, W, kCropBottomBarHeight});
    bottomView_->setBackgroundColor(Color::black());
    view()->addSubview(bottomView_);

    // The ratio row: the buttons spread evenly with 12-point margins.
    scaleButtonsView_ = ui::make<ui::View>(ui::Rect{0, 0, W, kCropButtonRowHeight});
    scaleButtonsView_->setBackgroundColor(kCropRowColor);
    bottomView_->addSubview(scaleButtonsView_);
    const double n = static_cast<double>(kRatios.size());
    // Distance between the left edges of neighbouring buttons. With five ratios on a 375-point
    // screen it is (375 - 24 - 200) / 4 + 40 = 77.75, so the last button ends at 363, 12 points
    // from the edge. Dividing by n - 1 needs at least two ratios.
    const double step = (W - 2 * kRatioMargin - n * kRatioButtonWidth) / (n - 1) + kRatioButtonWidth;
    for (std::size_t i = 0; i < kRatios.size(); ++i) {
        auto button = ui::make<ui::Button>(
            ui::Rect{kRatioMargin + static_cast<double>(i) * step, 10, kRatioButtonWidth, kRatioButtonHeight});
        // The tag is the index into `kRatios` that `changeRatioButton` reads back.
        button->setTag(static_cast<long>(i));
        button->setTitle(kRatios[i].label, ui::ControlStates::Normal);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(16));
        button->setTitleColor(Color::rgb(206, 206, 206), ui::ControlStates::Normal);
        button->setTitleColor(Color::rgb(231, 55, 12), ui::ControlStates::Highlighted);
        button->setTitleColor(Color::rgb(231, 55, 12), ui::ControlStates::Selected);
        scaleButtonsView_->addSubview(button);
        ratioButtons_[i] = button;
    }

    // The rotate row, hidden until the rotate mode.
    rotateButtonsView_ = ui::make<ui::View>(ui::Rect{0, 0, W, kCropButtonRowHeight});
    rotateButtonsView_->setBackgroundColor(kCropRowColor);
    rotateButtonsView_->setHidden(true);
    bottomView_->addSubview(rotateButtonsView_);
    for (std::size_t i = 0; i < rotateButtons_.size(); ++i) {
        // Both 40-point buttons keep 40 points away from the middle: one spans W/2 - 80 to W/2 -
        // 40, the other W/2 + 40 to W/2 + 80. The 27-point mode buttons below keep the same gap.
        const double x = i == 0 ? W / 2 - 80 : W / 2 + 40;
        auto button = ui::make<ui::Button>(ui::Rect{x, 10, kRatioButtonWidth, kRatioButtonHeight});
        button->setTag(static_cast<long>(i));
        const auto picture = i == 0 ? Image::named("diy_rotate0") : Image::named("diy_rotate1");
        button->setImage(picture, ui::ControlStates::Normal);
        button->setImage(picture, ui::ControlStates::Highlighted);
        rotateButtonsView_->addSubview(button);
        rotateButtons_[i] = button;
    }

    // Takes the 48 points left under the 51-point row, which the mode buttons fill to the bottom
    // edge (5 + 43).
    auto modeRow = ui::make<ui::View>(ui::Rect{0, kCropButtonRowHeight, W, kCropBottomBarHeight - kCropButtonRowHeight});
    modeRow->setBackgroundColor(Color::black());
    bottomView_->addSubview(modeRow);
    clipBtn_ = modeButton(W / 2 - 67, Image::named("diy_crop"), "裁切");
    rotateBtn_ = modeButton(W / 2 + 40, Image::named("diy_rotate_90"), "旋转");
    modeRow->addSubview(clipBtn_);
    modeRow->addSubview(rotateBtn_);
}

std::shared_ptr<ClipOrRotateButton> AdjustImageRatioVC::modeButton(double x, const Image& picture, const char* title) {
    auto button = ui::make<ClipOrRotateButton>(ui::Rect{x, 5, 27, 43});
    button->setImage(picture, ui::ControlStates::Normal);
    button->setImage(picture, ui::ControlStates::Highlighted);
    button->setTitle(title, ui::ControlStates::Normal);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    button->setTitleColor(Color::white(), ui::ControlStates::Normal);
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

// Needs the buttons from `initSubViews`, as each is dereferenced without a check. The cast to
// `ui::Button` holds because that handler is attached to the ratio buttons alone.
void AdjustImageRatioVC::createButtonAction() {
    std::weak_ptr<AdjustImageRatioVC> weak = std::static_pointer_cast<AdjustImageRatioVC>(shared_from_this());
    for (auto& button : ratioButtons_)
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->changeRatioButton(static_cast<ui::Button&>(sender));
        });
    for (auto& button : rotateButtons_)
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->changeRotateButton(sender.tag());
        });
    handleControlEvent(*clipBtn_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->showClipButtons();
    });
    handleControlEvent(*rotateBtn_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->showRotateButtons();
    });
}

std::shared_ptr<ui::Button> AdjustImageRatioVC::ratioButton(std::size_t index) const {
    return index < ratioButtons_.size() ? ratioButtons_[index] : nullptr;
}

std::shared_ptr<ui::Button> AdjustImageRatioVC::rotateButton(std::size_t index) const {
    return index < rotateButtons_.size() ? rotateButtons_[index] : nullptr;
}

// Each call replaces the previous image view, so the scroll view holds one picture at a time. The
// new view must be in place before the fitting, which sets its frame.
void AdjustImageRatioVC::setImage(const Image& image) {
    view();  // the work area exists from here on
    image_ = image;
    if (iconView_) iconView_->removeFromSuperview();
    iconView_ = ui::make<ui::ImageView>(ui::Rect{});
    iconView_->setImage(image);
    scrollView_->addSubview(iconView_);
    adjustImagePostionWithWidth(image.size().width, image.size().height);
    addBoundaryWithRatio(1);
}

void AdjustImageRatioVC::adjustImagePostionWithWidth(double w, double h) {
    // A picture without area has no shape to fit: its view stays empty.
    if (!(w > 0) || !(h > 0)) {
        iconView_->setFrame({});
        scrollView_->setContentSize({0, 0});
        return;
    }
    const double W = cropScreenSize().width, A = workAreaHeight();
    // A portrait or square picture takes the full width, a landscape one the full height, and the
    // excess scrolls. In a work area of 375 by 524, a 1000 by 500 picture becomes 1048 by 524, and
    // a 750 by 1500 one becomes 375 by 750. A square becomes 375 by 375 and is centred with y =
    // 74.5.
    double width = W, height = W * h / w;
    if (w > h) {
        height = A;
        width = A * w / h;
    }
    const double y = height < A ? (A - height) / 2 : 0;
    iconView_->setFrame({0, y, width, height});
    scrollView_->setContentSize({width, height});
}

// `ratio` is height over width. Above 1 the window keeps the full height and narrows; otherwise it
// keeps the full width and gets lower. In a 375 by 524 work area, 1.6 gives a window 524 / 1.6 =
// 327.5 wide with side bands of 23.75, and 1 gives a 375-point square with bands of 74.5 above and
// below.
void AdjustImageRatioVC::addBoundaryWithRatio(float ratio) {
    // Clears the old bands first, or the translucent layers would pile up. The band tags must
    // differ from those of other views under the page, such as the ratio buttons' 0 upwards, or
    // those views would be removed here.
    for (long tag : {kLeftBandTag, kRightBandTag, kTopBandTag, kBottomBandTag})
        while (auto band = view()->viewWithTag(tag)) band->removeFromSuperview();
    const double W = cropScreenSize().width, A = workAreaHeight(), x = ratio;
    auto addBand = [this](long tag, const ui::Rect& frame) {
        auto band = ui::make<ui::View>(frame);
        band->setTag(tag);
        band->setBackgroundColor(Color{22 / 255.0, 24 / 255.0, 25 / 255.0, 0.9});
        view()->addSubview(band);
    };
    if (x > 1) {
        const double b = (W - A / x) / 2;
        addBand(kLeftBandTag, {0, kCropBarHeight, b, A});
        addBand(kRightBandTag, {W - b, kCropBarHeight, b, A});
        // The bands lie in the page's view and so start below the 44-point bar; `cutRect_` counts
        // from the work area's corner and leaves that offset out.
        cutRect_ = {b, 0, W - 2 * b, A};
    } else {
        const double a = (A - W * x) / 2;
        addBand(kTopBandTag, {0, kCropBarHeight, W, a});
        addBand(kBottomBandTag, {0, kCropBarHeight + A - a, W, a});
        cutRect_ = {0, a, W, A - 2 * a};
    }
}

// Tapping the selected button changes nothing. A tag outside `kRatios` is turned away before any
// state changes, so the old selection and window stay together.
void AdjustImageRatioVC::changeRatioButton(ui::Button& button) {
    auto current = currentSelectedButton();
    if (current.get() == &button) return;
    const long tag = button.tag();
    if (tag < 0 || tag >= static_cast<long>(kRatios.size())) return;
    if (current) current->setSelected(false);
    button.setSelected(true);
    currentSelectedButton_ = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    addBoundaryWithRatio(kRatios[static_cast<std::size_t>(tag)].number);
}

// Each tap adds a quarter turn to the current transform, so four taps one way come back to the
// start. Only the scroll view turns; the bands and `cutRect_` stay. Turned once, a 375 by 524
// scroll view covers 524 by 375 and leaves part of the black `cutView_` bare.
void AdjustImageRatioVC::changeRotateButton(long tag) {
    if (tag != 0 && tag != 1) return;
    const double turn = tag == 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    scrollView_->setTransform(scrollView_->transform().rotated(turn));
}

// Only swaps the visible row: the chosen ratio and any turn remain in force.
void AdjustImageRatioVC::showClipButtons() {
    scaleButtonsView_->setHidden(false);
    rotateButtonsView_->setHidden(true);
}

void AdjustImageRatioVC::showRotateButtons() {
    scaleButtonsView_->setHidden(true);
    rotateButtonsView_->setHidden(false);
}

// Zooming between 1 and 2 acts on the picture's view, which is null until `setImage` has run.
std::shared_ptr<ui::View> AdjustImageRatioVC::viewForZoomingInScrollView(ui::ScrollView&) { return iconView_; }

// Draws the work area as shown, including scroll, zoom and turn, then copies the window out of it.
// The bands are not inside `cutView_`, so they stay out of the result. A null image means that a
// context could not be made or the window is empty.
Image AdjustImageRatioVC::cutImage() {
    const auto screen = cropScreenSize();
    const double scale = platform::Screen::scale();
    platform::GraphicsContext whole(screen, true, scale);
    if (!whole.isValid()) return {};
    const auto origin = cutView_->frame().origin;
    // Moves the work area's corner to the bitmap's corner, the point `cutRect_` is measured from.
    whole.translate(-origin.x, -origin.y);
    ui::ViewRenderer::draw(*cutView_, whole);
    const Image bitmap = whole.image();

    // The window in pixels, widened to whole pixels and kept inside the bitmap.
    constexpr double kSlack = 1e-6;
    const double pw = screen.width * scale, ph = screen.height * scale;
    const double x0 = std::max(0.0, std::floor(cutRect_.x() * scale + kSlack));
    const double y0 = std::max(0.0, std::floor(cutRect_.y() * scale + kSlack));
    const double x1 = std::min(pw, std::ceil(cutRect_.maxX() * scale - kSlack));
    const double y1 = std::min(ph, std::ceil(cutRect_.maxY() * scale - kSlack));
    if (!(x1 > x0) || !(y1 > y0)) return {};
    // The sizes are already in pixels, hence scale 1; the screen's scale here would enlarge the
    // result a second time.
    platform::GraphicsContext cut({x1 - x0, y1 - y0}, true, 1);
    if (!cut.isValid()) return {};
    // The whole bitmap is drawn at its pixel size, shifted so that the window's corner lands at 0,
    // 0; the rest falls outside the context.
    cut.drawImage(bitmap, {-x0, -y0, pw, ph});
    return cut.image();
}

// A failed cut shows the message and stays on the page. The editor gets its picture before it is
// pushed, along with this page's `navIndex` and `postTopicRequest`.
void AdjustImageRatioVC::nextStep() {
    const Image result = cutImage();
    if (result.isNull()) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kCutFailedMessage, kCropMessageSeconds, view());
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    auto editor = std::make_shared<DiyActivityVC>();
    editor->setItem({.image = result, .navIndex = navIndex, .postTopicRequest = postTopicRequest, .shareForDevavev = false});
    nav->pushViewController(editor, false);
}

void AdjustImageRatioVC::exit() { popToNavIndex(*this, navIndex); }


/*
 * Builds the upright control panel in code, ties it to the shared reading state and keeps its
 * title, mode texts and slider in step with that state. createWithXib registers a builder and then
 * instantiates it; the builder makes the views, stores weak references to them and ends with
 * awakeFromNib. That step looks the views up through those references, so it has to come last.
 * From then on refreshCurrentBookPartInfo re-centres the title and leaves the page label, slider
 * and grid to the base class.
 */
#include "reader/panels/PortraintSetupView.h"

#include <algorithm>

#include "core/util/UIViewCO.h"
#include "core/util/UIViewConstraint.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Slider.h"
#include "reader/state/CurrentBookReadManager.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// kTopHeight has to stay the sum of kBarTop and kBarHeight (20 + 44 = 64), because the middle area
// starts where the bar ends.
constexpr double kTopHeight = 64, kBarTop = 20, kBarHeight = 44;
constexpr double kBackWidth = 45, kShareWidth = 60;
constexpr double kBottomHeight = 150;
constexpr double kSliderLead = 80, kSliderTop = 20, kSliderHeight = 30;
constexpr double kRowTop = 66, kIcon = 44;
constexpr double kArrowSize = 10;
const Color kBarColor{0, 0, 0, 0.8};

std::shared_ptr<ui::Button> iconButton(const ui::Rect& frame) {
    auto button = ui::make<ui::Button>(frame, ui::Button::Type::Custom);
    return button;
}

std::shared_ptr<ui::Label> caption(const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(platform::Font::systemFontOfSize(12));
    label->setTextColor(Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

void PortraintSetupView::registerNib() {
    // Later panels reuse the builder registered first. It reads the screen's bounds when it runs,
    // so the sizes are not fixed at registration.
    if (ui::Nib::exists("PortraintSetupView")) return;
    // The layout: a dark bar at the top (back, the centred title with its arrow over the show-grid
    // button, share), a column of round buttons at the right (save picture, circle, pre-read), a
    // dark bar at the bottom (page label and slider, then brightness, landscape, feedback, page or
    // strip with its caption, hand), the open middle, and the grid over the middle.
    ui::Nib::registerNib("PortraintSetupView", [] {
        const auto screen = platform::Screen::bounds();
        const double w = screen.width, h = screen.height;
        // awakeFromNib calls shared_from_this, which needs the panel to be owned by a shared_ptr
        // already.
        auto view = std::make_shared<PortraintSetupView>();
        view->setFrame({0, 0, w, h});
        view->setBackgroundColor(Color::clear());

        // Added first so that the bars and the round buttons lie above it and take their own
        // touches. On a 375 by 667 screen it is 453 points high (667 - 64 - 150).
        auto middle = ui::make(ui::Rect{0, kTopHeight, w, h - kTopHeight - kBottomHeight});
        view->addSubview(middle);
        view->middleView_ = middle;

        auto top = ui::make(ui::Rect{0, 0, w, kTopHeight});
        top->setBackgroundColor(kBarColor);
        view->addSubview(top);
        auto quit = iconButton({0, kBarTop, kBackWidth, kBarHeight});
        top->addSubview(quit);
        view->quitReaderButton_ = quit;
        // 260 points on a 375-point screen (375 - 45 - 60 - 10). awakeFromNib repeats this sum
        // with plain numbers as titleViewWidth, and the title is centred by that figure, so the
        // two must change together.
        auto title = ui::make(ui::Rect{kBackWidth, kBarTop, w - kBackWidth - kShareWidth - 10, kBarHeight});
        top->addSubview(title);
        view->titleView_ = title;
        auto name = ui::make<ui::Label>(ui::Rect{0, 0, title->width(), kBarHeight});
        name->setFont(platform::Font::systemFontOfSize(kTitleFontSize));
        name->setTextColor(Color::white());
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setTranslatesAutoresizingMaskIntoConstraints(false);
        title->addSubview(name);
        view->partNameLabel_ = name;
        auto arrow = ui::make<ui::ImageView>(ui::Rect{0, (kBarHeight - kArrowSize) / 2, kArrowSize, kArrowSize});
        arrow->setTranslatesAutoresizingMaskIntoConstraints(false);
        title->addSubview(arrow);
        view->arrowImageView_ = arrow;
        // Horizontally the arrow is otherwise held by its trailing edge alone, so its width is
        // pinned here.
        arrow->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("[self(width)]", {{"width", kArrowSize}},
                                                                                {{"self", arrow}}));
        setConstraintLeading(*name, 0);
        setConstraintTrail(*name, 0);
        setConstraintTrail(*arrow, 0);
        // Added after the name and the arrow so that it covers both, and a tap on either opens the
        // grid.
        auto showGrid = iconButton({0, 0, title->width(), kBarHeight});
        title->addSubview(showGrid);
        view->showGridView_ = showGrid;
        auto share = iconButton({w - kShareWidth, kBarTop, kShareWidth, kBarHeight});
        top->addSubview(share);
        view->shareButton_ = share;

        const double column = w - kIcon - 12;
        auto save = iconButton({column, kTopHeight + 20, kIcon, kIcon});
        auto circle = iconButton({column, kTopHeight + 76, kIcon, kIcon});
        auto preRead = iconButton({column, kTopHeight + 132, kIcon, kIcon});
        for (const auto& b : {save, circle, preRead}) view->addSubview(b);
        view->savePhotoButton_ = save;
        view->circleButton_ = circle;
        view->preReadButton_ = preRead;

        auto bottom = ui::make(ui::Rect{0, h - kBottomHeight, w, kBottomHeight});
        bottom->setBackgroundColor(kBarColor);
        view->addSubview(bottom);
        auto page = caption({12, kSliderTop, kSliderLead - 16, kSliderHeight});
        page->setFont(platform::Font::systemFontOfSize(13));
        bottom->addSubview(page);
        view->pageLabel_ = page;
        auto slider = ui::make<ui::Slider>(ui::Rect{kSliderLead, kSliderTop, w - kSliderLead - 70, kSliderHeight});
        slider->setTranslatesAutoresizingMaskIntoConstraints(false);
        slider->setMinimumTrackTintColor(Color::rgb(255, 127, 0));
        bottom->addSubview(slider);
        view->pageSlider_ = slider;
        setConstraintLeading(*slider, kSliderLead);
        setConstraintTrail(*slider, kSliderTrailBesideBulletComments);

        const double slot = w / 5;
        // Centres an icon in one of five equal slots: on a 375-point screen a slot is 75 wide, the
        // margin is 15.5, and slot 1's icon starts at 90.5.
        auto inSlot = [&](int i) { return ui::Rect{slot * i + (slot - kIcon) / 2, kRowTop, kIcon, kIcon}; };
        auto brightness = iconButton(inSlot(0));
        auto landscape = iconButton(inSlot(1));
        auto feedback = iconButton(inSlot(2));
        auto scroll = iconButton(inSlot(3));
        auto hand = iconButton({slot * 4, kRowTop, slot, kIcon});
        hand->setTitleColor(Color::white(), ui::ControlStates::Normal);
        hand->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
        for (const auto& b : {brightness, landscape, feedback, scroll, hand}) bottom->addSubview(b);
        auto scrollTip = caption({slot * 3, kRowTop + kIcon + 4, slot, 20});
        bottom->addSubview(scrollTip);
        view->brightnessButton_ = brightness;
        view->landscapeButton_ = landscape;
        view->feedbackButton_ = feedback;
        view->scrollDirectionButton_ = scroll;
        view->handModeButton_ = hand;
        view->scrollDirectionTipLabel_ = scrollTip;

        // Comes after the middle area and the button column so that the grid opens above them, and
        // before awakeFromNib, which sets the grid's cell size and data source.
        view->buildGridArea(ui::Rect{0, kTopHeight, w, h - kTopHeight - kBottomHeight}, 10, 50);

        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

std::shared_ptr<PortraintSetupView> PortraintSetupView::createWithXib() {
    registerNib();
    return ::createWithXib<PortraintSetupView>();
}

void PortraintSetupView::awakeFromNib() {
    const double w = platform::Screen::bounds().width;
    // This is 22 less than titleViewWidth at whatever screen width, so a long title keeps at least
    // 11 points on either side.
    maxTitleWidth = w - 45 - 60 - 12 - 20;
    titleViewWidth = w - 45 - 60 - 10;

    auto image = [](const std::shared_ptr<ui::Button>& button, const platform::Image& picture) {
        if (button) button->setImage(picture, ui::ControlStates::Normal);
    };
    if (auto arrow = arrowImageView()) arrow->setImage(platform::Image::named("bookread_downpartlist_img"));
    image(quitReaderButton(), platform::Image::named("read_back_nor"));
    image(shareButton(), platform::Image::named("read_share_nor"));
    image(feedbackButton(), platform::Image::named("read_opinion_nor"));
    image(preReadButton(), platform::Image::named("bookRead_portraint_prefetch"));
    image(brightnessButton(), platform::Image::named("read_brightness_nor"));
    image(landscapeButton(), platform::Image::named("read_landscape_mode_nor"));
    image(savePhotoButton(), platform::Image::named("bookRead_save_photo"));
    image(circleButton(), platform::Image::named("read_circle_btn"));

    // Gives two columns: 40 is the grid's 20-point margin on both sides, and 15 is the two 5-point
    // section insets plus the gap between cells. At 375 a cell is 160 wide, and 160 + 160 + 15
    // fills the grid's 335.
    itemWidth = (w - 40 - 15) * 0.5;
    itemHeight = 40;
    setGridItems({itemWidth, itemHeight}, ui::EdgeInsets{0, 5, 0, 5});

    layoutIfNeeded();
    auto& m = CurrentBookReadManager::shareCurrentBookReadManager();
    // Both pointers lead to the manager's own records rather than copies, so later refreshes see
    // the current state. They must be set before setModeTexts, which does nothing without
    // setupInfo.
    bookInfo = &m.bookInfo();
    setupInfo = &m.readerSetup();

    if (!setupInfo->isOpenDanmuSystem()) {
        if (auto slider = pageSlider()) setConstraintTrail(*slider, kSliderTrailWithoutBulletComments);
    }

    setUpShared();
    setModeTexts();

    if (auto showGrid = showGridView()) {
        // The button keeps this closure and the panel's view tree keeps the button, so a strong
        // pointer here would stop the panel from being freed.
        std::weak_ptr<ui::View> weak = shared_from_this();
        showGrid->addAction(
            [weak](ui::Control&) {
                if (auto panel = std::dynamic_pointer_cast<PortraintSetupView>(weak.lock())) panel->showGrid();
            },
            ui::ControlEvent::TouchUpInside);
    }
    layoutIfNeeded();
}

// These three stand in the column the grid opens over; its backing is translucent, so they would
// show through it.
void PortraintSetupView::gridButtonsHidden(bool hidden) {
    for (const auto& button : {savePhotoButton(), preReadButton(), circleButton()})
        if (button) button->setHidden(hidden);
}

void PortraintSetupView::setModeTexts() {
    if (!setupInfo) return;
    const bool pages = setupInfo->portraintShowType == 0;
    if (auto hand = handModeButton()) {
        // The title names what a press leads to, not the current state: in page mode a
        // right-handed reader is offered the left-hand title and the other way round, while the
        // strip shows the tips title.
        const char* title = !pages ? kTipsTitle : setupInfo->isRightHand() ? kLeftHandTitle : kRightHandTitle;
        hand->setTitle(title, ui::ControlStates::Normal);
    }
    // Caption and picture likewise show the mode to switch to, so page mode displays the scroll
    // text.
    if (auto label = scrollDirectionTipLabel()) label->setText(pages ? kScrollText : kPagesText);
    if (auto scroll = scrollDirectionButton())
        scroll->setImage(platform::Image::named(pages ? "bookRead_vertical_scroll" : "bookRead_horizontal_scroll"),
                         ui::ControlStates::Normal);
}

void PortraintSetupView::refreshCurrentBookPartInfo() {
    const std::string name =
        bookInfo && bookInfo->currentBookPart ? bookInfo->currentBookPart->partName.value_or("") : std::string();
    // Measured at the size the label's font was given; with another size the margins below would
    // not fit the drawn text.
    const double measured =
        platform::TextMeasurer::shared().measure(name, platform::Font::systemFontOfSize(kTitleFontSize), {0, 0}, {}).width;
    // Equal margins centre the name: in a 260-point title view a 100-point name gives d = 80. A
    // name wider than maxTitleWidth is held to that width, and an empty one gives margins that
    // meet in the middle.
    const double width = std::min(measured, maxTitleWidth);
    const double d = (titleViewWidth - width) / 2;
    if (auto label = partNameLabel()) {
        setConstraintLeading(*label, d);
        setConstraintTrail(*label, d);
        label->setText(name);
    }
    // The arrow is 10 wide, so a trailing space of d - 12 starts it 2 points after the name's end.
    if (auto arrow = arrowImageView()) setConstraintTrail(*arrow, d - 12);
    if (auto title = titleView()) {
        // Lays the title out at once, so that the new margins and the new text appear together.
        title->setNeedsLayout();
        title->layoutIfNeeded();
    }
    refreshPageAndGrid();
    setModeTexts();
}

/*
 * Builds the reader's control panel for the turned screen in code, in place of a loaded interface
 * file. createWithXib makes sure the builder is registered and then asks for a view; the builder
 * lays out the parts, stores them in the panel's fields and calls awakeFromNib itself. That step
 * adds pictures, the book's state and the grid action, so it depends on the fields being set.
 * Afterwards refreshCurrentBookPartInfo brings title, page and grid up to date from the shared
 * reading state.
 */
#include "reader/panels/LandscapeSetupView.h"

#include "core/util/UIViewCO.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "reader/state/CurrentBookReadManager.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

constexpr double kLandscapeTopHeight = 54, kLandscapeBarTop = 5, kLandscapeBarHeight = 44;
constexpr double kLandscapeBottomHeight = 120;
constexpr double kLandscapeIcon = 44;
constexpr double kLandscapeTitleWidth = 300, kLandscapeArrowSize = 10;
const Color kLandscapeBarColor{0, 0, 0, 0.8};

}  // namespace

void LandscapeSetupView::registerNib() {
    // Makes repeated calls harmless, so createWithXib can register every time.
    if (ui::Nib::exists("LandscapeSetupView")) return;
    // The layout, in the turned panel's own axes (long side across): a dark bar at the top (back,
    // the title with its arrow over the show-grid button, share), save picture and circle at the
    // right, a dark bar at the bottom (page label and slider, then brightness, pre-read, portrait,
    // feedback and tips), the open middle, and the grid over the middle.
    ui::Nib::registerNib("LandscapeSetupView", [] {
        const auto screen = platform::Screen::bounds();
        // The screen's sides are swapped on purpose: a screen of 375 by 667 gives w = 667 and h =
        // 375. This holds only while the bounds are reported upright.
        const double w = screen.height, h = screen.width;
        auto view = std::make_shared<LandscapeSetupView>();
        view->setFrame({0, 0, w, h});

        // Takes what the two bars leave: with h = 375 that is 375 - 54 - 120 = 201 points. It is
        // added first so that the save and circle buttons, which lie within its area, stay above
        // it.
        auto middle = ui::make(ui::Rect{0, kLandscapeTopHeight, w, h - kLandscapeTopHeight - kLandscapeBottomHeight});
        view->addSubview(middle);
        view->middleView_ = middle;

        auto top = ui::make(ui::Rect{0, 0, w, kLandscapeTopHeight});
        top->setBackgroundColor(kLandscapeBarColor);
        view->addSubview(top);
        auto quit = ui::make<ui::Button>(ui::Rect{0, kLandscapeBarTop, 45, kLandscapeBarHeight});
        top->addSubview(quit);
        view->quitReaderButton_ = quit;
        auto name = ui::make<ui::Label>(
            ui::Rect{(w - kLandscapeTitleWidth) / 2, kLandscapeBarTop, kLandscapeTitleWidth, kLandscapeBarHeight});
        name->setFont(platform::Font::systemFontOfSize(17));
        name->setTextColor(Color::white());
        name->setTextAlignment(ui::TextAlignment::Center);
        top->addSubview(name);
        view->partNameLabel_ = name;
        // Sits 2 points right of the title and centred in the bar: with w = 667 its left edge is
        // 485.5 and its top 5 + (44 - 10) / 2 = 22.
        auto arrow = ui::make<ui::ImageView>(
            ui::Rect{(w + kLandscapeTitleWidth) / 2 + 2,
                     kLandscapeBarTop + (kLandscapeBarHeight - kLandscapeArrowSize) / 2, kLandscapeArrowSize,
                     kLandscapeArrowSize});
        top->addSubview(arrow);
        view->arrowImageView_ = arrow;
        // Added after the title and the arrow so that it lies over both and receives their
        // touches. The extra 14 points cover the gap of 2, the arrow of 10 and 2 more.
        auto showGrid = ui::make<ui::Button>(
            ui::Rect{(w - kLandscapeTitleWidth) / 2, kLandscapeBarTop, kLandscapeTitleWidth + 14, kLandscapeBarHeight});
        top->addSubview(showGrid);
        view->showGridViewButton_ = showGrid;
        auto share = ui::make<ui::Button>(ui::Rect{w - 60, kLandscapeBarTop, 60, kLandscapeBarHeight});
        top->addSubview(share);
        view->shareButton_ = share;

        auto save = ui::make<ui::Button>(
            ui::Rect{w - kLandscapeIcon - 12, kLandscapeTopHeight + 10, kLandscapeIcon, kLandscapeIcon});
        // Starts 8 points below the save button, which ends at 10 + 44 = 54 under the top bar.
        auto circle = ui::make<ui::Button>(
            ui::Rect{w - kLandscapeIcon - 12, kLandscapeTopHeight + 62, kLandscapeIcon, kLandscapeIcon});
        view->addSubview(save);
        view->addSubview(circle);
        view->savePhotoButton_ = save;
        view->circleButton_ = circle;

        auto bottom = ui::make(ui::Rect{0, h - kLandscapeBottomHeight, w, kLandscapeBottomHeight});
        bottom->setBackgroundColor(kLandscapeBarColor);
        view->addSubview(bottom);
        auto page = ui::make<ui::Label>(ui::Rect{12, 12, 64, 30});
        page->setFont(platform::Font::systemFontOfSize(13));
        page->setTextColor(Color::white());
        page->setTextAlignment(ui::TextAlignment::Center);
        bottom->addSubview(page);
        view->pageLabel_ = page;
        // The width leaves 80 points at the left for the page label and 12 at the right.
        auto slider = ui::make<ui::Slider>(ui::Rect{80, 12, w - 92, 30});
        slider->setMinimumTrackTintColor(Color::rgb(255, 127, 0));
        bottom->addSubview(slider);
        view->pageSlider_ = slider;
        // Each button is centred in a fifth of the width: with w = 667 a slot is 133.4 and the
        // button starts 44.7 into it.
        const double slot = w / 5;
        std::vector<std::shared_ptr<ui::Button>> row;
        for (int i = 0; i < 5; ++i) {
            auto button = ui::make<ui::Button>(
                ui::Rect{slot * i + (slot - kLandscapeIcon) / 2, 56, kLandscapeIcon, kLandscapeIcon});
            bottom->addSubview(button);
            row.push_back(button);
        }
        // The index is the place from left to right, so swapping two of these lines swaps the
        // buttons on screen.
        view->brightnessButton_ = row[0];
        view->preReadButton_ = row[1];
        view->portraintButton_ = row[2];
        view->feedbackButton_ = row[3];
        view->tipButton_ = row[4];
        row[4]->setTitle("?", ui::ControlStates::Normal);
        row[4]->setTitleColor(Color::white(), ui::ControlStates::Normal);
        row[4]->layer().setBorderWidth(1.5);
        row[4]->layer().setBorderColor(Color::white());
        // Half the button's side, which turns its square border into a circle.
        row[4]->layer().setCornerRadius(kLandscapeIcon / 2);

        view->buildGridArea(ui::Rect{0, kLandscapeTopHeight, w, h - kLandscapeTopHeight - kLandscapeBottomHeight}, 8,
                            32);

        // Must come after all the fields are set: it reaches the parts through them, and a button
        // not yet stored would get no picture.
        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

std::shared_ptr<LandscapeSetupView> LandscapeSetupView::createWithXib() {
    registerNib();
    // The leading :: is needed, as the member of the same name would otherwise hide the free
    // template.
    return ::createWithXib<LandscapeSetupView>();
}

void LandscapeSetupView::awakeFromNib() {
    auto image = [](const std::shared_ptr<ui::Button>& button, const platform::Image& picture) {
        if (button) button->setImage(picture, ui::ControlStates::Normal);
    };
    if (auto arrow = arrowImageView()) arrow->setImage(platform::Image::named("bookread_downpartlist_img"));
    image(quitReaderButton(), platform::Image::named("read_back_nor"));
    image(shareButton(), platform::Image::named("read_share_nor"));
    image(feedbackButton(), platform::Image::named("read_opinion_nor"));
    image(preReadButton(), platform::Image::named("book_prefetch_nor"));
    image(brightnessButton(), platform::Image::named("read_brightness_nor"));
    image(portraintButton(), platform::Image::named("read_landscape_mode_nor"));
    image(savePhotoButton(), platform::Image::named("bookRead_save_photo"));
    image(circleButton(), platform::Image::named("read_circle_btn"));

    layoutIfNeeded();
    // Points at the shared manager's own object, not a copy, so later refreshes see the chapter
    // that is current then. The panel does not own it.
    bookInfo = &CurrentBookReadManager::shareCurrentBookReadManager().bookInfo();

    setUpShared();
    // Keeps the first recognizer of each view, so this has to run once the recognizers are
    // attached. A view without one leaves its field untouched.
    if (auto middle = middleView(); middle && !middle->gestureRecognizers().empty())
        middleViewTap = middle->gestureRecognizers().front();
    if (auto around = gridBackView(); around && !around->gestureRecognizers().empty())
        gridBackViewTap = around->gestureRecognizers().front();

    setGridItems({kCellWidth, kCellHeight}, ui::EdgeInsets{});
    if (auto showGrid = showGridViewButton()) {
        // The panel holds the button, so the action refers back weakly to avoid a cycle.
        // shared_from_this works here because the builder already holds the panel in a shared_ptr.
        std::weak_ptr<ui::View> weak = shared_from_this();
        showGrid->addAction(
            [weak](ui::Control&) {
                if (auto panel = std::dynamic_pointer_cast<LandscapeSetupView>(weak.lock())) panel->showGrid();
            },
            ui::ControlEvent::TouchUpInside);
    }
}

void LandscapeSetupView::gridButtonsHidden(bool hidden) {
    // Only the save button follows the grid; the circle button is left as it is.
    if (auto save = savePhotoButton()) save->setHidden(hidden);
}

void LandscapeSetupView::refreshCurrentBookPartInfo() {
    // A missing book, chapter or name clears the title, so the name of an earlier chapter does not
    // stay behind. The page and grid refresh below runs even when there is no label.
    if (auto label = partNameLabel())
        label->setText(bookInfo && bookInfo->currentBookPart ? bookInfo->currentBookPart->partName.value_or("")
                                                             : std::string());
    refreshPageAndGrid();
}

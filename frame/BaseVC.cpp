/*
 * Gives a screen its common look: background, navigation bar, back button and a title that scrolls
 * when it is too long. viewDidLoad sets up the bar and both button sides, and viewWillAppear
 * restores the bar colour on each appearance. For titles, setNavigationMarqueeLabel measures the
 * text and chooses between the plain title and a moving label; the label it keeps in marQueeLabel
 * is also what navTitle reads first.
 */
#include "frame/BaseVC.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MarqueeLabel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

// Widest title, measured in titleFont, that is still shown as plain text. The tests run from iPad
// down to the smaller phones, and a screen none of them recognizes gets the tightest limit.
double BaseVC::plainTitleLimit() {
    if (M2DeviceHelper::isIpadSeries()) return 630;
    if (M2DeviceHelper::isIphone6PlusScreen()) return 280;
    if (M2DeviceHelper::isIphone6Screen()) return 250;
    return 186;
}

// Measuring and drawing have to use the same font, or the limits above no longer fit. The launch
// code sets the same face and size for plain bar titles, so a change belongs in both places.
platform::Font BaseVC::titleFont() { return platform::Font::fontWithName("Heiti SC", 21); }

BaseVC::BaseVC() { setAutomaticallyAdjustsScrollViewInsets(false); }

void BaseVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    view()->setOpaque(true);
    if (auto nav = navigationController()) nav->navigationBar().setTranslucent(true);
    setLeftNavigationBarItem();
    setRightNavigationBarItem();
}

void BaseVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Whatever the previous screen set, the bar shows its default look.
    if (auto nav = navigationController()) nav->navigationBar().setBarTintColor(platform::Color::clear());
}

void BaseVC::viewDidAppear(bool animated) { ui::ViewController::viewDidAppear(animated); }

void BaseVC::viewWillDisappear(bool animated) { ui::ViewController::viewWillDisappear(animated); }

void BaseVC::setLeftNavigationBarItem() {
    auto back = ui::make<ui::Button>(ui::Rect{0, 0, 34, 44}, ui::Button::Type::Custom);
    // Template mode makes the picture take the white tint set below instead of its own colours.
    auto image = platform::Image::named("nav_back").withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    back->setImage(image, ui::ControlStates::Normal);
    back->setImage(image, ui::ControlStates::Highlighted);
    back->setTintColor(platform::Color::white());
    // The button ends up in this screen's own navigation item, so a strong pointer in its handler
    // would keep the screen alive after it is popped.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    handleControlEvent(*back, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto self = std::dynamic_pointer_cast<BaseVC>(weak.lock())) self->leftNavigationBarItemPressed(&sender);
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void BaseVC::setRightNavigationBarItem() {}

void BaseVC::leftNavigationBarItemPressed(ui::Control* sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BaseVC::setNavigationTitle(const std::string& title) { navigationItem().setTitle(title); }

void BaseVC::setNavigationMarqueeLabel(const std::string& title) {
    setNavigationMarqueeLabel(title, platform::Rect{0, 5, platform::Screen::bounds().width, 30});
}

void BaseVC::setNavigationMarqueeLabel(const std::string& title, const platform::Rect& withFrame) {
    (void)withFrame;
    // The former label is taken out first; otherwise a second long title would be drawn over the
    // first.
    if (marQueeLabel) {
        marQueeLabel->removeFromSuperview();
        marQueeLabel.reset();
    }
    // The box of 999 is wide enough to measure ordinary titles on one line, giving their full
    // width.
    double width = platform::TextMeasurer::shared().measure(title, titleFont(), platform::Size{999, 30}, {}).width;
    double screenWidth = platform::Screen::bounds().width;
    auto label = ui::make<ui::MarqueeLabel>(ui::Rect{0, 0, screenWidth - 125, 44}, 3.0, 1.0);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(platform::Color::black());
    label->setFont(titleFont());
    label->setText(title);
    // Kept for short titles too, though it is then not added to any view, so navTitle finds the
    // text in both cases.
    marQueeLabel = label;

    // A title 200 wide scrolls where the limit is 186, but stays plain on an iPhone 6 screen with
    // its 250.
    if (width <= plainTitleLimit()) {
        navigationItem().setTitle(title);
        return;
    }
    auto titleView = navigationItem().titleView();
    // An existing title view is reused as the holder; a new one is made only when there is none.
    if (!titleView) {
        auto holder = ui::make<ui::Label>(ui::Rect{0, 0, screenWidth, 44});
        holder->setClipsToBounds(false);
        navigationItem().setTitleView(holder);
        titleView = holder;
    }
    titleView->addSubview(label);
}

std::string BaseVC::navTitle() const {
    if (marQueeLabel) return marQueeLabel->text();
    // The cast is there because navigationItem() is not const; only the title is read.
    return const_cast<BaseVC*>(this)->navigationItem().title();
}

// Lets a tap beside the input fields close the keyboard. Call it once the screen is owned by a
// shared_ptr, since shared_from_this needs an owner.
void BaseVC::endEditingOnTapOutsideInputs() {
    std::weak_ptr<BaseVC> weak = std::static_pointer_cast<BaseVC>(shared_from_this());
    auto tap = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer& g) {
        auto s = weak.lock();
        if (!s) return;
        const auto hit = s->view()->hitTest(g.locationInView(s->view().get()), nullptr);
        // A tap on a text input keeps the keyboard, so moving from field to field does not close
        // it.
        if (hit && hit->isTextInput()) return;
        s->view()->endEditing(true);
    });
    // The recognizer only listens in: buttons and lists under the finger still receive the touch.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

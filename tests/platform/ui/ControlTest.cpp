/*
 * Sends simulated touches to buttons, switches, sliders, text fields and other controls and checks
 * the events, values and frames that result. Most event checks follow one path: the control goes
 * into the window, record hooks an action to it, the window is tapped or dragged, and the
 * collected events are compared in order. The events vector is shared by the controls a test
 * records, so a test that moves on to another control or step clears it or counts one kind of
 * event. Picture and label placement is checked by calculation alone, with no touches.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Rect;
namespace E = ui::ControlEvent;
namespace S = ui::ControlStates;

namespace {

class ControlTest : public uitest::UITest {
protected:
    // Records every event the control sends, as one entry per send.
    void record(ui::Control& c) {
        // One action is added per event, with e captured by value, so a send that covers a single
        // event adds exactly that event. The actions also hold this, so they must not run once the
        // fixture is gone.
        for (ui::ControlEvents e : {E::TouchDown, E::TouchDownRepeat, E::TouchDragInside, E::TouchDragOutside,
                                    E::TouchDragEnter, E::TouchDragExit, E::TouchUpInside, E::TouchUpOutside,
                                    E::TouchCancel, E::ValueChanged, E::EditingDidBegin, E::EditingChanged,
                                    E::EditingDidEnd, E::EditingDidEndOnExit})
            c.addAction([this, e](ui::Control&) { events.push_back(e); }, e);
    }
    std::vector<ui::ControlEvents> events;
};

TEST_F(ControlTest, ATapSendsTouchDownThenTouchUpInside) {
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    window->addSubview(button);
    record(*button);
    window->tap({50, 30});
    EXPECT_EQ(events, (std::vector<ui::ControlEvents>{E::TouchDown, E::TouchUpInside}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, DraggingFarAwayEndsWithTouchUpOutside) {
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    window->addSubview(button);
    record(*button);
    // The returned number stands for this finger, and the later moves and the release must pass it
    // on.
    int f = window->touchDown({50, 30});
    EXPECT_TRUE(button->isHighlighted());
    window->touchMove(f, {60, 40});
    window->touchMove(f, {60, 300});  // more than 70 points below
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp(f);
    // The second move sends two events, first that the finger is outside and then that it has
    // left. The button ends at y = 54, so 300 is 246 points below it, and the release there counts
    // as outside.
    EXPECT_EQ(events, (std::vector<ui::ControlEvents>{E::TouchDown, E::TouchDragInside, E::TouchDragOutside, E::TouchDragExit,
                                                      E::TouchUpOutside}));
}

TEST_F(ControlTest, ADisabledControlSendsNothing) {
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    window->addSubview(button);
    record(*button);
    // The actions are already hooked up at this point, so the empty list comes from the disabled
    // state and not from a lack of listeners.
    button->setEnabled(false);
    window->tap({50, 30});
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlTest, AGestureThatTakesTheTouchesOverCancelsTheControl) {
    auto container = ui::make(Rect{0, 0, 320, 568});
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    container->addSubview(button);
    window->addSubview(container);
    int pans = 0;
    container->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer&) { ++pans; }));
    record(*button);
    window->drag({50, 30}, {50, 130});
    EXPECT_GT(pans, 0);
    // Stops the test if fewer than two events came. Below that, front and back would be the same
    // entry, or would read an empty vector.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), E::TouchDown);
    // The pan belongs to the container, not to the button. Once it takes the touch, the button
    // hears a cancel as its last event and no release. What is sent between the first and last
    // event is left open.
    EXPECT_EQ(events.back(), E::TouchCancel);
}

TEST_F(ControlTest, ActionsOfAGoneTargetDoNotRun) {
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    window->addSubview(button);
    int calls = 0;
    // Any object owned by a shared_ptr can be the target. The int's value plays no part, just its
    // lifetime does.
    auto screen = std::make_shared<int>(0);
    button->addTarget(screen, "pressed:", [&](ui::Control&) { ++calls; }, E::TouchUpInside);
    button->addTarget(screen, "pressed:", [&](ui::Control&) { ++calls; }, E::TouchUpInside);  // registered once
    window->tap({50, 30});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(button->actionsForTarget(screen.get(), E::TouchUpInside), std::vector<std::string>{"pressed:"});
    // Drops the last owner outside the button. As the next tap leaves calls at 1, the button does
    // not keep its target alive.
    screen.reset();
    window->tap({50, 30});
    EXPECT_EQ(calls, 1);
}

TEST_F(ControlTest, AButtonShowsTheValuesOfItsStateAndFallsBackToNormal) {
    auto button = ui::make<ui::Button>(Rect{0, 0, 80, 49});
    auto normalImage = ui::Image::filled(ui::Color::white(), {30, 28}).withName("tab1_nor");
    auto selectedImage = ui::Image::filled(ui::Color::black(), {30, 28}).withName("tab1_sel");
    button->setTitle("书架", S::Normal);
    button->setTitleColor(ui::Color::rgb(51, 51, 51), S::Normal);
    button->setTitleColor(ui::Color::rgb(161, 199, 24), S::Selected);
    button->setImage(normalImage, S::Normal);
    button->setImage(selectedImage, S::Selected);
    // The combined state needs its own entry. A value given for Selected is not used while the
    // button is also highlighted.
    button->setImage(selectedImage, S::Selected | S::Highlighted);

    EXPECT_EQ(button->currentTitle(), "书架");
    EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb(51, 51, 51));
    EXPECT_EQ(button->currentImage().name(), "tab1_nor");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb(161, 199, 24));
    EXPECT_EQ(button->currentImage().name(), "tab1_sel");
    // The label takes on the new colour without a layout pass being asked for here.
    EXPECT_EQ(button->titleLabel()->textColor(), ui::Color::rgb(161, 199, 24));
    button->setHighlighted(true);  // selected and highlighted: only the image was given for it
    EXPECT_EQ(button->currentImage().name(), "tab1_sel");
    // The lookup goes from the exact state straight to Normal. The green given for Selected is
    // passed over, because nothing was set for selected and highlighted together.
    EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb(51, 51, 51));
    EXPECT_EQ(button->currentTitle(), "书架");
    button->setEnabled(false);
    // The state is a set of flags, so disabling adds one and leaves the other two in place.
    EXPECT_EQ(button->state(), S::Selected | S::Highlighted | S::Disabled);
}

// A button that places its picture and title itself, as tab buttons do.
class PlacedButton : public ui::Button {
public:
    using Button::Button;
    // Centres a picture 30 points wide. For a width of 80, x is (80 - 30) / 2 = 25.
    Rect imageRectForContentRect(const Rect& c) const override { return {(c.width() - 30) / 2, 5, 30, 28}; }
    // Takes the full width and half the height, so a button 49 high gives the title 24.5 points,
    // from y = 28 to 52.5.
    Rect titleRectForContentRect(const Rect& c) const override { return {0, 28, c.width(), c.height() / 2}; }
};

TEST_F(ControlTest, OverriddenRectanglesPlaceTheTitleAndImage) {
    auto button = ui::make<PlacedButton>(Rect{0, 0, 80, 49});
    button->setTitle("书城", S::Normal);
    button->setImage(ui::Image::filled(ui::Color::white(), {30, 28}), S::Normal);
    // The frames are assigned in the layout pass, so it has to run before they are read.
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(25, 5, 30, 28));
    EXPECT_EQ(button->titleLabel()->frame(), Rect(0, 28, 80, 24.5));
    EXPECT_EQ(button->titleLabel()->text(), "书城");
}

TEST_F(ControlTest, SwitchSegmentsAndPageDotsChangeValueOnTap) {
    // The frame has no size, yet the tap at (20, 20) reaches the switch, so the control sets a
    // size of its own.
    auto sw = ui::make<ui::Switch>(Rect{10, 10, 0, 0});
    auto seg = ui::make<ui::SegmentedControl>(std::vector<std::string>{"A", "B", "C"});
    seg->setFrame({10, 100, 300, 30});
    seg->setSelectedSegmentIndex(0);
    auto dots = ui::make<ui::PageControl>(Rect{10, 200, 100, 37});
    dots->setNumberOfPages(3);
    // The three pointers have different types, and a vector of the base type lets one loop add
    // them.
    for (auto v : std::vector<std::shared_ptr<ui::View>>{sw, seg, dots}) window->addSubview(v);
    record(*sw);
    window->tap({20, 20});
    EXPECT_TRUE(sw->isOn());
    // The value changes before the release is reported, so a listener for TouchUpInside already
    // sees the new value.
    EXPECT_EQ(events, (std::vector<ui::ControlEvents>{E::TouchDown, E::ValueChanged, E::TouchUpInside}));
    sw->setOn(false);  // by program: no event
    events.clear();
    record(*seg);
    // Three segments share 300 points, 100 each. The point is 240 points into the control and so
    // falls in segment 2.
    window->tap({250, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), E::ValueChanged), 1);
    window->tap({250, 110});  // the same segment again: no change
    EXPECT_EQ(std::count(events.begin(), events.end(), E::ValueChanged), 1);
    // The control spans x = 10 to 110 with its middle at 60. A tap to the right of that goes one
    // page on, a tap to the left one page back.
    window->tap({100, 215});
    EXPECT_EQ(dots->currentPage(), 1);
    window->tap({100, 215});
    // Already on the last of three pages, so this tap changes nothing and the page stays at 2.
    window->tap({100, 215});
    EXPECT_EQ(dots->currentPage(), 2);
    window->tap({20, 215});
    EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(ControlTest, SliderFollowsTheThumbAndClampsProgrammaticValues) {
    auto slider = ui::make<ui::Slider>(Rect{10, 10, 231, 31});
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    window->addSubview(slider);
    record(*slider);
    slider->setValue(250);
    // Values above the maximum are cut to it, so 250 becomes 100.
    EXPECT_EQ(slider->value(), 100);
    slider->setValue(0);
    // Thumb centre at x = 10 + 15.5; drag it half the track (200 points) to the right.
    window->drag({25.5, 25}, {125.5, 25}, 0.2, 4);
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    // One event for each of the four steps of the drag. The two setValue calls above came after
    // record and sent none, or the count would be higher.
    EXPECT_EQ(std::count(events.begin(), events.end(), E::ValueChanged), 4);
    events.clear();
    // The thumb is now centred at x = 125.5 and reaches 15.5 points to each side, so 200 lies
    // clear of it.
    window->tap({200, 25});  // a tap beside the thumb does not move it
    EXPECT_NEAR(slider->value(), 50, 1e-9);
    EXPECT_EQ(std::count(events.begin(), events.end(), E::ValueChanged), 0);
}

class RefusingDelegate : public ui::TextFieldDelegate {
public:
    bool textFieldShouldChangeCharacters(ui::TextField&, std::size_t, std::size_t, const std::string& r) override {
        // Turns down a replacement that is exactly "x" and lets everything else through, so a test
        // can mix refused and accepted typing.
        return r != "x";
    }
    bool textFieldShouldReturn(ui::TextField&) override {
        ++returns;
        return true;
    }
    int returns = 0;
};

TEST_F(ControlTest, TextFieldTypingGoesThroughTheDelegateAndTheKeyboardRisesAndFalls) {
    std::vector<std::string> notes;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The observers write to notes by reference. The tokens are declared after it and are
    // therefore destroyed before it.
    auto t1 = centre.addObserver("UIKeyboardWillShowNotification", [&](const platform::Notification& n) {
        notes.push_back("show " + std::to_string((*n.userInfo)["UIKeyboardFrameEndUserInfoKey"]["height"].get<int>()));
    });
    auto t2 = centre.addObserver("UIKeyboardWillHideNotification", [&](const platform::Notification&) { notes.push_back("hide"); });

    auto field = ui::make<ui::TextField>(Rect{10, 10, 200, 30});
    auto other = ui::make<ui::TextField>(Rect{10, 60, 200, 30});
    field->setPlaceholder("漫画名");
    auto delegate = std::make_shared<RefusingDelegate>();
    field->setDelegate(delegate);
    window->addSubview(field);
    window->addSubview(other);
    record(*field);
    EXPECT_TRUE(field->showsPlaceholder());
    window->tap({50, 20});
    EXPECT_TRUE(field->isFirstResponder());
    field->insertText("海贼");
    // The delegate refuses this one: the text stays as it was and no EditingChanged is sent.
    field->insertText("x");
    field->insertText("王");
    EXPECT_EQ(field->text(), "海贼王");
    EXPECT_FALSE(field->showsPlaceholder());
    // Takes off one whole character, although it is several bytes long in UTF-8.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "海贼");
    window->tap({50, 70});  // focus moves: the keyboard stays up
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_EQ(notes, (std::vector<std::string>{"show 216"}));
    window->endEditing(true);
    EXPECT_EQ(notes, (std::vector<std::string>{"show 216", "hide"}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    // Editing begins between the touch down and the release. The three changes are the two
    // accepted inserts and the delete, as an insert of two characters counts once. EditingDidEnd
    // comes from the focus moving to the other field, which is not recorded itself.
    EXPECT_EQ(events, (std::vector<ui::ControlEvents>{E::TouchDown, E::EditingDidBegin, E::TouchUpInside, E::EditingChanged,
                                                      E::EditingChanged, E::EditingChanged, E::EditingDidEnd}));
    // The return key puts the keyboard away only when something listens for it.
    other->setDelegate(delegate);
    other->becomeFirstResponder();
    other->pressReturn();
    // The delegate has agreed to the return, but that alone does not end editing.
    EXPECT_TRUE(other->isFirstResponder());
    other->addAction([](ui::Control&) {}, E::EditingDidEndOnExit);
    other->pressReturn();
    EXPECT_FALSE(other->isFirstResponder());
    EXPECT_EQ(delegate->returns, 2);
}

TEST_F(ControlTest, ImageViewPlacesItsPictureByContentMode) {
    auto iv = ui::make<ui::ImageView>(Rect{0, 0, 100, 50});
    iv->setImage(ui::Image::filled(ui::Color::black(), {20, 20}));
    // The starting mode stretches the picture over the full bounds and ignores its shape.
    EXPECT_EQ(iv->imageRect(), Rect(0, 0, 100, 50));
    iv->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Fitting uses the smaller of 100 / 20 and 50 / 20. A scale of 2.5 gives 50 by 50, centred
    // with 25 points on either side.
    EXPECT_EQ(iv->imageRect(), Rect(25, 0, 50, 50));
    iv->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Filling uses the larger scale, 5. The picture becomes 100 by 100 and sticks out 25 points
    // above and below the view.
    EXPECT_EQ(iv->imageRect(), Rect(0, -25, 100, 100));
    iv->setContentMode(ui::ContentMode::TopLeft);
    EXPECT_EQ(iv->imageRect(), Rect(0, 0, 20, 20));
}

TEST_F(ControlTest, LabelSizesToItsTextWithLineSpacing) {
    auto label = ui::make<ui::Label>(Rect{0, 0, 100, 20});
    label->setFont(ui::Font::systemFontOfSize(10));
    label->setText("一二三四五六七八九十一二三四五");  // 15 wide characters of 10 points
    EXPECT_EQ(label->sizeThatFits({100, 0}), (ui::Size{150, 12}));  // one line: not wrapped
    label->setNumberOfLines(0);
    // Zero lifts the limit on lines. Ten characters fit in 100 points, so 15 need two lines of 12
    // points each.
    EXPECT_EQ(label->sizeThatFits({100, 0}), (ui::Size{100, 24}));
    ui::TextAttributes attrs;
    ui::ParagraphStyle style;
    style.lineSpacing = 5;
    attrs.paragraphStyle = style;
    ui::AttributedString text(label->text(), attrs);
    label->setAttributedText(text);
    EXPECT_EQ(label->lineSpacing(), 5);
    // The spacing goes between lines and not after the last one: 12 + 5 + 12 = 29.
    EXPECT_EQ(label->sizeThatFits({100, 0}), (ui::Size{100, 29}));
    label->setText("plain");  // plain text drops the attributes
    EXPECT_FALSE(label->hasAttributedText());
}

}  // namespace

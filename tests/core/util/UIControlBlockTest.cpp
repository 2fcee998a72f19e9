/*
 * Checks callbacks attached to a control's events. handleControlEvent makes the control its own
 * target, with an action named after the event by controlEventName, so the name decides whether a
 * callback can be found again when the event is sent. The tests mostly drive a button through
 * touches on the window, and look at its registered actions where the calls alone would not show
 * the cause.
 */
#include <gtest/gtest.h>

#include "core/util/UIControlBlock.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
namespace E = ui::ControlEvent;

namespace {

class UIControlBlockTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The button spans x 10 to 110 and y 10 to 54, so a tap at (50, 30) hits it and a touch at
        // (50, 400) is outside.
        button = ui::make<ui::Button>(ui::Rect{10, 10, 100, 44});
        window->addSubview(button);
    }
    std::shared_ptr<ui::Button> button;
};

TEST_F(UIControlBlockTest, EventNamesFollowThePlatformsTable) {
    // A mask has a name only if that exact value is listed: 983040 is the sum of the four editing
    // events and has one, while 64 | 128 = 192 and 3 fall back to "description".
    const std::pair<ui::ControlEvents, const char*> table[] = {
        {1, "UIControlEventTouchDown"},
        {2, "UIControlEventTouchDownRepeat"},
        {4, "UIControlEventTouchDragInside"},
        {8, "UIControlEventTouchDragOutside"},
        {16, "UIControlEventTouchDragEnter"},
        {32, "UIControlEventTouchDragExit"},
        {64, "UIControlEventTouchUpInside"},
        {128, "UIControlEventTouchUpOutside"},
        {256, "UIControlEventTouchCancel"},
        {4095, "UIControlEventAllTouchEvents"},
        {4096, "UIControlEventValueChanged"},
        {65536, "UIControlEventEditingDidBegin"},
        {131072, "UIControlEventEditingChanged"},
        {262144, "UIControlEventEditingDidEnd"},
        {524288, "UIControlEventEditingDidEndOnExit"},
        {983040, "UIControlEventAllEditingEvents"},
        {251658240, "UIControlEventApplicationReserved"},
        {4026531840u, "UIControlEventSystemReserved"},
        {4294967295u, "UIControlEventAllEvents"},
        {64 | 128, "description"},
        {3, "description"},
    };
    for (auto& [value, name] : table) EXPECT_EQ(controlEventName(value), name) << value;
}

TEST_F(UIControlBlockTest, ATapRunsTheTouchUpInsideCallbackWithTheControl) {
    ui::Control* got = nullptr;
    handleControlEvent(*button, E::TouchUpInside, [&](ui::Control& c) { got = &c; });
    window->tap({50, 30});
    EXPECT_EQ(got, button.get());
}

TEST_F(UIControlBlockTest, ASecondCallbackForTheSameEventReplacesTheFirst) {
    int first = 0, second = 0;
    handleControlEvent(*button, E::TouchUpInside, [&](ui::Control&) { ++first; });
    handleControlEvent(*button, E::TouchUpInside, [&](ui::Control&) { ++second; });
    // One tap is enough to show both that the first callback is gone and that the second does not
    // run twice.
    window->tap({50, 30});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(UIControlBlockTest, CallbacksOfDifferentEventsLiveSideBySide) {
    std::vector<std::string> seen;
    handleControlEvent(*button, E::TouchDown, [&](ui::Control&) { seen.push_back("down"); });
    handleControlEvent(*button, E::TouchUpInside, [&](ui::Control&) { seen.push_back("up"); });
    // A tap sends the touch down before the touch up, which fixes the order in the list.
    window->tap({50, 30});
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

TEST_F(UIControlBlockTest, ACombinedEventRegistersNothingThatEverCalls) {
    int calls = 0;
    // The mask 192 has no name of its own, so the action is registered as "description" and no
    // callback runs for it. A tap, a release outside and a direct send are all tried; callers must
    // register each event separately.
    handleControlEvent(*button, E::TouchUpInside | E::TouchUpOutside, [&](ui::Control&) { ++calls; });
    window->tap({50, 30});
    int f = window->touchDown({50, 30});
    window->touchMove(f, {50, 400});
    window->touchUp(f);
    button->sendActionsForControlEvents(E::TouchUpInside | E::TouchUpOutside);
    EXPECT_EQ(calls, 0);
    // The action sits on both bits of the mask, so asking for one of them finds it.
    EXPECT_EQ(button->actionsForTarget(button.get(), E::TouchUpInside), std::vector<std::string>{"description"});
}

TEST_F(UIControlBlockTest, TheControlIsTheTargetOfTheActionNamedByTheEvent) {
    handleControlEvent(*button, E::ValueChanged, [](ui::Control&) {});
    EXPECT_EQ(button->actionsForTarget(button.get(), E::ValueChanged),
              std::vector<std::string>{"UIControlEventValueChanged"});
    handleControlEvent(*button, E::ValueChanged, [](ui::Control&) {});
    EXPECT_EQ(button->actionsForTarget(button.get(), E::ValueChanged).size(), 1u) << "registered once";
}

TEST_F(UIControlBlockTest, ACallbackHoldingItsScreenWeaklyDoesNothingOnceTheScreenIsGone) {
    int calls = 0;
    auto screen = std::make_shared<int>(1);
    std::weak_ptr<int> weak = screen;
    // A strong capture would keep the screen alive for as long as the button holds the callback.
    // The second tap still arrives, but the lock gives null and adds nothing.
    handleControlEvent(*button, E::TouchUpInside, [weak, &calls](ui::Control&) {
        if (auto s = weak.lock()) calls += *s;
    });
    window->tap({50, 30});
    screen.reset();
    window->tap({50, 30});
    EXPECT_EQ(calls, 1);
}

}  // namespace

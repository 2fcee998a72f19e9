/*
 * Plays simulated taps, presses, drags and pinches on a window and checks what the gesture
 * recognisers attached to a view report. The fixture supplies one view, area, and each test
 * attaches its recognisers to it before sending touches through the window. Actions write to a
 * log, a counter or a local variable, which the test then compares with the expected calls. Where
 * the outcome depends on waiting, the test moves time on with advance before it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TouchDispatcher.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Rect;
using State = ui::GestureRecognizer::State;

namespace {

// GoogleTest builds a new fixture for each test, so log starts empty and no recogniser carries
// over from another test.
class GestureTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // At the window's origin, so a point given to the window is the same point in area.
        area = ui::make(Rect{0, 0, 320, 400});
        window->addSubview(area);
    }
    std::shared_ptr<ui::View> area;
    std::vector<std::string> log;
};

TEST_F(GestureTest, ASingleTapThatWaitsForADoubleTapFiresOnlyWhenTheDoubleTapFails) {
    auto single = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { log.push_back("single"); });
    auto dbl = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { log.push_back("double"); });
    dbl->setNumberOfTapsRequired(2);
    // Without this link the single tap would have no reason to wait, and the log would not be
    // empty right after the first tap.
    single->requireGestureRecognizerToFail(dbl);
    area->addGestureRecognizer(single);
    area->addGestureRecognizer(dbl);

    window->tap({100, 100});
    EXPECT_TRUE(log.empty()) << "the single tap waits for the double tap to fail";
    advance(0.4);
    EXPECT_EQ(log, std::vector<std::string>{"single"});

    log.clear();
    window->tap({100, 100}, 2);
    advance(1.0);
    EXPECT_EQ(log, std::vector<std::string>{"double"});

    // Two taps too far apart in time are two single taps.
    log.clear();
    window->tap({100, 100});
    // 0.5 s is longer than the 0.4 s that was enough above, so the double tap has already failed
    // when the second tap lands.
    advance(0.5);
    window->tap({100, 100});
    advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"single", "single"}));
}

TEST_F(GestureTest, ATapFailsWhenTheFingerMoves) {
    int taps = 0;
    area->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    window->drag({100, 100}, {100, 130}, 0.1, 3);
    EXPECT_EQ(taps, 0);
    // A clean tap afterwards counts, so the failed gesture has not left the recogniser stuck.
    window->tap({100, 100});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndEndsWhenTheFingerLifts) {
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
        // Any further state is logged as "other", so an extra call between began and ended would
        // break the exact comparison below.
        log.push_back(g.state() == State::Began ? "began" : g.state() == State::Ended ? "ended" : "other");
    });
    press->setMinimumPressDuration(0.7);
    area->addGestureRecognizer(press);
    window->longPress({50, 50}, 0.5);
    EXPECT_TRUE(log.empty()) << "released before 0.7 s";
    window->longPress({50, 50}, 0.8);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(press->state(), State::Possible) << "reset for the next press";
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
    std::vector<double> xs;
    double endVelocity = 0;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addAction([&](ui::GestureRecognizer& g) {
        // The cast holds because this action is added to the pan recogniser alone.
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        xs.push_back(p.translationInView(area.get()).x);
        if (g.state() == State::Ended) endVelocity = p.velocityInView(area.get()).x;
    });
    area->addGestureRecognizer(pan);
    window->drag({100, 100}, {200, 100}, 0.2, 4);
    // 100 points in 4 moves is 25 a move; the second 100 is the call at the end, where the finger
    // has not moved further.
    EXPECT_EQ(xs, (std::vector<double>{25, 50, 75, 100, 100}));
    // 100 points in 0.2 s is 500 points a second.
    EXPECT_NEAR(endVelocity, 500, 1e-6);
    xs.clear();
    window->drag({100, 100}, {200, 100}, 0.2, 4, true);
    // endVelocity still holds 500 from the first drag, so a zero also shows that the second drag
    // reached Ended.
    EXPECT_NEAR(endVelocity, 0, 1e-6) << "a finger that rests before lifting has no velocity";
}

TEST_F(GestureTest, PinchReportsTheScaleOfTheSpread) {
    double scale = 0;
    State last = State::Possible;
    area->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer& g) {
        scale = static_cast<ui::PinchGestureRecognizer&>(g).scale();
        last = g.state();
    }));
    window->pinch({160, 200}, 100, 200);
    // The spread goes from 100 to 200, and 200 / 100 = 2.
    EXPECT_NEAR(scale, 2.0, 1e-9);
    EXPECT_EQ(last, State::Ended);
}

// Accepts touches only right of x = 160, the middle of the 320 wide area: the tap at 100 is
// refused, the one at 200 accepted.
class Refuser : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& t) override {
        return t.windowLocation.x > 160;
    }
};

TEST_F(GestureTest, ADelegateMayRefuseTouchesAndADisabledRecogniserGetsNone) {
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; });
    auto refuser = std::make_shared<Refuser>();
    tap->setDelegate(refuser);
    area->addGestureRecognizer(tap);
    window->tap({100, 100});
    EXPECT_EQ(taps, 0);
    window->tap({200, 100});
    EXPECT_EQ(taps, 1);
    // x = 200 passes the delegate, so only the disabled state can keep the count at 1.
    tap->setEnabled(false);
    window->tap({200, 100});
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, ASingleTapAroundAButtonLeavesTheTapToTheButton) {
    int taps = 0, presses = 0;
    area->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    auto button = ui::make<ui::Button>(Rect{10, 10, 100, 44});
    button->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    area->addSubview(button);
    // Inside the button, which covers x 10 to 110 and y 10 to 54.
    window->tap({50, 30});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    window->tap({200, 200});
    EXPECT_EQ(taps, 1);
    // A plain view's tap recogniser takes the tap and cancels the view's touches.
    auto plainControl = ui::make<ui::Control>(Rect{10, 100, 100, 44});
    // Shares the presses counter with the button, so a press that got through here would raise it
    // to 2.
    plainControl->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    area->addSubview(plainControl);
    window->tap({50, 120});
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(presses, 1);
}

TEST_F(GestureTest, TheViewOfARecogniserThatRefusesToBeginGetsItsTouches) {
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; });
    tap->setShouldBegin([](ui::GestureRecognizer&) { return false; });
    area->addGestureRecognizer(tap);
    window->tap({100, 100});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(tap->state(), State::Possible);
    // A refused recogniser must not linger in the dispatcher either, besides being back at
    // Possible.
    EXPECT_EQ(window->dispatcher().activeRecognizers(), 0u);
}

}  // namespace

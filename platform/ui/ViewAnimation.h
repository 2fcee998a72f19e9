#pragma once
#include <cstddef>
#include <functional>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class View;

// View animations driven by the main loop's clock. The animation block runs at once and the views
// take their final values, which is what code reads from then on; the completion runs on the main
// loop when the duration (and delay) has passed on the clock, told `true`. An animation stopped
// before then (its view's layer told to remove its animations, or the application moving to the
// background) runs its completion at once with `false`. A duration of 0, or animations switched off,
// completes on the next turn of the loop.
//
// What the screen shows while an animation runs is the presentation: each animated property (alpha,
// centre, bounds, transform, background colour) goes from the value it showed when the block ran to
// the view's value, eased in and out over the duration, after the delay. A later change of that
// property outside an animation block shows at once.
class ViewAnimation {
public:
    enum class Property { Alpha, Center, Bounds, Transform, BackgroundColor };

    // The values a view shows on screen now.
    struct Presentation {
        double alpha = 1;
        Point center;
        Rect bounds;
        AffineTransform transform;
        Color backgroundColor;
    };

    static void animate(double duration, double delay, std::function<void()> animations,
                        std::function<void(bool finished)> completion);
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // Animations not yet complete.
    static std::size_t runningCount();
    // Stops every running animation (the move to the background).
    static void cancelAll();
    // Stops the animations that changed this view.
    static void cancelAnimationsOf(const View* view);

    // The view's presentation at the clock's time: its own values, with the animated ones in flight.
    static Presentation presentationOf(const View& view);
    // True while a running animation moves one of the view's properties on screen.
    static bool isPresentingAnimation(const View& view);

    // Views report a property about to be set here (`changes`: the new value differs from the
    // current one), so that animations know which views they move and where from.
    static void noteChange(const View* view, Property property, bool changes);
    static void forgetView(const View* view);
    // Drops every record without running completions (tests, between cases).
    static void resetForTesting();
};

}  // namespace platform::ui

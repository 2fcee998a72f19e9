#pragma once
#include <cstddef>
#include <functional>

namespace platform::ui {

class View;

// View animations driven by the main loop's clock. The animation block runs at once and the views
// take their final values; the completion runs on the main loop when the duration (and delay) has
// passed on the clock, told `true`. An animation stopped before then (its view's layer told to
// remove its animations, or the application moving to the background) runs its completion at once
// with `false`. A duration of 0, or animations switched off, completes on the next turn of the loop.
class ViewAnimation {
public:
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

    // Views report property changes here so that animations know which views they move.
    static void noteChange(const View* view);
    static void forgetView(const View* view);
    // Drops every record without running completions (tests, between cases).
    static void resetForTesting();
};

}  // namespace platform::ui

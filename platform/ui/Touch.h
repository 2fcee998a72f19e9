#pragma once
#include <memory>
#include <vector>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class View;
class Window;

// One finger on the screen. Locations are kept in the window's coordinates; `locationInView`
// converts them into any view's.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    int identifier = 0;
    Phase phase = Phase::Began;
    Point windowLocation;
    Point previousWindowLocation;
    Point startWindowLocation;
    int tapCount = 1;
    double timestamp = 0;
    double startTimestamp = 0;
    std::weak_ptr<View> view;      // the view the touch began on
    std::weak_ptr<Window> window;

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
};

using TouchList = std::vector<std::shared_ptr<Touch>>;

// The touches of one delivery: `touches` are those that changed, `allTouches` every finger down.
struct TouchEvent {
    TouchList touches;
    TouchList allTouches;
    double timestamp = 0;
};

}  // namespace platform::ui

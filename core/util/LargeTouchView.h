#pragma once
#include <string>

#include "platform/ui/View.h"

// A container whose subviews take touches also outside its bounds, while the container itself never
// takes one: touches on its empty area go to the views behind. Clipping to bounds, being hidden or an
// alpha of 0 or less make it take no touch at all, not even for its subviews.
class LargeTouchView : public platform::ui::View {
public:
    using View::View;
    std::shared_ptr<platform::ui::View> hitTest(platform::ui::Point p, const platform::ui::TouchEvent* event) override;
    std::string className() const override { return "LargeTouchView"; }
};

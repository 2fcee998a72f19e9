#pragma once
// The container of the tab strip: touches that hit none of its subviews pass through to the views
// behind it; the container itself never takes a touch.
#include "platform/ui/View.h"

class QVLToolView : public platform::ui::View {
public:
    using View::View;
    std::shared_ptr<platform::ui::View> hitTest(platform::ui::Point p, const platform::ui::TouchEvent* event) override;
    std::string className() const override { return "QVLToolView"; }
};

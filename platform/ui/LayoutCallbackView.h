#pragma once
#include <functional>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

// A plain view whose subviews a function places at each layout pass, for screens built in code
// that must follow their view's size (a presented screen takes the window's).
class LayoutCallbackView : public View {
public:
    using Layout = std::function<void(View& view)>;

    explicit LayoutCallbackView(const Rect& frame) : View(frame) {}
    void setLayout(Layout layout) {
        layout_ = std::move(layout);
        setNeedsLayout();
    }
    void layoutSubviews() override {
        View::layoutSubviews();
        if (layout_) layout_(*this);
    }
    std::string className() const override { return "View"; }

private:
    Layout layout_;
};

}  // namespace platform::ui

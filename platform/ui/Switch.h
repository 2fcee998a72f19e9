#pragma once
#include "platform/ui/Control.h"

namespace platform::ui {

// An on/off switch of 51 × 31 points; a tap flips it and sends ValueChanged.
class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    bool isOn() const { return on_; }
    // Sets the value without sending an event, as the platform does.
    void setOn(bool on, bool animated = false) { (void)animated; on_ = on; }
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c) { onTint_ = c; }
    Color thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& c) { thumbTint_ = c; }
    bool overridesSingleTapGestures() const override { return true; }
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "Switch"; }

protected:
    void endTracking(const Touch& touch) override;

private:
    bool on_ = false;
    Color onTint_ = Color::rgb(76, 217, 100);
    Color thumbTint_ = Color::white();
};

}  // namespace platform::ui

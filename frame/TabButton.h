#pragma once
// A tab of the frame's bar: the picture centred in the top 30 × 28 points, the title below it.
#include "platform/ui/Button.h"

class TabButton : public platform::ui::Button {
public:
    TabButton() : Button(Type::Custom) {}
    platform::ui::Rect titleRectForContentRect(const platform::ui::Rect& contentRect) const override {
        return {0, 28, contentRect.size.width, contentRect.size.height / 2};
    }
    platform::ui::Rect imageRectForContentRect(const platform::ui::Rect& contentRect) const override {
        return {(contentRect.size.width - 30) / 2, 5, 30, 28};
    }
    std::string className() const override { return "TabButton"; }
};

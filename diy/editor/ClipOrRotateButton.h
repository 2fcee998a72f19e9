#pragma once
// A mode button of the crop step's bottom bar: the picture over the top 70 % of the content
// rectangle, the title under it over the bottom 30 %, both over the full width.
#include "platform/ui/Button.h"

class ClipOrRotateButton : public platform::ui::Button {
public:
    using platform::ui::Button::Button;

    platform::ui::Rect imageRectForContentRect(const platform::ui::Rect& contentRect) const override;
    platform::ui::Rect titleRectForContentRect(const platform::ui::Rect& contentRect) const override;
    std::string className() const override { return "ClipOrRotateButton"; }
};

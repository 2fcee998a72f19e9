/*
 * Splits the button's content rectangle by height, at full width: of a height of 50, the picture
 * takes the top 35 and the title starts at 35 with 15.
 */
#include "diy/editor/ClipOrRotateButton.h"

namespace {
constexpr double kImageShare = 0.7;
}

platform::ui::Rect ClipOrRotateButton::imageRectForContentRect(const platform::ui::Rect& contentRect) const {
    return {0, 0, contentRect.width(), kImageShare * contentRect.height()};
}

platform::ui::Rect ClipOrRotateButton::titleRectForContentRect(const platform::ui::Rect& contentRect) const {
    return {0, kImageShare * contentRect.height(), contentRect.width(), (1 - kImageShare) * contentRect.height()};
}

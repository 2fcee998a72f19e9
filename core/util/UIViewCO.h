#pragma once
// The view helpers screens use: views built from their interface descriptions and a tap callback on
// any view. The frame shortcuts (x, y, width, height, size, origin, bottom, right and their setters)
// are members of platform::ui::View.
#include <functional>
#include <memory>

#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

// The first top-level object of the interface description named exactly after the class T, or none
// when there is no such description (it is logged) or it does not build a T.
template <class T>
std::shared_ptr<T> createWithXib() {
    return std::dynamic_pointer_cast<T>(platform::ui::Nib::instantiate(platform::ui::classNameOf<T>()));
}

// Stores the callback on the view (replacing an earlier one) and adds one more tap recogniser whose
// action calls the callback stored last with the view. As the recognisers' delegate the view
// declines every touch that begins on a button, so buttons inside keep their own taps.
void addTagEvenBlock(platform::ui::View& view, std::function<void(platform::ui::View&)> block);

#pragma once
// The header of the comic detail page. It takes no touch itself: a touch goes to the first of its
// subviews (front to back) that yields a button or a view with a gesture recogniser; anything
// else falls through to the chapter list beneath, so a drag on the header scrolls the list.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class BookDetailHeaderView : public platform::ui::View {
public:
    using View::View;
    std::shared_ptr<platform::ui::View> hitTest(platform::Point p, const platform::ui::TouchEvent* event) override;
    std::string className() const override { return "BookDetailHeaderView"; }
};

#pragma once
#include <string>

#include "platform/ui/Label.h"

// A centred message on a black rounded label that lets every touch through to what lies below.
class MessageView : public platform::ui::Label {
public:
    // The text in bold system font 16, wrapped within 280 × 400 points, with 15 points of margin at
    // the sides and 20 above and below, centred horizontally on the application's window and 50
    // points above its middle.
    explicit MessageView(const std::string& text);

    // Fades to transparent (in 0.2 s when `animate`, else at once) and leaves its superview 0.3 s
    // after the call.
    void hideView(bool animate);

    // No point lies inside: touches reach the views beneath.
    bool pointInside(platform::Point p, const platform::ui::TouchEvent* event) const override;
    std::string className() const override { return "MessageView"; }
};

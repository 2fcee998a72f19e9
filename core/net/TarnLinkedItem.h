#pragma once
// The styled text a linked-text label draws: every part in 《 》 is drawn as a comic title the
// reader can tap, unless taps are ignored (a tap then falls through to the cell under the label).
#include <string>

#include "platform/graphics/Color.h"

class TarnLinkedItem {
public:
    std::string content;
    double fontSize = 0;  // points
    platform::Color textColor = platform::Color::black();
    bool ignoreTapGesture = false;

    bool isIgnoreTapGesture() const { return ignoreTapGesture; }
};

#pragma once
#include <string>

#include "platform/ui/UITypes.h"

namespace platform::ui {

// What a screen shows on its tab: title, pictures and a badge.
struct TabBarItem {
    std::string title;
    Image image;
    Image selectedImage;
    std::string badgeValue;
    long tag = 0;
};

}  // namespace platform::ui

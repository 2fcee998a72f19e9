#pragma once
// The level badge of a post's or reply's author, named from the integer level alone:
// "circle_user_level<n>" for levels 0 to 9, "vcircle_manage" (a circle manager) from 10, and none
// for a negative level, which shows no badge. No server text ever names a picture.
#include <string>

#include "platform/graphics/Image.h"

inline std::string circleUserLevelImageName(long long level) {
    if (level >= 10) return "vcircle_manage";
    if (level < 0) return {};
    return "circle_user_level" + std::to_string(level);
}

// The badge picture of a level (none for a negative level).
platform::Image circleUserLevelImage(long long level);

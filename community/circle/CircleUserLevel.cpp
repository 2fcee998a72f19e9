/*
 * Turns a level into its badge picture, giving an empty image when the level has no picture name.
 */
#include "community/circle/CircleUserLevel.h"

platform::Image circleUserLevelImage(long long level) {
    const std::string name = circleUserLevelImageName(level);
    return name.empty() ? platform::Image() : platform::Image::named(name);
}

#pragma once
#include <string>

#include "platform/graphics/Color.h"

// A colour written as six hexadecimal digits, with an optional "#" or "0x" before them and white
// space around them ("#FF2116"). Anything else gives the fully transparent colour.
platform::Color colorWithHexString(const std::string& color, double alpha);
platform::Color colorWithHexString(const std::string& color);

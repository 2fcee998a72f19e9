#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace imagegen {

// Writes frames of one size as a looping GIF file: a shared palette of the frames' colours snapped to
// the 216 web-safe steps, pixels below half opacity transparent, each frame replacing the one before
// after `delay` seconds. False with the error text when the file cannot be made.
bool writeAnimatedGif(const std::vector<platform::Image>& frames, double delay, const std::filesystem::path& file,
                      std::string& error);

}  // namespace imagegen

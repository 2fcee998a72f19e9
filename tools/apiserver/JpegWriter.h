#pragma once
// A JPEG encoder for the pictures the stand-in server generates (page pictures), through
// libjpeg-turbo.
#include <cstdint>
#include <string>
#include <vector>

namespace apiserver {

// The JPEG file bytes of a `width` × `height` picture given as rows of RGB triples (top row first),
// at a quality from 1 to 100. Empty when the sizes don't match the pixels or are not positive, or
// the encoder fails.
std::string encodeJpegRgb(int width, int height, const std::vector<std::uint8_t>& rgb, int quality = 85);

}  // namespace apiserver

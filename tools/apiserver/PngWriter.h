#pragma once
// A small PNG encoder for the pictures the stand-in server generates (covers): 8-bit RGB, one
// zlib stream, no filtering.
#include <cstdint>
#include <string>
#include <vector>

namespace apiserver {

// The PNG file bytes of a `width` × `height` picture given as rows of RGB triples (top row first).
// Empty when the sizes don't match the pixels or are not positive.
std::string encodePngRgb(int width, int height, const std::vector<std::uint8_t>& rgb);

// A cover picture of the comic: a two-colour gradient chosen by its id, with a band across it.
std::string generatedCoverPng(long long bigbookid, int width = 90, int height = 120);

}  // namespace apiserver

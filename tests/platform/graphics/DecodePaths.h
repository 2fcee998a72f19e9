#pragma once
// The paths that decode a photo, with the options each asks for, the comparison of two pictures'
// pixels and the folder's fixture files: for the decoder tests.
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/ImageCodec.h"

namespace testsupport {

// The options of each path that decodes a photo: the reader's page, the album's thumbnail and
// full-resolution picture, and a sticker.
struct DecodePath {
    const char* name;
    platform::ImageCodec::Options options;
};

inline std::vector<DecodePath> decodePaths() {
    platform::ImageCodec::Options thumbnail;
    thumbnail.maxPixels = 1'000'000;
    thumbnail.reducePNGToFit = true;
    thumbnail.priority = platform::DecoderMemoryBudget::Priority::Background;
    platform::ImageCodec::Options album;
    album.reduceJPEGToFit = false;
    platform::ImageCodec::Options sticker;
    sticker.maxPixels = 4'000'000;
    sticker.reduceJPEGToFit = false;
    return {{"reader", {}}, {"thumbnail", thumbnail}, {"album", album}, {"sticker", sticker}};
}

// The sum of the absolute differences of two pictures' bytes, or -1 when their sizes differ.
inline long long pixelDifference(const platform::Image& a, const platform::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    cairo_surface_t* sa = a.cairoSurface();
    cairo_surface_t* sb = b.cairoSurface();
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const unsigned char* pa = cairo_image_surface_get_data(sa);
    const unsigned char* pb = cairo_image_surface_get_data(sb);
    long long sum = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        const auto* ra = pa + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(sa);
        const auto* rb = pb + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(sb);
        for (int x = 0; x < a.pixelWidth() * 4; ++x) sum += std::abs(int(ra[x]) - int(rb[x]));
    }
    return sum;
}

// The bytes of a fixture file of this folder.
inline std::string fixture(const std::string& name) {
    const char* source = std::getenv("COMIC_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests/platform/graphics/fixtures" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testsupport

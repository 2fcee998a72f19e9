#pragma once
// Interlaced PNG files of pictures, as web pages serve some photos.
#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "tests/support/PngFiles.h"

namespace testsupport {

// An interlaced PNG of an opaque picture, as some web pages serve their photos.
inline std::string interlacedPng(const platform::Image& image) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    return writePng(width, height, 8, PNG_COLOR_TYPE_RGB, true, [&](png_structp png) {
        // cairo's pixels are B, G, R, unused: written as R, G, B.
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        cairo_surface_t* surface = image.cairoSurface();
        cairo_surface_flush(surface);
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] = cairo_image_surface_get_data(surface) +
                                                static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
        png_write_image(png, rows.data());
    });
}

}  // namespace testsupport

#pragma once
// Interlaced PNG files for tests: libpng writes them, as web pages serve some photos.
#include <png.h>

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace testsupport {

// An interlaced PNG of an opaque picture, as some web pages serve their photos.
inline std::string interlacedPng(const platform::Image& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    const int width = image.pixelWidth(), height = image.pixelHeight();
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // cairo's pixels are B, G, R, unused: written as R, G, B.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    cairo_surface_t* surface = image.cairoSurface();
    cairo_surface_flush(surface);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport

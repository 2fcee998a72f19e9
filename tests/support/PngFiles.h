#pragma once
// PNG files written to memory by libpng, for tests and the hostile-file generator.
#include <png.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/OrdinaryPictures.h"

namespace testsupport {

// A PNG of `width` × `height` whose header sets `bitDepth`, `colourType` and interlacing; `rows`
// writes its rows through libpng (after `png_write_info`), and the file is ended.
inline std::string writePng(int width, int height, int bitDepth, int colourType, bool interlaced,
                            const std::function<void(png_structp)>& rows, int compressionLevel = -1) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (compressionLevel >= 0) png_set_compression_level(png, compressionLevel);
    png_write_info(png, info);
    rows(png);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A PNG of 16 bits a channel with alpha, interlaced or not: of one colour (eight bytes a pixel that
// inflate from almost nothing, packed as tightly as libpng can), or a grainy photo's (packed
// quickly, as a camera's would be).
inline std::string png16(int width, int height, bool interlaced, bool grainy) {
    return writePng(
        width, height, 16, PNG_COLOR_TYPE_RGB_ALPHA, interlaced,
        [&](png_structp png) {
            const int passes = png_set_interlace_handling(png);
            std::vector<unsigned char> row(static_cast<std::size_t>(width) * 8, 0x80);
            unsigned char rgb[3];
            for (int pass = 0; pass < passes; ++pass) {
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width && grainy; ++x) {
                        ordinaryPixel(Look::Grainy, width, height, x, y, rgb);
                        for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 8 + 2 * c] = rgb[c];
                        row[static_cast<std::size_t>(x) * 8 + 6] = row[static_cast<std::size_t>(x) * 8 + 7] = 0xFF;
                    }
                    png_write_row(png, row.data());
                }
            }
        },
        grainy ? 1 : 9);
}

}  // namespace testsupport

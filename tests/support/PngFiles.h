#pragma once
// PNG files written to memory by libpng, for tests and the hostile-file generator.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// The four bytes of `value`, most significant first.
inline std::string pngBigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 8 & 0xFF),
            static_cast<char>(value & 0xFF)};
}

// A whole PNG chunk: length, type, data and the CRC of type and data.
inline std::string pngChunk(std::string_view type, std::string_view data) {
    std::string typed(type);
    typed += data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return pngBigEndian32(static_cast<std::uint32_t>(data.size())) + typed + pngBigEndian32(static_cast<std::uint32_t>(crc));
}

// How a hand-made PNG's picture data is stored: what its zlib stream holds after the rows, how the
// stream is cut into IDAT chunks, and what the file holds around them.
struct PngData {
    // Bytes of zeros the stream inflates to after the picture's last row.
    std::uint64_t bytesAfterRows = 0;
    // False: the stream is flushed after its data but never finished (no last block, no checksum).
    bool streamEnds = true;
    // The stream cut into IDAT chunks of this many bytes (0: one chunk).
    std::size_t idatBytes = 0;
    // Empty IDAT chunks before the first one with data.
    std::size_t emptyIdatsBefore = 0;
    // Bytes of an unknown chunk's data after IEND, in chunks of at most a megabyte.
    std::size_t bytesAfterEnd = 0;
    // Adam7-interlaced.
    bool interlaced = false;
    // Empty private chunks between the header and the picture data.
    std::size_t privateChunksBefore = 0;
};

// A PNG of 8-bit RGB, its pixels those of `look`, its rows unfiltered and its picture data stored
// as `data` asks (zlib's best compression).
inline std::string handMadePng(int width, int height, Look look, const PngData& data) {
    z_stream z{};
    deflateInit(&z, 9);
    std::string stream;
    std::vector<unsigned char> out(1 << 16);
    auto feed = [&](const unsigned char* bytes, std::size_t size, int flush) {
        z.next_in = const_cast<unsigned char*>(bytes);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            stream.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    };
    // Each pass's first column and row and its steps across and down (one pass of every pixel when
    // not interlaced); a pass without columns or rows has no rows at all.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = data.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                         {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                         {0, 1, 1, 2}}
                                                     : std::vector<Pass>{{0, 0, 1, 1}};
    std::vector<unsigned char> row;
    for (const Pass& pass : passes) {
        if (pass.x0 >= width || pass.y0 >= height) continue;
        for (int y = pass.y0; y < height; y += pass.dy) {
            row.assign(1, 0);  // no filter
            for (int x = pass.x0; x < width; x += pass.dx) {
                row.resize(row.size() + 3);
                ordinaryPixel(look, width, height, x, y, row.data() + row.size() - 3);
            }
            feed(row.data(), row.size(), Z_NO_FLUSH);
        }
    }
    const std::vector<unsigned char> zeros(1 << 20, 0);
    for (std::uint64_t left = data.bytesAfterRows; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        feed(zeros.data(), piece, Z_NO_FLUSH);
        left -= piece;
    }
    feed(nullptr, 0, data.streamEnds ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);

    const std::string header = pngBigEndian32(static_cast<std::uint32_t>(width)) +
                               pngBigEndian32(static_cast<std::uint32_t>(height)) + std::string{8, 2, 0, 0, static_cast<char>(data.interlaced ? 1 : 0)};
    std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header);
    for (std::size_t i = 0; i < data.privateChunksBefore; ++i) png += pngChunk("prVt", {});
    for (std::size_t i = 0; i < data.emptyIdatsBefore; ++i) png += pngChunk("IDAT", {});
    const std::size_t piece = data.idatBytes ? data.idatBytes : std::max<std::size_t>(stream.size(), 1);
    for (std::size_t at = 0; at < stream.size(); at += piece) png += pngChunk("IDAT", std::string_view(stream).substr(at, piece));
    png += pngChunk("IEND", {});
    for (std::size_t left = data.bytesAfterEnd; left > 12;) {
        const std::size_t length = std::min<std::size_t>(left - 12, std::size_t{1} << 20);
        png += pngChunk("prVt", std::string(length, 'x'));
        left -= length + 12;
    }
    return png;
}

}  // namespace testsupport

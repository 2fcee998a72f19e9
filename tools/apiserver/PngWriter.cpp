/*
 * Turns rows of RGB bytes into a complete PNG held in a string, and paints the covers that go
 * through it. generatedCoverPng computes the pixels and hands them to encodePngRgb, which deflates
 * them with zlib in one call and wraps the result in chunks. The calls share no state, and an
 * empty string is how both report that they made no picture.
 */
#include "tools/apiserver/PngWriter.h"

#include <zlib.h>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

// PNG stores its integers most significant byte first, whatever the machine's own order: 750
// (0x2EE) is appended as 00 00 02 EE.
void putBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data together, so the two
// are joined before crc32 runs. `type` must hold four characters; empty data still gives a valid
// chunk of 12 bytes, as IEND needs.
void putChunk(std::string& out, const char type[5], const std::string& data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string encodePngRgb(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // Keeps the row copies below inside `rgb`: a 90 × 120 picture must bring exactly 270 × 120 =
    // 32,400 bytes.
    if (rgb.size() != rowBytes * static_cast<std::size_t>(height)) return {};

    // Each scanline starts with its filter type (0: none).
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgb.data()) + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    // compressBound gives the worst-case size. compress2 reads packedSize as the room available
    // and overwrites it with the length used, so the string is cut to it afterwards; otherwise
    // padding zeros would end up in IDAT.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // The explicit length 5 matters: built from the bare literal, the string would end before its
    // first zero byte.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

std::string generatedCoverPng(long long bigbookid, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const unsigned long long mix = sampleMix(static_cast<unsigned long long>(bigbookid));
    const int top[3] = {static_cast<int>(mix & 0xFF), static_cast<int>((mix >> 8) & 0xFF), static_cast<int>((mix >> 16) & 0xFF)};
    const int bottom[3] = {static_cast<int>((mix >> 24) & 0xFF), static_cast<int>((mix >> 32) & 0xFF),
                           static_cast<int>((mix >> 40) & 0xFF)};
    // At height 120 the band covers rows 80 to 94. Below height 8 the division gives 0 and there
    // is no band.
    const int bandTop = height * 2 / 3, bandBottom = bandTop + height / 8;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool band = y >= bandTop && y < bandBottom;
            for (int c = 0; c < 3; ++c) {
                // Multiplying before dividing keeps the integer gradient smooth: from 200 to 100,
                // row 60 of 120 gives 200 - 6000 / 120 = 150. The shade stays between the two end
                // colours, so it fits a byte.
                const int shade = band ? 255 - top[c] : top[c] + (bottom[c] - top[c]) * y / height;
                rgb.push_back(static_cast<std::uint8_t>(shade));
            }
        }
    }
    return encodePngRgb(width, height, rgb);
}

}  // namespace apiserver

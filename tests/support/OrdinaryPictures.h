#pragma once
// Ordinary photos and pages as cameras, scanners and editors write them, made from pixels at test
// time: smooth and plain pictures, grainy photos, white pages with sparse ink; in every sampling of
// colour detail, baseline or progressive (libjpeg's script, or one of many scans), Huffman- or
// arithmetic-coded, with or without restart markers. Used by the decoder tests and the hostile-file
// generator (as the ordinary pictures hostile ones are measured against).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/JpegCompressor.h"

namespace testsupport {

enum class Look {
    Smooth,     // slow gradients, as a sky or a wall
    Grainy,     // uniform noise blurred by a pixel, as a photo taken in low light
    WhitePage,  // a white page with sparse ink strokes, as a scanned comic page
    Plain       // one colour
};

enum class Sampling { Halved, HalvedAcross, Full, Grey };  // 4:2:0, 4:2:2, 4:4:4, one component

struct OrdinaryJpeg {
    int width = 0, height = 0;
    Look look = Look::Smooth;
    Sampling sampling = Sampling::Halved;
    bool progressive = true;
    bool manyScans = false;  // a script of many scans instead of libjpeg's ten
    bool arithmetic = false;
    int restartRows = 0;     // a restart marker every this many rows of MCUs
    int quality = 90;
};

// Seventeen scans (eleven for grey): the detail's bands sent one by one, then refined bit by bit, as some
// editors write them.
inline const std::vector<JpegScan>& manyScansScript(bool colour) {
    static const std::vector<JpegScan> colourScript{
        {{0, 1, 2}, 0, 0, 0, 2}, {{0}, 1, 2, 0, 2},     {{0}, 3, 5, 0, 2},     {{0}, 6, 9, 0, 2},
        {{0}, 10, 20, 0, 2},     {{0}, 21, 63, 0, 2},   {{1}, 1, 5, 0, 1},     {{1}, 6, 63, 0, 1},
        {{2}, 1, 5, 0, 1},       {{2}, 6, 63, 0, 1},    {{0, 1, 2}, 0, 0, 2, 1}, {{0}, 1, 63, 2, 1},
        {{0, 1, 2}, 0, 0, 1, 0}, {{1}, 1, 63, 1, 0},    {{2}, 1, 63, 1, 0},    {{0}, 1, 9, 1, 0},
        {{0}, 10, 63, 1, 0}};
    static const std::vector<JpegScan> greyScript{
        {{0}, 0, 0, 0, 2},   {{0}, 1, 2, 0, 2},   {{0}, 3, 5, 0, 2},  {{0}, 6, 9, 0, 2},  {{0}, 10, 20, 0, 2},
        {{0}, 21, 63, 0, 2}, {{0}, 0, 0, 2, 1},   {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0},  {{0}, 1, 9, 1, 0},
        {{0}, 10, 63, 1, 0}};
    return colour ? colourScript : greyScript;
}

// libjpeg's progressive script for one component.
inline const std::vector<JpegScan>& greyProgressiveScript() {
    static const std::vector<JpegScan> script{{{0}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2}, {{0}, 6, 63, 0, 2},
                                              {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}};
    return script;
}

// A pseudo-random byte for each place (the same on every run).
inline unsigned noiseAt(std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ channel * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & 0xFF;
}

// The picture's pixel (R, G, B) at (x, y).
inline void ordinaryPixel(Look look, int width, int height, int x, int y, unsigned char* rgb) {
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    switch (look) {
    case Look::Plain:
        rgb[0] = 200, rgb[1] = 180, rgb[2] = 160;
        return;
    case Look::Smooth:
        rgb[0] = static_cast<unsigned char>(40 + 160 * x / width);
        rgb[1] = static_cast<unsigned char>(60 + 150 * y / height);
        rgb[2] = static_cast<unsigned char>(120 + 100 * (x + y) / (width + height));
        return;
    case Look::Grainy:
        for (std::uint32_t c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>(
                (noiseAt(ux, uy, c) + noiseAt(ux + 1, uy, c) + noiseAt(ux, uy + 1, c) + noiseAt(ux + 1, uy + 1, c)) / 4);
        return;
    case Look::WhitePage: {
        // Strokes: short lines of text every 40 rows, a panel border every 600.
        const bool border = x % 600 < 3 || y % 600 < 3;
        const bool text = y % 40 < 6 && x % 300 < 180 && noiseAt(ux / 12, uy / 40, 0) < 90;
        const unsigned char v = border || text ? 20 : 255;
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    }
}

inline std::string ordinaryJpeg(const OrdinaryJpeg& spec) {
    const J_COLOR_SPACE space = spec.sampling == Sampling::Grey ? JCS_GRAYSCALE : JCS_RGB;
    const bool grey = spec.sampling == Sampling::Grey;
    std::vector<JpegScan> script;
    if (spec.progressive) {
        if (spec.manyScans) script = manyScansScript(!grey);
        else script = grey ? greyProgressiveScript() : libjpegProgressiveScript();
    }
    JpegCompressor compressor(spec.width, spec.height, spec.sampling == Sampling::Full, spec.arithmetic, script, space);
    jpeg_compress_struct& info = compressor.info();
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (spec.sampling == Sampling::HalvedAcross) {
        info.comp_info[0].h_samp_factor = 2;
        info.comp_info[0].v_samp_factor = 1;
    }
    info.restart_in_rows = spec.restartRows;
    jpeg_start_compress(&info, TRUE);
    const int channels = grey ? 1 : 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(channels));
    unsigned char rgb[3];
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < spec.width; ++x) {
            ordinaryPixel(spec.look, spec.width, spec.height, x, y, rgb);
            for (int c = 0; c < channels; ++c) row[static_cast<std::size_t>(x * channels + c)] = rgb[c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    return compressor.finish();
}

// The same picture's baseline file: the pixels every other coding of it must decode to, save for
// the small differences of coding (compared with `ordinaryJpeg` of the same look and sampling).
inline std::string baselineOf(OrdinaryJpeg spec) {
    spec.progressive = false;
    spec.manyScans = false;
    spec.arithmetic = false;
    spec.restartRows = 0;
    return ordinaryJpeg(spec);
}

}  // namespace testsupport

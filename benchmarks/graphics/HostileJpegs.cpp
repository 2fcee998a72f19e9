// Writes JPEG files that are hard on a decoder, from coefficients chosen here (not from pixels), in
// Huffman or arithmetic coding, with any scan script libjpeg accepts. Used by the decoder probe
// (scripts/bench-decoders.sh) and to make the tests' fixtures:
//   hostile_jpegs OUTPUT_FOLDER
// writes each file of `kFiles` and prints its name and size.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/JpegCompressor.h"

namespace {

using Scan = testsupport::JpegScan;

// A coefficient of block (column, row) of a component, by zigzag-free index 0..63.
using Coefficients = std::function<JCOEF(int component, JDIMENSION column, JDIMENSION row, int k)>;

std::string writeJpeg(int width, int height, bool fullColour, bool arithmetic, const std::vector<Scan>& scans,
                      const Coefficients& coefficient) {
    testsupport::JpegCompressor compressor(width, height, fullColour, arithmetic, scans);
    jpeg_compress_struct& info = compressor.info();
    const int maxH = fullColour ? 1 : 2, maxV = fullColour ? 1 : 2;
    jvirt_barray_ptr arrays[3];
    std::vector<JDIMENSION> columns(3), rows(3);
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        columns[c] = static_cast<JDIMENSION>((width * component.h_samp_factor / maxH + 7) / 8);
        rows[c] = static_cast<JDIMENSION>((height * component.v_samp_factor / maxV + 7) / 8);
        const auto roundUp = [](JDIMENSION v, int f) { return (v + f - 1) / f * f; };
        arrays[c] = (*info.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, FALSE,
                                                      roundUp(columns[c], component.h_samp_factor),
                                                      roundUp(rows[c], component.v_samp_factor),
                                                      static_cast<JDIMENSION>(component.v_samp_factor));
    }
    (*info.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&info));
    for (int c = 0; c < 3; ++c) {
        const int sampling = info.comp_info[c].v_samp_factor;
        const auto roundUp = [](JDIMENSION v, int f) { return (v + f - 1) / f * f; };
        for (JDIMENSION row = 0; row < roundUp(rows[c], sampling); row += static_cast<JDIMENSION>(sampling)) {
            JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], row,
                                                                static_cast<JDIMENSION>(sampling), TRUE);
            for (int r = 0; r < sampling; ++r)
                for (JDIMENSION column = 0; column < roundUp(columns[c], info.comp_info[c].h_samp_factor); ++column)
                    for (int k = 0; k < 64; ++k) blocks[r][column][k] = coefficient(c, column, row + r, k);
        }
    }
    jpeg_write_coefficients(&info, arrays);
    return compressor.finish();
}

// libjpeg's own progressive script.
const std::vector<Scan>& kDefaultScript = testsupport::libjpegProgressiveScript();

// Where the segments of scan `index` begin (its tables and its SOS marker) and where its data ends.
struct ScanBytes {
    std::size_t begin = 0, end = 0;
};

ScanBytes scanBytes(const std::string& jpeg, int index) {
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.data());
    std::size_t at = 2, segmentsFrom = 2;
    int scan = 0;
    while (at + 4 <= jpeg.size() && p[at] == 0xFF) {
        const unsigned marker = p[at + 1];
        if (marker == 0xD9) break;
        const std::size_t length = (std::size_t(p[at + 2]) << 8) | p[at + 3];
        const std::size_t begin = segmentsFrom;
        at += 2 + length;
        if (marker != 0xDA) continue;
        while (at + 1 < jpeg.size() && !(p[at] == 0xFF && p[at + 1] != 0 && (p[at + 1] < 0xD0 || p[at + 1] > 0xD7))) ++at;
        if (scan++ == index) return {begin, at};
        segmentsFrom = at;
    }
    return {};
}

// The file with the scans from `first` on (each with its tables) sent again, `times` over, before
// its end marker: refinements repeated, which no encoder writes and a decoder warns of.
std::string withScansRepeated(const std::string& jpeg, int first, int times) {
    const ScanBytes from = scanBytes(jpeg, first);
    const std::size_t end = jpeg.size() - 2;
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < times; ++i) out += jpeg.substr(from.begin, end - from.begin);
    return out + jpeg.substr(end);
}

// The file with comment segments after its start marker, `bytes` long in all: data that pays for
// nothing a decoder does.
std::string paddedTo(const std::string& jpeg, std::size_t bytes) {
    std::string padding;
    while (jpeg.size() + padding.size() + 4 < bytes) {
        const std::size_t length = std::min<std::size_t>(0xFFFF, bytes - jpeg.size() - padding.size() - 2);
        padding += std::string{'\xFF', '\xFE', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
        padding += std::string(length - 2, 'x');
    }
    return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// The file with `stray` bytes after its first segment (as a writer leaves them after APP0).
std::string withStrayBytes(const std::string& jpeg, const std::string& stray) {
    const std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[4])) << 8) | static_cast<unsigned char>(jpeg[5]);
    return jpeg.substr(0, 4 + length) + stray + jpeg.substr(4 + length);
}

// The file cut halfway through its last scan's data, with an end marker added.
std::string cutInLastScan(const std::string& jpeg) {
    int scans = 0;
    while (scanBytes(jpeg, scans).end != 0) ++scans;
    const ScanBytes last = scanBytes(jpeg, scans - 1);
    return jpeg.substr(0, (last.begin + last.end) / 2) + "\xFF\xD9";
}

// Each component's first coefficient refined on its own after the whole picture is sent: a scan of
// one coefficient that repeats its refinement warns once, so cycles of them pass over every block
// again and again within a decoder's limit on warnings.
const std::vector<Scan> kSingleRefinements{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 1}, {{1}, 1, 63, 0, 1},
                                           {{2}, 1, 63, 0, 1},      {{0}, 2, 63, 1, 0}, {{1}, 2, 63, 1, 0},
                                           {{2}, 2, 63, 1, 0},      {{0}, 1, 1, 1, 0},  {{1}, 1, 1, 1, 0},
                                           {{2}, 1, 1, 1, 0}};

// A photo's kind of coefficients: a few low ones.
JCOEF photo(int component, JDIMENSION column, JDIMENSION row, int k) {
    if (k == 0) return static_cast<JCOEF>(((column * 7 + row * 3) % 64) - 32);
    if (k > 10 - 3 * component) return 0;
    return static_cast<JCOEF>(((column * 13 + row * 5 + static_cast<JDIMENSION>(k)) % 9) - 4);
}
JCOEF flat(int, JDIMENSION, JDIMENSION, int) { return 0; }
// A smooth photo's: a slow gradient and one faint low coefficient now and then.
JCOEF smooth(int component, JDIMENSION column, JDIMENSION row, int k) {
    if (k == 0) return static_cast<JCOEF>(((column / 16 + row / 16) % 32) - 16 + component);
    if (k == 1 && (column + row) % 7 == 0) return 1;
    return 0;
}

struct File {
    const char* name;
    std::function<std::string()> make;
};

// Spectral selection only: each scan sends its coefficients whole, so a repeated scan warns of nothing.
const std::vector<Scan> kSpectralScript{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}};

const std::vector<File> kFiles{
    // Small arithmetic-coded files of 20 megapixels in full colour detail, of one colour: their
    // scans of colour detail sent again and again (each block passed over 64 times in 193 scans),
    // or libjpeg's own script.
    {"arith-repeated-20mp.jpg", [] { return withScansRepeated(writeJpeg(5472, 3648, true, true, kSpectralScript, flat), 1, 63); }},
    {"arith-flat-20mp-444.jpg", [] { return writeJpeg(5472, 3648, true, true, kDefaultScript, flat); }},
    // Huffman-coded, its refinement of one coefficient cycled until the passes run out.
    {"huffman-refinement-cycles.jpg", [] {
         return withScansRepeated(writeJpeg(5472, 3648, true, false, kSingleRefinements, flat), 7, 60);
     }},
    // Ordinary photos of 1.4, 12 and 24 megapixels, arithmetic- and Huffman-coded.
    {"arith-photo-1.4mp.jpg", [] { return writeJpeg(1440, 1000, false, true, kDefaultScript, photo); }},
    {"arith-photo-12mp.jpg", [] { return writeJpeg(4000, 3000, false, true, kDefaultScript, photo); }},
    {"huffman-photo-12mp.jpg", [] { return writeJpeg(4000, 3000, false, false, kDefaultScript, photo); }},
    {"huffman-photo-24mp.jpg", [] { return writeJpeg(6000, 4000, false, false, kDefaultScript, photo); }},
    // A 12-megapixel photo with two zero bytes after its first segment.
    {"huffman-photo-12mp-stray.jpg",
     [] { return withStrayBytes(writeJpeg(4000, 3000, false, false, kDefaultScript, photo), std::string(2, '\0')); }},
    {"arith-photo-12mp-stray.jpg",
     [] { return withStrayBytes(writeJpeg(4000, 3000, false, true, kDefaultScript, photo), std::string(1, '\x20')); }},
    // A 24-megapixel photo cut inside its last scan, an end marker added.
    {"huffman-photo-24mp-cut.jpg", [] { return cutInLastScan(writeJpeg(6000, 4000, false, false, kDefaultScript, photo)); }},
    // The worst a file of a megabyte can do: padded to pay for what it asks, a picture of repeated
    // scans, or the largest picture of libjpeg's script it pays for.
    {"arith-repeated-8mp-1mb.jpg", [] {
         return paddedTo(withScansRepeated(writeJpeg(3456, 2304, true, true, kSpectralScript, flat), 1, 63), 1'000'000);
     }},
    {"arith-flat-16mp-1mb.jpg", [] { return paddedTo(writeJpeg(4896, 3264, false, true, kDefaultScript, flat), 1'000'000); }},
    // The largest pictures a megabyte pays for: 20 megapixels in full colour detail in libjpeg's
    // script, and the most megapixels a decoder makes (30) of halved colour detail, in libjpeg's
    // script or with repeated scans until the passes it pays for run out.
    {"arith-flat-20mp-444-1mb.jpg",
     [] { return paddedTo(writeJpeg(5472, 3648, true, true, kDefaultScript, flat), 1'000'000); }},
    {"arith-flat-30mp-1mb.jpg", [] { return paddedTo(writeJpeg(6708, 4472, false, true, kDefaultScript, flat), 1'000'000); }},
    {"arith-repeated-30mp-1mb.jpg", [] {
         return paddedTo(withScansRepeated(writeJpeg(6708, 4472, false, true, kSpectralScript, flat), 1, 63), 1'000'000);
     }},
    // Smooth photos sent in few bytes: 24 megapixels of a few faint coefficients, in libjpeg's script.
    {"huffman-smooth-24mp.jpg", [] { return writeJpeg(6000, 4000, false, false, kDefaultScript, smooth); }},
    {"arith-smooth-24mp.jpg", [] { return writeJpeg(6000, 4000, false, true, kDefaultScript, smooth); }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_jpegs OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const File& file : kFiles) {
        const std::string bytes = file.make();
        std::ofstream(folder / file.name, std::ios::binary | std::ios::trunc) << bytes;
        std::cout << file.name << " " << bytes.size() << "\n";
    }
    return 0;
}

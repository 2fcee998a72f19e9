// Writes picture files that are hard on a decoder: JPEG files from coefficients chosen here (not from
// pixels), in Huffman or arithmetic coding, with any scan script libjpeg accepts; PNG files of 16
// bits a channel, interlaced; a GIF of large frames on a tiny screen. And the ordinary pictures of
// the same declared sizes they are measured against. Used by the decoder probe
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

#include <gif_lib.h>

#include "tests/support/GifFiles.h"
#include "tests/support/JpegCompressor.h"
#include "tests/support/OrdinaryPictures.h"
#include "tests/support/PngFiles.h"

namespace {

using Scan = testsupport::JpegScan;
using testsupport::Look;
using testsupport::Sampling;

using testsupport::Coefficients;

std::string writeJpeg(int width, int height, bool fullColour, bool arithmetic, const std::vector<Scan>& scans,
                      const Coefficients& coefficient, J_COLOR_SPACE space = JCS_RGB) {
    return testsupport::coefficientJpeg(width, height, fullColour, arithmetic, scans, coefficient, space);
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

using testsupport::bitByBitRefinements;
using testsupport::cutInLastScan;
using testsupport::withDeclaredSize;
using testsupport::lastSet;
using testsupport::lastOne;
using testsupport::appendGifBytes;
using testsupport::gifOfFrames;

// The file cut halfway through its last scan's data, nothing after it.
std::string cutInLastScanWithoutEnd(const std::string& jpeg) {
    const std::string cut = cutInLastScan(jpeg);
    return cut.substr(0, cut.size() - 2);
}

// A GIF of `frames` frames of frameWidth × frameHeight pixels, of one colour or grainy, on a screen
// of screenWidth × screenHeight; the frames' data written once and repeated.
std::string gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight, int frames, bool grainy) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    std::vector<GifColorType> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    const std::size_t frameStart = out.size();
    EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth), 1);
    unsigned char rgb[3];
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth && grainy; ++x) {
            testsupport::ordinaryPixel(Look::Grainy, frameWidth, frameHeight, x, y, rgb);
            line[static_cast<std::size_t>(x)] = rgb[0];
        }
        EGifPutLine(gif, line.data(), frameWidth);
    }
    const std::string frame = out.substr(frameStart);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    std::string file = out.substr(0, frameStart);
    for (int i = 0; i < frames; ++i) file += frame;
    return file + ";";
}

// A PNG of 8-bit RGB written by hand, its picture data stored as `data` asks.
std::string png(int width, int height, Look look, const testsupport::PngData& data = {}) {
    return testsupport::handMadePng(width, height, look, data);
}

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

struct File {
    std::string name;
    std::function<std::string()> make;
};

enum class Coding { Baseline, Progressive, ArithmeticProgressive, ArithmeticSequential };

// An ordinary grainy photo, named "ordinary-grainy-SIZE.jpg".
File grainy(const std::string& size, int width, int height, Sampling sampling, Coding coding) {
    const bool progressive = coding == Coding::Progressive || coding == Coding::ArithmeticProgressive;
    const bool arithmetic = coding == Coding::ArithmeticProgressive || coding == Coding::ArithmeticSequential;
    return {"ordinary-grainy-" + size + ".jpg", [=] {
                return testsupport::ordinaryJpeg({width, height, Look::Grainy, sampling, progressive, false, arithmetic});
            }};
}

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
    // Arithmetic-coded refinements of every coefficient, bit by bit: 9 megapixels in full colour
    // detail padded to a megabyte, 16 megapixels of grey in about a kilobyte, the same cut in its
    // last scan; Huffman-coded, 27 megapixels of grey.
    {"arith-refinements-9mp-444-1mb.jpg",
     [] { return paddedTo(writeJpeg(3672, 2448, true, true, bitByBitRefinements(3), lastSet), 1'000'000); }},
    {"arith-refinements-16mp-grey.jpg",
     [] { return writeJpeg(4896, 3264, true, true, bitByBitRefinements(1), lastSet, JCS_GRAYSCALE); }},
    {"arith-refinements-16mp-grey-cut.jpg", [] {
         return cutInLastScanWithoutEnd(writeJpeg(4896, 3264, true, true, bitByBitRefinements(1), lastSet, JCS_GRAYSCALE));
     }},
    {"huffman-refinements-27mp-grey.jpg",
     [] { return writeJpeg(6364, 4243, true, false, bitByBitRefinements(1), lastSet, JCS_GRAYSCALE); }},
    // One arithmetic-coded scan declaring 43800 x 43800 of grey (the reader would make it 1/8 of
    // that); and the largest such picture a camera makes, 144 megapixels, every coefficient decided.
    {"arith-single-scan-43800-grey.jpg",
     [] { return withDeclaredSize(writeJpeg(64, 64, true, true, {}, lastOne, JCS_GRAYSCALE), 43800, 43800); }},
    {"arith-single-scan-144mp-grey.jpg", [] { return writeJpeg(12000, 12000, true, true, {}, lastOne, JCS_GRAYSCALE); }},
    // CMYK, one arithmetic-coded scan of 30 megapixels: every coefficient decided, or of one colour.
    {"cmyk-30mp-decided.jpg", [] { return writeJpeg(6708, 4472, true, true, {}, lastOne, JCS_CMYK); }},
    {"cmyk-30mp-plain.jpg", [] { return writeJpeg(6708, 4472, true, true, {}, flat, JCS_CMYK); }},
    // PNG: 16 bits a channel, interlaced, of one colour, 30 and 64 megapixels.
    {"png16-interlaced-30mp.png", [] { return testsupport::png16(6708, 4472, true, false); }},
    {"png16-interlaced-64mp.png", [] { return testsupport::png16(8000, 8000, true, false); }},
    // GIF: 73 frames of 30 megapixels on a screen of one pixel.
    {"gif-73-frames-30mp-on-1px.gif", [] { return gif(1, 1, 5477, 5477, 73, false); }},
    // PNG: a picture of one pixel, or of 1500 x 1000, whose stream runs on past its last row: 960
    // or 512 MB of zeros, the stream finished or never ending; the same cut into IDAT chunks of one
    // byte; a picture of one pixel whose data comes after 80,000 empty IDAT chunks, or followed by a
    // megabyte of chunks after IEND.
    {"png-1x1-960mb-after-rows.png", [] { return png(1, 1, Look::Grainy, {.bytesAfterRows = 960 * kMegabyte}); }},
    {"png-1x1-960mb-never-ending.png",
     [] { return png(1, 1, Look::Grainy, {.bytesAfterRows = 960 * kMegabyte, .streamEnds = false}); }},
    {"png-1x1-70mb-one-byte-idats.png",
     [] { return png(1, 1, Look::Grainy, {.bytesAfterRows = 70 * kMegabyte, .idatBytes = 1}); }},
    {"png-1x1-80000-empty-idats.png", [] { return png(1, 1, Look::Grainy, {.emptyIdatsBefore = 80'000}); }},
    {"png-1x1-1mb-after-end.png", [] { return png(1, 1, Look::Grainy, {.bytesAfterEnd = 1'000'000}); }},
    {"png-1500x1000-512mb-after-rows.png",
     [] { return png(1500, 1000, Look::Grainy, {.bytesAfterRows = 512 * kMegabyte}); }},
    // GIF: on a screen of 173 x 173, 960 frames of one pixel, then 42 frames 65,535 pixels wide
    // and as high as the screen; on a screen of 1000 x 1000, 30 frames of 65,535 x 457 (within the
    // pixel budget) wholly to its right; on a screen of one pixel, 30 frames of 65,535 x 457.
    {"gif-960-dots-then-wide-frames.gif",
     [] { return gifOfFrames(173, 173, {{0, 0, 1, 1, 960}, {0, 0, 65535, 173, 42}}); }},
    {"gif-30-frames-off-screen.gif", [] { return gifOfFrames(1000, 1000, {{1000, 0, 65535, 457, 30}}); }},
    {"gif-1x1-30-wide-frames.gif", [] { return gifOfFrames(1, 1, {{0, 0, 65535, 457, 30}}); }},
    // Ordinary pictures the hostile ones are measured against, at their declared sizes: grainy
    // photos in full colour detail, progressive, Huffman- and arithmetic-coded (the costliest
    // ordinary pictures of a size), a white page, a grey one; a 16-bit interlaced PNG photo; a GIF
    // of one frame filling its screen.
    // Every declared size and colour kind of a hostile JPEG above in each coding an encoder writes:
    // baseline, progressive (libjpeg's script), arithmetic-coded progressive, and for the single scan
    // of 144 megapixels arithmetic-coded sequential.
    grainy("8mp-444-baseline", 3456, 2304, Sampling::Full, Coding::Baseline),
    grainy("8mp-444", 3456, 2304, Sampling::Full, Coding::Progressive),
    grainy("8mp-444-arith", 3456, 2304, Sampling::Full, Coding::ArithmeticProgressive),
    grainy("9mp-444-baseline", 3672, 2448, Sampling::Full, Coding::Baseline),
    grainy("16mp-444-baseline", 4896, 3264, Sampling::Full, Coding::Baseline),
    grainy("16mp-grey-baseline", 4896, 3264, Sampling::Grey, Coding::Baseline),
    grainy("16mp-grey", 4896, 3264, Sampling::Grey, Coding::Progressive),
    grainy("20mp-444-baseline", 5472, 3648, Sampling::Full, Coding::Baseline),
    grainy("20mp-444", 5472, 3648, Sampling::Full, Coding::Progressive),
    grainy("20mp-444-arith", 5472, 3648, Sampling::Full, Coding::ArithmeticProgressive),
    grainy("27mp-grey-baseline", 6364, 4243, Sampling::Grey, Coding::Baseline),
    grainy("27mp-grey-arith", 6364, 4243, Sampling::Grey, Coding::ArithmeticProgressive),
    grainy("30mp-444-baseline", 6708, 4472, Sampling::Full, Coding::Baseline),
    grainy("30mp-444", 6708, 4472, Sampling::Full, Coding::Progressive),
    grainy("144mp-grey-baseline", 12000, 12000, Sampling::Grey, Coding::Baseline),
    grainy("144mp-grey", 12000, 12000, Sampling::Grey, Coding::Progressive),
    grainy("144mp-grey-arith", 12000, 12000, Sampling::Grey, Coding::ArithmeticProgressive),
    grainy("144mp-grey-arith-sequential", 12000, 12000, Sampling::Grey, Coding::ArithmeticSequential),
    {"ordinary-grainy-9mp-444.jpg", [] { return testsupport::ordinaryJpeg({3672, 2448, Look::Grainy, Sampling::Full}); }},
    {"ordinary-grainy-9mp-444-arith.jpg",
     [] { return testsupport::ordinaryJpeg({3672, 2448, Look::Grainy, Sampling::Full, true, false, true}); }},
    {"ordinary-grainy-16mp-444.jpg", [] { return testsupport::ordinaryJpeg({4896, 3264, Look::Grainy, Sampling::Full}); }},
    {"ordinary-grainy-16mp-444-arith.jpg",
     [] { return testsupport::ordinaryJpeg({4896, 3264, Look::Grainy, Sampling::Full, true, false, true}); }},
    {"ordinary-grainy-16mp-grey-arith.jpg",
     [] { return testsupport::ordinaryJpeg({4896, 3264, Look::Grainy, Sampling::Grey, true, false, true}); }},
    {"ordinary-grainy-24mp-444.jpg", [] { return testsupport::ordinaryJpeg({6000, 4000, Look::Grainy, Sampling::Full}); }},
    {"ordinary-grainy-27mp-444.jpg", [] { return testsupport::ordinaryJpeg({6364, 4243, Look::Grainy, Sampling::Full}); }},
    {"ordinary-grainy-27mp-grey.jpg", [] { return testsupport::ordinaryJpeg({6364, 4243, Look::Grainy, Sampling::Grey}); }},
    {"ordinary-grainy-30mp-444-arith.jpg",
     [] { return testsupport::ordinaryJpeg({6708, 4472, Look::Grainy, Sampling::Full, true, false, true}); }},
    {"ordinary-white-page-24mp-444.jpg", [] { return testsupport::ordinaryJpeg({6000, 4000, Look::WhitePage, Sampling::Full}); }},
    {"ordinary-smooth-48mp-restarts.jpg",
     [] { return testsupport::ordinaryJpeg({8000, 6000, Look::Smooth, Sampling::Halved, true, false, false, 1, 85}); }},
    {"ordinary-grainy-30mp-png16.png", [] { return testsupport::png16(6708, 4472, true, true); }},
    {"ordinary-grainy-64mp-png16.png", [] { return testsupport::png16(8000, 8000, true, true); }},
    {"ordinary-30mp.gif", [] { return gif(5477, 5477, 5477, 5477, 1, true); }},
    // And ordinary pictures of one pixel and of 1500 x 1000.
    {"ordinary-1x1.png", [] { return png(1, 1, Look::Grainy); }},
    {"ordinary-grainy-1500x1000.png", [] { return png(1500, 1000, Look::Grainy); }},
    {"ordinary-1x1.gif", [] { return gif(1, 1, 1, 1, 1, false); }},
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

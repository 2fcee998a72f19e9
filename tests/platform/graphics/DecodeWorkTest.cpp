// The decoders' work, measured while they decode: ordinary photos and pages of every kind decode on
// every path whose pixel budget they fit, their pixels those of the same picture's baseline file;
// hostile pictures are refused before their work where their headers show it, and within the
// allowance of their declared size where they don't.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/graphics/DecodePaths.h"
#include "tests/support/GifFiles.h"
#include "tests/support/JpegCompressor.h"
#include "tests/support/OrdinaryPictures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::DecodeWork;
using platform::GifDecoder;
using platform::ImageCodec;
using testsupport::DecodePath;
using testsupport::decodePaths;
using testsupport::Look;
using testsupport::OrdinaryJpeg;
using testsupport::fixture;
using testsupport::gifOfFrames;
using testsupport::pixelDifference;
using testsupport::Sampling;

class DecodeWorkTest : public testsupport::PlatformTest {};

// Whether a JPEG picture of this size fits the path's pixel budget, made smaller where the path
// allows it.
bool fits(const DecodePath& path, std::uint64_t width, std::uint64_t height) {
    if (width * height <= path.options.maxPixels) return true;
    return path.options.reduceJPEGToFit && ((width + 7) / 8) * ((height + 7) / 8) <= path.options.maxPixels;
}

std::string describe(const OrdinaryJpeg& spec) {
    static const char* const looks[] = {"smooth", "grainy", "white page", "plain"};
    static const char* const samplings[] = {"4:2:0", "4:2:2", "4:4:4", "grey"};
    return std::to_string(spec.width) + "x" + std::to_string(spec.height) + " " + looks[static_cast<int>(spec.look)] + " " +
           samplings[static_cast<int>(spec.sampling)] + (spec.progressive ? spec.manyScans ? " many scans" : " progressive" : " baseline") +
           (spec.arithmetic ? " arithmetic" : "") + (spec.restartRows ? " restarts" : "") + " q" + std::to_string(spec.quality);
}

// Every kind of ordinary picture, small ones in every sampling and coding, and large ones: white
// pages of 20 and 24 megapixels in full colour detail (progressive, and arithmetic-coded), a smooth
// photo of 48 megapixels (progressive with restart markers), one of many scans, a grainy photo in
// full colour detail. Each picture is a test of its own, so that the large ones' work is shared out
// among the program's shards.
std::vector<OrdinaryJpeg> ordinaryCorpus() {
    std::vector<OrdinaryJpeg> corpus;
    for (Sampling sampling : {Sampling::Halved, Sampling::HalvedAcross, Sampling::Full, Sampling::Grey}) {
        for (Look look : {Look::Smooth, Look::Grainy, Look::WhitePage, Look::Plain}) {
            corpus.push_back({640, 480, look, sampling, true, false, false, 0, 90});
            corpus.push_back({640, 480, look, sampling, true, true, false, 0, 90});
            corpus.push_back({640, 480, look, sampling, true, false, true, 0, 90});
            corpus.push_back({640, 480, look, sampling, true, true, true, 2, 75});
        }
        corpus.push_back({1800, 1200, Look::Grainy, sampling, true, false, false, 4, 95});
    }
    corpus.push_back({5472, 3648, Look::WhitePage, Sampling::Full, true, false, true, 0, 90});
    corpus.push_back({6000, 4000, Look::WhitePage, Sampling::Full, true, false, false, 0, 90});
    corpus.push_back({8000, 6000, Look::Smooth, Sampling::Halved, true, false, false, 1, 85});
    corpus.push_back({4000, 3000, Look::Smooth, Sampling::Halved, true, true, false, 0, 85});
    corpus.push_back({4000, 3000, Look::Grainy, Sampling::Full, true, false, false, 0, 90});
    return corpus;
}

class OrdinaryPicture : public testsupport::PlatformTest, public ::testing::WithParamInterface<OrdinaryJpeg> {};

TEST_P(OrdinaryPicture, DecodesOnEveryPathItsBudgetFits) {
    const OrdinaryJpeg& spec = GetParam();
    const std::string what = describe(spec);
    const std::string bytes = testsupport::ordinaryJpeg(spec);
    const std::string baseline = testsupport::baselineOf(spec);
    for (const DecodePath& path : decodePaths()) {
        if (!fits(path, static_cast<std::uint64_t>(spec.width), static_cast<std::uint64_t>(spec.height))) continue;
        const auto decoded = ImageCodec::decode(bytes, path.options);
        ASSERT_TRUE(decoded.ok()) << what << " on the " << path.name << " path: " << decoded.error;
        // An ordinary picture comes nowhere near its allowance: half of it at the most.
        EXPECT_LE(DecodeWork::lastSpentOnThisThread() * 2,
                  DecodeWork::allowance(std::uint64_t(spec.width) * spec.height, bytes.size(),
                                        spec.sampling == Sampling::Grey ? 1 : 3))
            << what << " on the " << path.name << " path";
        EXPECT_EQ(pixelDifference(decoded.image, ImageCodec::decode(baseline, path.options).image), 0)
            << what << " on the " << path.name << " path";
    }
}

// A picture in a test's name: its place in the corpus and what it is, in letters and digits.
std::string pictureName(const ::testing::TestParamInfo<OrdinaryJpeg>& info) {
    std::string name = "p" + std::to_string(info.index) + "_" + describe(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ordinary, OrdinaryPicture, ::testing::ValuesIn(ordinaryCorpus()), pictureName);

// The PNG declaring another size in its header (its CRC made again).
// Decodes on the named path ("frames" and "still" are a GIF's own) and says how it ended, how many
// frames it made and the work it counted.
struct Decoded {
    std::string error;
    std::size_t frames = 0;
    std::uint64_t spent = 0;
};

Decoded decodeOn(const std::string& bytes, const std::string& pathName) {
    Decoded d;
    if (pathName == "frames" || pathName == "still") {
        const auto r = pathName == "frames" ? GifDecoder::decodeAnimated(bytes) : GifDecoder::decodeStill(bytes);
        d.error = r.error;
        d.frames = r.animation.frameCount();
    } else {
        for (const DecodePath& path : decodePaths())
            if (path.name == pathName) d.error = ImageCodec::decode(bytes, path.options).error;
    }
    d.spent = DecodeWork::lastSpentOnThisThread();
    return d;
}

// The decode ended as expected: without an error, or with one that holds `expected`.
void expectEnded(const std::string& error, const std::string& expected, const std::string& where) {
    if (expected.empty()) {
        EXPECT_EQ(error, "") << where;
    } else {
        EXPECT_NE(error.find(expected), std::string::npos) << where << ": " << error;
    }
}

std::string withPngSize(std::string png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Hostile pictures on every path they are asked on: each refused before its work where its headers
// show it (nothing spent), and stopped within the allowance of its declared size where they don't
// (or decoded within it, when it costs no more than an ordinary picture of its size). A frame of a
// GIF larger than its screen costs what its rows on the screen cost.
TEST_F(DecodeWorkTest, HostilePicturesAreRefusedBeforeOrWithinTheirAllowance) {
    using testsupport::bitByBitRefinements;
    using testsupport::coefficientJpeg;
    using testsupport::lastSet;
    // Arithmetic-coded refinements of every coefficient, bit by bit: each decides all 63 of every
    // block in a fraction of a bit.
    const std::string arithmeticGrey = coefficientJpeg(4896, 3264, true, true, bitByBitRefinements(1), lastSet, JCS_GRAYSCALE);
    const std::string arithmeticColour = coefficientJpeg(3672, 2448, true, true, bitByBitRefinements(3), lastSet);
    const std::string huffmanGrey = coefficientJpeg(6364, 4243, true, false, bitByBitRefinements(1), lastSet, JCS_GRAYSCALE);
    ASSERT_LT(arithmeticGrey.size(), 4'000u);
    ASSERT_LT(huffmanGrey.size(), 1'500'000u);
    const std::string bigGrey =
        coefficientJpeg(64, 64, true, true, {}, testsupport::lastOne, JCS_GRAYSCALE);
    const std::string declared43800 = testsupport::withDeclaredSize(bigGrey, 43800, 43800);
    const std::string png = testsupport::png16(64, 64, true, false);
    // A frame of 16 megapixels whose data is cut to 300 bytes, its end and the file's added.
    const std::string shortFrame = gifOfFrames(4000, 4000, {{0, 0, 4000, 4000, 1}}).substr(0, 300) + std::string("\0;", 2);

    struct Case {
        std::string what;
        std::string bytes;
        std::uint64_t declaredPixels;
        unsigned samples;  // a pixel's: 1 for grey, 3 for colour
        std::vector<std::string> paths;
        std::string error;      // what the refusal says; empty: the picture decodes
        std::uint64_t mostSpent;  // the most work the decoding may count (none: its allowance)
    };
    constexpr std::uint64_t kAllowance = ~std::uint64_t{0};
    // A frame on a screen of one pixel: its first row, 3,000 pixels, and the one pixel made.
    const std::uint64_t gifFrameRow = 3000 * 4 + 2;
    const std::vector<Case> cases{
        // Twelve passes deciding every coefficient, on a third of the blocks of a colour picture of
        // its size: its data decides more than a grey picture of its size may.
        {"arithmetic refinements of 16 megapixels of grey", arithmeticGrey, 4896ull * 3264, 1,
         {"reader", "thumbnail", "album"}, "more work", kAllowance},
        {"the same cut in its last scan", testsupport::cutInLastScan(arithmeticGrey), 4896ull * 3264, 1, {"reader"}, "ends before", 0},
        // In full colour detail, three times the blocks: its data decides more than its size allows.
        {"arithmetic refinements of 9 megapixels in full colour detail", arithmeticColour, 3672ull * 2448, 3,
         {"reader", "thumbnail", "album"}, "more work", kAllowance},
        {"Huffman refinements of 27 megapixels of grey", huffmanGrey, 6364ull * 4243, 1, {"reader"}, "", kAllowance},
        // Its colour detail sent 64 times: its scans' headers show it.
        {"arithmetic passes over 20 megapixels 64 times", fixture("arith-repeated-20mp.jpg"), 5472ull * 3648, 3,
         {"reader", "album"}, "more work", 0},
        {"one arithmetic-coded scan declaring 43800 x 43800", declared43800, 43800ull * 43800, 1, {"reader", "thumbnail"},
         "camera", 0},
        {"a PNG declaring 20000 x 20000", withPngSize(png, 20000, 20000), 20000ull * 20000, 3, {"reader", "thumbnail"},
         "camera", 0},
        {"a GIF frame of 4000 x 4000 in 300 bytes", shortFrame, 4000ull * 4000, 3, {"frames"}, "less data", 0},
        {"a GIF of 40 frames of 3000 x 3000 on a screen of one pixel", gifOfFrames(1, 1, {{0, 0, 3000, 3000, 40}}), 1, 3, {"frames"}, "",
         40 * gifFrameRow},
    };
    for (const Case& c : cases) {
        for (const std::string& pathName : c.paths) {
            const std::string where = c.what + " on the " + pathName + " path";
            const Decoded d = decodeOn(c.bytes, pathName);
            if (pathName == "frames" && d.error.empty()) EXPECT_EQ(d.frames, 40u) << where;
            const std::uint64_t spent = d.spent;
            expectEnded(d.error, c.error, where);
            // Stopped at the first count past the allowance: a row of blocks' work at the most.
            const std::uint64_t allowance = DecodeWork::allowance(c.declaredPixels, c.bytes.size(), c.samples);
            EXPECT_LE(spent, std::min(c.mostSpent, allowance + allowance / 100)) << where;
        }
    }
}

}  // namespace

// Work that makes no pixel is never done, on every path a picture is decoded on: a PNG's data after
// its last row is not read (so not inflated, however far its stream runs past the rows), nor are
// the chunks after it; a GIF frame is decoded only up to its last pixel on the screen, and its
// allowance grows only by the pixels it puts there. What is done is counted.
TEST_F(DecodeWorkTest, WorkThatMakesNoPixelIsNeverDone) {
    using testsupport::handMadePng;
    constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
    // What libpng reads before and around one pixel's row: the signature, the header, and a piece
    // of the picture data (a kilobyte) with its chunk's header.
    constexpr std::size_t kReadForOnePixel = 33 + 12 + 1024 + 64;
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> paths;  // "still" and "frames" for a GIF
        std::string error;               // what the refusal says; empty: the picture decodes
        std::uint64_t mostSpent;         // the most work the decoding may count
        std::size_t mostRead = ~std::size_t{0};  // of a PNG, the most bytes of its file read
        std::size_t frames = 1;                  // of a GIF decoded whole
        std::uint64_t leastSpent = 0;            // the least work the decoding must count
    };
    const std::vector<std::string> pngPaths{"reader", "thumbnail", "album", "sticker"};
    const std::vector<std::string> gifPaths{"still", "frames"};
    const std::string ordinaryDot = handMadePng(1, 1, Look::Grainy, {});
    // Of a larger picture, what its own file holds and a piece of the data after its rows.
    const std::size_t pictureRead = handMadePng(1200, 1000, Look::Plain, {}).size() + kReadForOnePixel;
    const std::size_t interlacedRead =
        handMadePng(1200, 1000, Look::Plain, {.interlaced = true}).size() + kReadForOnePixel;
    // One pixel counts a few hundred units (its reads and its row).
    constexpr std::uint64_t kDotWork = 5'000;
    // What a frame costs however small (its header and its picture set up).
    constexpr std::uint64_t kFrameWork = 3'000;
    // On a screen of 100 x 100, 200 frames of one pixel, then 10 frames 65,535 wide and as high as
    // the screen: each of those decodes 6.5 million pixels, far more than the pixels it puts on
    // the screen pay for. Their allowance: the file's, and the pixels the frames put on the screen
    // and make; and the frame refused is counted, not decoded (four units a pixel).
    const std::string dotsThenWide = gifOfFrames(100, 100, {{0, 0, 1, 1, 200}, {0, 0, 65535, 100, 10}});
    const std::uint64_t dotsThenWideMost = DecodeWork::allowance(0, dotsThenWide.size()) +
                                           DecodeWork::kUnitsPerSample * (200 + 10 * 10'000) + 2 * 10'000 * 210 +
                                           4 * 65535 * 100 + kFrameWork * 210;
    const std::vector<Case> cases{
        {"an ordinary PNG of one pixel", ordinaryDot, pngPaths, "", kDotWork, ordinaryDot.size()},
        {"a PNG of one pixel whose stream runs on for 64 MB", handMadePng(1, 1, Look::Grainy, {.bytesAfterRows = 64 * kMegabyte}),
         pngPaths, "", kDotWork, kReadForOnePixel},
        {"a PNG of one pixel whose stream never ends",
         handMadePng(1, 1, Look::Grainy, {.bytesAfterRows = 16 * kMegabyte, .streamEnds = false}), pngPaths, "", kDotWork,
         kReadForOnePixel},
        {"a PNG of one pixel whose stream of 8 MB comes in chunks of one byte",
         handMadePng(1, 1, Look::Grainy, {.bytesAfterRows = 8 * kMegabyte, .idatBytes = 1}), pngPaths, "", kDotWork,
         kReadForOnePixel},
        {"a PNG of one pixel with a megabyte after its end",
         handMadePng(1, 1, Look::Grainy, {.bytesAfterEnd = 1'000'000}), pngPaths, "", kDotWork, ordinaryDot.size()},
        // Each empty chunk is read, and counted as it is read (two reads, header and CRC, of 40
        // units each and two units a byte).
        {"a PNG of one pixel after 5,000 empty data chunks", handMadePng(1, 1, Look::Grainy, {.emptyIdatsBefore = 5'000}),
         pngPaths, "", kDotWork + 5'000 * 150, ordinaryDot.size() + 5'000 * 12, 1, 5'000 * 104},
        {"a PNG of one pixel after 5,000 empty chunks of its own",
         handMadePng(1, 1, Look::Grainy, {.privateChunksBefore = 5'000}), pngPaths, "", kDotWork + 5'000 * 150,
         ordinaryDot.size() + 5'000 * 12, 1, 5'000 * 104},
        // Over the thumbnail's budget, read reduced row by row, and pass by pass when interlaced.
        {"a PNG of 1200 x 1000 whose stream runs on for 64 MB",
         handMadePng(1200, 1000, Look::Plain, {.bytesAfterRows = 64 * kMegabyte}), pngPaths, "", 20'000'000, pictureRead},
        {"an interlaced PNG of 1200 x 1000 whose stream runs on for 64 MB",
         handMadePng(1200, 1000, Look::Plain, {.bytesAfterRows = 64 * kMegabyte, .interlaced = true}), pngPaths, "",
         20'000'000, interlacedRead},
        {"an interlaced PNG of 3 x 3 whose stream runs on for 64 MB",
         handMadePng(3, 3, Look::Grainy, {.bytesAfterRows = 64 * kMegabyte, .interlaced = true}), pngPaths, "", kDotWork,
         kReadForOnePixel + 64},
        {"200 frames of one pixel, then 10 frames 65,535 wide", dotsThenWide, {"frames"}, "more work", dotsThenWideMost},
        {"the same, its first frame", dotsThenWide, {"still"}, "", kFrameWork + 2 * 10'000 + 4},
        // Wholly off the screen: right of it, below it. Nothing of them is decoded.
        {"20 frames of 5000 x 100 right of a screen of 100 x 100", gifOfFrames(100, 100, {{100, 0, 5000, 100, 20}}),
         gifPaths, "", 20 * (kFrameWork + 2 * 10'000), ~std::size_t{0}, 20},
        {"20 frames of 100 x 5000 below a screen of 100 x 100", gifOfFrames(100, 100, {{0, 100, 100, 5000, 20}}),
         gifPaths, "", 20 * (kFrameWork + 2 * 10'000), ~std::size_t{0}, 20},
        // On a screen of one pixel, frames 65,535 wide: one pixel of each decoded.
        {"20 frames of 65,535 x 4 on a screen of one pixel", gifOfFrames(1, 1, {{0, 0, 65535, 4, 20}}), gifPaths, "",
         20 * (kFrameWork + 4 + 2), ~std::size_t{0}, 20},
    };
    for (const Case& c : cases) {
        for (const std::string& pathName : c.paths) {
            const std::string where = c.what + " on the " + pathName + " path";
            const Decoded d = decodeOn(c.bytes, pathName);
            expectEnded(d.error, c.error, where);
            EXPECT_LE(d.spent, c.mostSpent) << where;
            EXPECT_GE(d.spent, c.leastSpent) << where;
            if (pathName == "frames" && c.error.empty()) EXPECT_EQ(d.frames, c.frames) << where;
            if (!GifDecoder::isGif(c.bytes)) EXPECT_LE(ImageCodec::lastPngBytesReadForTesting(), c.mostRead) << where;
        }
    }
}

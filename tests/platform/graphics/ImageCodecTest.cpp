// Decoding and encoding pictures: damaged data, the pixel budget, EXIF orientation, named resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <cairo.h>
#include <turbojpeg.h>
#include <zlib.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/graphics/InterlacedPng.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageCodec;
using platform::Rect;

const Color kCodecRed = Color::rgb(255, 0, 0);
const Color kCodecBlue = Color::rgb(0, 0, 255);

// 40 × 20 pixels: the top half red, the bottom half blue.
Image twoBands() {
    // The context has an alpha channel, but the two fills cover all of it. The opacity test relies
    // on that: this picture's PNG has to decode as opaque.
    GraphicsContext ctx({40, 20}, false, 1.0);
    ctx.fillRect({0, 0, 40, 10}, kCodecRed);
    ctx.fillRect({0, 10, 40, 10}, kCodecBlue);
    return ctx.image();
}

// The default of 0.12, about 30 steps of an 8-bit value, leaves room for JPEG's losses. The PNG
// tests pass tighter limits.
bool nearColor(const Color& c, const Color& want, double tolerance = 0.12) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}

// Taking ints lets callers write values above 127 without a narrowing error, and pushing them one
// at a time keeps the zeros, which a C string would end at.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// An APP1 segment holding an EXIF block with one orientation entry, in either byte order.
std::string exifSegment(int orientation, bool bigEndian) {
    // Both blocks are 26 bytes and differ only in byte order: the mark, the number 42, the
    // directory's offset 8, one entry and a zero for no further directory. The orientation is a
    // 16-bit value, so it sits in the first two of the entry's four value bytes.
    std::string tiff = bigEndian ? bytes({'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0,
                                          orientation, 0, 0, 0, 0, 0, 0})
                                 : bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                          orientation, 0, 0, 0, 0, 0, 0, 0});
    // The explicit 6 keeps the two zero bytes; without it the string would end after "Exif".
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written as
    // 0x00 0x22.
    std::size_t length = payload.size() + 2;
    return bytes({0xFF, 0xE1, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) + payload;
}

std::string withExif(const std::string& jpeg, int orientation, bool bigEndian) {
    // The first two bytes are the start marker, so the segment lands ahead of every other one.
    return jpeg.substr(0, 2) + exifSegment(orientation, bigEndian) + jpeg.substr(2);
}

class ImageCodecTest : public testsupport::PlatformTest {};

TEST_F(ImageCodecTest, JpegRoundTripKeepsSizeAndColours) {
    auto jpeg = ImageCodec::encodeJPEG(twoBands(), 0.9);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(ImageCodec::sniff(*jpeg), ImageCodec::Format::JPEG);
    auto decoded = ImageCodec::decode(*jpeg);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.pixelWidth(), 40);
    EXPECT_EQ(decoded.image.pixelHeight(), 20);
    // The probes stay well away from row 10, where compression blurs one band into the other.
    EXPECT_TRUE(nearColor(decoded.image.colorAt(20, 2), kCodecRed));
    EXPECT_TRUE(nearColor(decoded.image.colorAt(20, 17), kCodecBlue));
}

TEST_F(ImageCodecTest, GreyscaleJpegDecodesToGrey) {
    unsigned char grey[16 * 8];
    // Each level fills exactly one 8 × 8 block, so neither bleeds into the other and the narrow
    // tolerance below can hold.
    for (int i = 0; i < 16 * 8; ++i) grey[i] = i % 16 < 8 ? 40 : 220;
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, TurboJPEG allocates the output itself. It is copied into the
    // string before tjFree releases it.
    ASSERT_EQ(tjCompress2(handle, grey, 16, 16, 8, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 95, 0), 0);
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    auto r = ImageCodec::decode(bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(nearColor(r.image.colorAt(2, 4), Color::rgb(40, 40, 40), 0.05));
    EXPECT_TRUE(nearColor(r.image.colorAt(13, 4), Color::rgb(220, 220, 220), 0.05));
}

TEST_F(ImageCodecTest, PngRoundTripKeepsTransparency) {
    GraphicsContext ctx({4, 4}, false, 1.0);
    // cairo keeps colours multiplied by their alpha while PNG stores them unmultiplied, so
    // half-transparent pixels are converted both ways; 0.02 covers the rounding.
    ctx.fillRect({0, 0, 2, 4}, Color{0.2, 0.6, 1.0, 0.5});
    auto png = ImageCodec::encodePNG(ctx.image());
    ASSERT_TRUE(png);
    auto decoded = ImageCodec::decode(*png);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_TRUE(nearColor(decoded.image.colorAt(0, 0), Color{0.2, 0.6, 1.0, 0.5}, 0.02));
    EXPECT_EQ(decoded.image.colorAt(3, 3).alpha, 0);
}

TEST_F(ImageCodecTest, DamagedDataGivesAnErrorNotACrash) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.9);
    std::string png = *ImageCodec::encodePNG(twoBands());
    std::string badSignature = png;
    badSignature[1] = 'X';
    std::string badHeaderCrc = png;
    // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so the CRC
    // is bytes 29 to 32.
    badHeaderCrc[29] = static_cast<char>(badHeaderCrc[29] ^ 0x55);  // inside the IHDR chunk's CRC
    std::string badWidth = png;
    // The header's data starts at byte 16 with the width, four bytes long.
    badWidth[16] = badWidth[17] = badWidth[18] = badWidth[19] = 0;  // width 0 (the CRC then fails too)
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG header only", jpeg.substr(0, 40)},
        {"JPEG start marker and noise", bytes({0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37, 0x42})},
        {"PNG with a wrong signature", badSignature},
        {"PNG with a damaged header chunk", badHeaderCrc},
        {"PNG with width 0", badWidth},
        {"truncated PNG", png.substr(0, png.size() - 30)},
        {"PNG signature only", png.substr(0, 8)},
    };
    for (const auto& c : cases) {
        // A failure has to show in all three ways: not ok, a null picture and an error text. No
        // half-decoded picture may come back.
        auto r = ImageCodec::decode(c.data);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.image.isNull()) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
    }
}

TEST_F(ImageCodecTest, PicturesAboveThePixelBudgetAreRefusedOrScaledDown) {
    const std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.8);  // 40 × 20
    const std::string png = *ImageCodec::encodePNG(twoBands());
    struct Case {
        std::uint64_t maxPixels;
        int jpegWidth, jpegHeight;  // 0: refused
        bool pngDecodes;
    };
    // 40 × 20 is 800 pixels, so a budget of exactly 800 is enough. At 799 half size (200 pixels)
    // fits; at 199 that is one too many and a quarter (50) is taken. At 15 an eighth, 5 × 3, fits
    // exactly, and at 14 nothing does.
    const std::vector<Case> cases = {
        {800, 40, 20, true},
        {799, 20, 10, false},  // 1/2
        {199, 10, 5, false},   // 1/4
        {15, 5, 3, false},     // 1/8, sides rounded up
        {14, 0, 0, false},
    };
    for (const auto& c : cases) {
        ImageCodec::Options options;
        options.maxPixels = c.maxPixels;
        auto j = ImageCodec::decode(jpeg, options);
        // The budget error is expected only once even an eighth of the size is too large.
        if (c.jpegWidth == 0) {
            EXPECT_FALSE(j.ok()) << c.maxPixels;
            EXPECT_NE(j.error.find("pixel budget"), std::string::npos) << j.error;
        } else {
            ASSERT_TRUE(j.ok()) << c.maxPixels << " " << j.error;
            EXPECT_EQ(j.image.pixelWidth(), c.jpegWidth) << c.maxPixels;
            EXPECT_EQ(j.image.pixelHeight(), c.jpegHeight) << c.maxPixels;
            EXPECT_TRUE(j.image.isOpaque());
            // Still the two bands, top and bottom.
            EXPECT_GT(j.image.colorAt(0, 0).red, 0.8);
            EXPECT_GT(j.image.colorAt(0, c.jpegHeight - 1).blue, 0.8);
        }
        // With the same options but no leave to reduce, a PNG over the budget is refused where the
        // JPEG shrinks.
        auto p = ImageCodec::decode(png, options);
        EXPECT_EQ(p.ok(), c.pngDecodes) << c.maxPixels;
        if (!c.pngDecodes) {
            EXPECT_NE(p.error.find("pixel budget"), std::string::npos) << p.error;
        }
        // Asked to, a PNG is read reduced as a JPEG is: each pixel the average of its block.
        options.reducePNGToFit = true;
        // The reduced PNG must follow the JPEG's column of the table, refusal at 14 included.
        auto reduced = ImageCodec::decode(png, options);
        EXPECT_EQ(reduced.ok(), c.jpegWidth != 0) << c.maxPixels << " " << reduced.error;
        if (!reduced.ok()) continue;
        EXPECT_EQ(reduced.image.pixelWidth(), c.jpegWidth) << c.maxPixels;
        EXPECT_EQ(reduced.image.pixelHeight(), c.jpegHeight) << c.maxPixels;
        // Only the corners are probed because a middle row can mix the bands. At 1/8 the second
        // row averages source rows 8 to 15, red and blue together, while the last takes rows 16 to
        // 19 alone. Those four must be averaged as four, or the blue would come out too dark.
        EXPECT_TRUE(nearColor(reduced.image.colorAt(c.jpegWidth - 1, 0), kCodecRed, 0.02)) << c.maxPixels;
        EXPECT_TRUE(nearColor(reduced.image.colorAt(c.jpegWidth - 1, c.jpegHeight - 1), kCodecBlue, 0.02)) << c.maxPixels;
    }
}

// An interlaced PNG over the budget is read reduced too, pass by pass, into exactly the picture the
// same PNG without interlacing makes: every pixel the average of its block, the blocks at the right
// and bottom edges cut short.
TEST_F(ImageCodecTest, AnInterlacedPngIsReadReducedLikeAnyOther) {
    // That is 26 593 pixels. At 1/8 the result is 26 × 17, its last column made from 3 source
    // columns and its last row from 3 source rows, so both cut-off edges are exercised.
    const int width = 203, height = 131;  // no side a multiple of 8
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // A fixed seed gives the same noise on every run. In noise nearly every pixel differs from its
    // neighbours, so one averaged into the wrong block changes the result.
    std::uint32_t state = 5;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, in bytes, because cairo may pad them beyond width × 4.
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                    static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
        // The generator wraps around at 32 bits. Its upper 24 bits become the colour, and the top
        // byte is set to 0xFF.
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | ((state = state * 1664525u + 1013904223u) >> 8);
    }
    // cairo has to be told that the pixels were changed directly rather than through its own
    // drawing calls.
    cairo_surface_mark_dirty(surface);
    const Image noise = Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    const std::string plain = *ImageCodec::encodePNG(noise);
    const std::string interlaced = testsupport::interlacedPng(noise);
    // Makes sure the helper really wrote a different file; comparing a PNG with itself would prove
    // nothing.
    ASSERT_NE(plain, interlaced);
    // Budgets that take 1/2, 1/4 and 1/8.
    for (std::uint64_t maxPixels : {width * height / 2ull, width * height / 10ull, width * height / 40ull}) {
        // The budgets are 13 296, 2 659 and 664 pixels. Half size is 102 × 66 = 6 732, a quarter
        // 51 × 33 = 1 683 and an eighth 26 × 17 = 442, so each budget takes the next step down.
        ImageCodec::Options options;
        options.maxPixels = maxPixels;
        options.reducePNGToFit = true;
        const auto expected = ImageCodec::decode(plain, options), got = ImageCodec::decode(interlaced, options);
        ASSERT_TRUE(expected.ok()) << expected.error;
        ASSERT_TRUE(got.ok()) << maxPixels << ": " << got.error;
        ASSERT_EQ(got.image.pixelWidth(), expected.image.pixelWidth()) << maxPixels;
        ASSERT_EQ(got.image.pixelHeight(), expected.image.pixelHeight()) << maxPixels;
        // Shows that a reduction took place, so the comparison below is not between two full-size
        // pictures.
        EXPECT_LT(got.image.pixelWidth(), width);
        // Colours are compared exactly, without a tolerance: both files hold the same pixels, so
        // the order in which they arrive must not change even the rounding. Counting gives one
        // failure per budget instead of one per pixel.
        int differing = 0;
        for (int y = 0; y < got.image.pixelHeight(); ++y)
            for (int x = 0; x < got.image.pixelWidth(); ++x)
                differing += got.image.colorAt(x, y) == expected.image.colorAt(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << maxPixels;
    }
    // Within the budget it decodes whole, as it did.
    const auto whole = ImageCodec::decode(interlaced);
    ASSERT_TRUE(whole.ok()) << whole.error;
    // PNG loses nothing, so the pixel must equal the source exactly.
    EXPECT_EQ(whole.image.colorAt(7, 9), noise.colorAt(7, 9));
}

TEST_F(ImageCodecTest, OpacityFollowsTheFormatAndAlpha) {
    struct Case {
        const char* name;
        std::string bytes;
        bool opaque;
    };
    // The format alone does not decide: a JPEG is opaque, having no alpha, while a PNG depends on
    // the pixels it holds.
    const std::vector<Case> cases = {
        {"JPEG", *ImageCodec::encodeJPEG(twoBands(), 0.8), true},
        {"PNG of opaque pixels", *ImageCodec::encodePNG(twoBands()), true},
        {"PNG with transparent pixels", *ImageCodec::encodePNG(Image::blank({4, 4})), false},
    };
    for (const auto& c : cases) {
        auto r = ImageCodec::decode(c.bytes);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(r.image.isOpaque(), c.opaque) << c.name;
    }
    // The null picture stays not opaque even when asked to be.
    EXPECT_FALSE(Image().withOpaque(true).isOpaque());
}

TEST_F(ImageCodecTest, AHugeDeclaredSizeIsRefusedBeforeDecoding) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.8);
    std::size_t sof = jpeg.find(bytes({0xFF, 0xC0}));
    // Without this marker the writes below would fall outside the string, so the test stops here.
    ASSERT_NE(sof, std::string::npos);
    // Height and width follow the segment length and the precision byte: 65000 × 65000, more than
    // any camera makes, too many pixels even at 1/8.
    jpeg[sof + 5] = static_cast<char>(0xFD);
    // 0xFD 0xE8 is 65000, high byte first. The marker takes 2 bytes, the length 2 and the
    // precision 1, which puts the height at offset 5 and the width at offset 7.
    jpeg[sof + 6] = static_cast<char>(0xE8);
    jpeg[sof + 7] = static_cast<char>(0xFD);
    jpeg[sof + 8] = static_cast<char>(0xE8);
    auto r = ImageCodec::decode(jpeg);
    EXPECT_FALSE(r.ok());
    // This refusal carries a message of its own, apart from the "pixel budget" error that smaller
    // pictures over the limit get.
    EXPECT_NE(r.error.find("camera"), std::string::npos) << r.error;
}

// PNG stores its lengths and sizes high byte first. Each byte is cut down to 0 to 255 before it
// goes to bytes().
std::string bigEndian32(std::uint32_t value) {
    return bytes({static_cast<int>(value >> 24), static_cast<int>(value >> 16 & 0xFF),
                  static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value & 0xFF)});
}

using testsupport::pngChunk;

// More than libpng needs for a small picture (its structures, the inflate window, a few rows), and
// far less than one large chunk or one inflated text.
constexpr std::size_t kSmallPictureDecoderBytes = 1'000'000;

TEST_F(ImageCodecTest, AChunkClaimingHugeLengthIsRefusedBeforeItsMemoryIsTaken) {
    // The signature and the header chunk of a real picture (33 bytes), then a chunk whose length
    // field claims 1.3 GB but which ends after 58 bytes: 99 bytes in all. libpng would allocate
    // the claimed length of these chunk types before reading their data.
    const std::string head = ImageCodec::encodePNG(twoBands())->substr(0, 33);
    for (const std::string type : {"tEXt", "zTXt", "iTXt", "eXIf", "sPLT", "pCAL", "sCAL", "iCCP", "prVt"}) {
        // The 33 bytes of head, 4 of length, 4 of type and 58 of data make the 99 checked below.
        const std::string png = head + bigEndian32(1'300'000'000) + type + std::string(58, 'x');
        ASSERT_EQ(png.size(), 99u);
        auto r = ImageCodec::decode(png);
        EXPECT_FALSE(r.ok()) << type;
        EXPECT_NE(r.error, "") << type;
        // The peak belongs to the latest decode, so it has to be read before anything else is
        // decoded.
        EXPECT_LT(ImageCodec::lastPngDecoderPeakBytesForTesting(), kSmallPictureDecoderBytes) << type << ": " << r.error;
    }
}

TEST_F(ImageCodecTest, CompressedTextsLeaveThePictureReadableWithoutTheirMemory) {
    // 40 compressed texts, each of 7 KB that inflate to 7.9 MB: a 300 KB file whose texts would
    // take 316 MB if the decoder kept them.
    std::string inflated(7'900'000, 'a');
    // zlib needs room for the worst case up front. `deflatedSize` goes in as that capacity and
    // comes back as the bytes used, and the string is then cut to it.
    std::string deflated(compressBound(static_cast<uLong>(inflated.size())), '\0');
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
                        reinterpret_cast<const Bytef*>(inflated.data()), static_cast<uLong>(inflated.size()), 9),
              Z_OK);
    deflated.resize(deflatedSize);
    // The zero byte ends the keyword, so it has to be added apart from the literal, which would
    // lose it.
    const std::string keyword = std::string("Comment") + '\0';
    struct Case {
        const char* type;
        std::string data;
    } cases[] = {
        {"zTXt", keyword + '\0' + deflated},                      // compression method 0
        {"iTXt", keyword + bytes({1, 0, 0, 0}) + deflated},       // compressed, method 0, no language
    };
    const std::string png = *ImageCodec::encodePNG(twoBands());
    for (const auto& c : cases) {
        std::string texts;
        // All 40 chunks are sound, so the decoder has to pass over them rather than fail.
        for (int i = 0; i < 40; ++i) texts += pngChunk(c.type, c.data);
        // The first 33 bytes are the signature and the header chunk, so the texts come before any
        // picture data and the decoder has to get past them first.
        auto r = ImageCodec::decode(png.substr(0, 33) + texts + png.substr(33));
        ASSERT_TRUE(r.ok()) << c.type << ": " << r.error;
        // Low memory use alone would not do, since refusing the file would achieve it too; the
        // picture itself must still come out right.
        EXPECT_EQ(r.image.pixelWidth(), 40) << c.type;
        EXPECT_TRUE(nearColor(r.image.colorAt(5, 15), kCodecBlue)) << c.type;
        EXPECT_LT(ImageCodec::lastPngDecoderPeakBytesForTesting(), kSmallPictureDecoderBytes) << c.type;
    }
}

TEST_F(ImageCodecTest, ATextChunkOfAnySizeLeavesThePictureReadable) {
    const std::string png = *ImageCodec::encodePNG(twoBands());
    // Unlike the chunks with a false length above, these hold all the data they declare. Size
    // alone is then no ground for refusal: 9 MB of text must leave the picture as readable as 1
    // 000 bytes do.
    for (std::size_t length : {std::size_t{1000}, std::size_t{9'000'000}}) {
        const std::string text = std::string("Comment") + '\0' + std::string(length, 'x');
        auto r = ImageCodec::decode(png.substr(0, 33) + pngChunk("tEXt", text) + png.substr(33));
        ASSERT_TRUE(r.ok()) << length << ": " << r.error;
        EXPECT_EQ(r.image.pixelWidth(), 40);
        EXPECT_TRUE(nearColor(r.image.colorAt(5, 15), kCodecBlue)) << length;
    }
}

// A PNG written by hand, 8 bits a sample: colour type 0 (grey), 2 (RGB), 3 (palette, `palette`
// holding its RGB entries) or 6 (RGBA), Adam7-interlaced when asked. `samples(x, y)` gives the
// bytes of one pixel.
std::string handMadePng(int width, int height, int colorType, bool interlaced,
                        const std::function<std::string(int, int)>& samples, const std::string& palette = {}) {
    // The first column and row a pass covers, and its steps across and down.
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Together the seven passes visit each pixel once, every pass filling gaps left by those
    // before it. Without interlacing one pass with steps of 1 covers the whole picture.
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                    {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                    {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    std::string raw;
    // In a 3 × 2 picture the passes starting at x = 4, y = 4 and y = 2 are empty. The check
    // matters most for x = 4: its row loop would still run and add a filter byte with no pixels
    // behind it, shifting everything after.
    for (const auto& pass : passes) {
        if (pass.x0 >= width || pass.y0 >= height) continue;  // an empty pass has no rows at all
        for (int y = pass.y0; y < height; y += pass.dy) {
            raw.push_back(0);  // no filter
            for (int x = pass.x0; x < width; x += pass.dx) raw += samples(x, y);
        }
    }
    std::string deflated(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    deflated.resize(deflatedSize);
    // The last five bytes are 8 bits a sample, the colour type, the compression and filter
    // methods, both 0, and the interlace flag.
    const std::string header = bigEndian32(static_cast<std::uint32_t>(width)) +
                                bigEndian32(static_cast<std::uint32_t>(height)) +
                                bytes({8, colorType, 0, 0, interlaced ? 1 : 0});
    // The palette has to come before the picture data that refers to it, and it is written only
    // when one was given.
    return bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + pngChunk("IHDR", header) +
           (palette.empty() ? std::string() : pngChunk("PLTE", palette)) + pngChunk("IDAT", deflated) +
           pngChunk("IEND", "");
}

std::string solidJpeg(int width, int height, const Color& color) {
    return *ImageCodec::encodeJPEG(Image::filled(color, {double(width), double(height)}), 0.95);
}

TEST_F(ImageCodecTest, EveryPixelComesFromThePictureNotFromEarlierMemory) {
    // The decoders write straight into memory that is not cleared first: a pixel they left out
    // would show what an earlier picture of the same size held there.
    auto sample = [](int v) { return static_cast<char>(v & 0xFF); };
    // The formulas serve twice, as the bytes written into the files and as the colours expected
    // back, so changing one changes both sides. Their values vary from pixel to pixel, so a row or
    // column in the wrong place shows.
    auto grey = [](int x, int y) { return (x * 37 + y * 11) % 256; };
    auto red = [](int x, int) { return (x * 20) % 256; };
    auto green = [](int, int y) { return (y * 23) % 256; };
    auto blue = [](int x, int y) { return ((x + y) * 9) % 256; };
    const std::string palette = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250});
    const Color paletteColors[] = {Color::rgb(255, 0, 0), Color::rgb(0, 255, 0), Color::rgb(0, 0, 255),
                                   Color::rgb(250, 250, 250)};
    auto greyPng = [&](int w, int h, bool interlaced) {
        return handMadePng(w, h, 0, interlaced, [&](int x, int y) { return std::string(1, sample(grey(x, y))); });
    };
    auto rgbPng = [&](int w, int h, bool interlaced) {
        return handMadePng(w, h, 2, interlaced, [&](int x, int y) {
            return std::string{sample(red(x, y)), sample(green(x, y)), sample(blue(x, y))};
        });
    };
    auto rgbaPng = [&](int w, int h, bool interlaced) {
        return handMadePng(w, h, 6, interlaced, [&](int x, int y) {
            // Odd columns are opaque and even ones have alpha 128, so each row mixes both kinds.
            // rgbaColor below repeats this rule and must change with it.
            return std::string{sample(red(x, y)), sample(green(x, y)), sample(blue(x, y)), sample(x % 2 ? 255 : 128)};
        });
    };
    auto palettePng = [&](int w, int h, bool interlaced) {
        // Neighbouring pixels take different entries, running 0, 1, 2, 3 along a row and starting
        // one later on the next.
        return handMadePng(
            w, h, 3, interlaced, [](int x, int y) { return std::string(1, static_cast<char>((x + y) % 4)); }, palette);
    };
    auto greyColor = [&](int x, int y) { return Color::rgb(grey(x, y), grey(x, y), grey(x, y)); };
    auto rgbColor = [&](int x, int y) { return Color::rgb(red(x, y), green(x, y), blue(x, y)); };
    auto rgbaColor = [&](int x, int y) {
        Color c = rgbColor(x, y);
        c.alpha = x % 2 ? 1.0 : 128 / 255.0;
        return c;
    };
    auto paletteColor = [&](int x, int y) { return paletteColors[(x + y) % 4]; };
    auto teal = [](int, int) { return Color::rgb(0, 128, 128); };

    // `tolerance` follows what the format loses: most for JPEG, a little for half-transparent PNG
    // pixels, whose colours are rounded when multiplied by alpha, and least for opaque PNG.
    struct Case {
        const char* name;
        int width, height;
        std::string bytes;
        std::function<Color(int, int)> expected;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"JPEG", 37, 21, solidJpeg(37, 21, Color::rgb(0, 128, 128)), teal, 0.04},
        {"grey PNG", 37, 21, greyPng(37, 21, false), greyColor, 0.01},
        {"RGB PNG", 37, 21, rgbPng(37, 21, false), rgbColor, 0.01},
        {"RGBA PNG", 37, 21, rgbaPng(37, 21, false), rgbaColor, 0.02},
        {"palette PNG", 37, 21, palettePng(37, 21, false), paletteColor, 0.01},
        {"interlaced grey PNG", 37, 21, greyPng(37, 21, true), greyColor, 0.01},
        {"interlaced RGB PNG", 37, 21, rgbPng(37, 21, true), rgbColor, 0.01},
        {"interlaced RGBA PNG", 37, 21, rgbaPng(37, 21, true), rgbaColor, 0.02},
        {"interlaced palette PNG", 37, 21, palettePng(37, 21, true), paletteColor, 0.01},
        // Narrower than some passes: those passes hold no pixel at all.
        {"interlaced RGB PNG of 3 × 2", 3, 2, rgbPng(3, 2, true), rgbColor, 0.01},
    };
    // The picture let go first is solid magenta, far from the teal of the JPEG case, so memory
    // showing through there would fail the comparison.
    for (const auto& c : cases) {
        // A picture of the same size decoded and let go just before: its memory is the likeliest
        // to be handed to the next one.
        ASSERT_TRUE(ImageCodec::decode(solidJpeg(c.width, c.height, Color::rgb(255, 0, 255))).ok()) << c.name;
        auto r = ImageCodec::decode(c.bytes);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        ASSERT_EQ(r.image.pixelWidth(), c.width) << c.name;
        ASSERT_EQ(r.image.pixelHeight(), c.height) << c.name;
        // Only the first wrong pixel is described and the rest are counted; a picture of 37 × 21
        // could otherwise print 777 failures.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const Color got = r.image.colorAt(x, y), want = c.expected(x, y);
                if (nearColor(got, want, c.tolerance)) continue;
                if (wrong++ == 0) {
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " is " << got.red << " " << got.green
                                  << " " << got.blue << " " << got.alpha << ", not " << want.red << " " << want.green
                                  << " " << want.blue << " " << want.alpha;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(ImageCodecTest, ExifOrientationIsAppliedSoThePhotoIsUpright) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.9);
    // `width` and `height` are those after turning, so the quarter turns, 6 and 8, swap 40 × 20
    // into 20 × 40.
    struct Case {
        int orientation;
        bool bigEndian;
        int width, height;
        int redX, redY, blueX, blueY;  // a pixel of each band after turning
    } cases[] = {
        {1, false, 40, 20, 20, 2, 20, 17},
        {3, false, 40, 20, 20, 17, 20, 2},   // turned half a turn: red at the bottom
        {6, false, 20, 40, 17, 20, 2, 20},   // turned right: the top row is now the right edge
        {6, true, 20, 40, 17, 20, 2, 20},
        {8, true, 20, 40, 2, 20, 17, 20},    // turned left: the top row is now the left edge
        {4, false, 40, 20, 20, 17, 20, 2},   // mirrored top to bottom
    };
    // Traced for orientation 6: the stored pixel (20, 2), in the red band, moves to x = 19 - 2 =
    // 17 and y = 20, and the blue one at (20, 17) moves to x = 2.
    for (const auto& c : cases) {
        std::string photo = withExif(jpeg, c.orientation, c.bigEndian);
        // The reader is checked by itself first, so a failure tells a misread tag from a wrong
        // turn.
        EXPECT_EQ(ImageCodec::exifOrientation(photo), c.orientation);
        auto r = ImageCodec::decode(photo);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.image.pixelWidth(), c.width) << c.orientation;
        EXPECT_EQ(r.image.pixelHeight(), c.height) << c.orientation;
        EXPECT_TRUE(nearColor(r.image.colorAt(c.redX, c.redY), kCodecRed)) << c.orientation;
        EXPECT_TRUE(nearColor(r.image.colorAt(c.blueX, c.blueY), kCodecBlue)) << c.orientation;
    }
}

TEST_F(ImageCodecTest, AnOrientationWrittenIntoAJpegIsReadBackAndApplied) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.9);
    std::string turned = ImageCodec::withExifOrientation(jpeg, 6);
    // The whole file is compared byte for byte, which fixes the little-endian form and the place
    // right after the start marker.
    EXPECT_EQ(turned, withExif(jpeg, 6, false));  // as a camera writes it
    auto r = ImageCodec::decode(turned);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.pixelWidth(), 20);
    // Orientations run from 1 to 8, so 9 is not written and the data comes back unchanged. The
    // same goes for data that is not a JPEG.
    EXPECT_EQ(ImageCodec::withExifOrientation(jpeg, 9), jpeg);
    EXPECT_EQ(ImageCodec::withExifOrientation("not a picture", 6), "not a picture");
}

TEST_F(ImageCodecTest, AFullResolutionDecodeRefusesAJpegOverTheBudget) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.9);  // 40 × 20
    ImageCodec::Options options;
    // The full 800 pixels are too many but half size, 200, fits, so only the option below decides
    // between shrinking and refusing.
    options.maxPixels = 400;
    EXPECT_TRUE(ImageCodec::decode(jpeg, options).ok()) << "shrunk to fit by default";
    options.reduceJPEGToFit = false;
    auto r = ImageCodec::decode(jpeg, options);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("pixel budget"), std::string::npos) << r.error;
}

TEST_F(ImageCodecTest, ADamagedExifBlockLeavesThePhotoAsStored) {
    std::string jpeg = *ImageCodec::encodeJPEG(twoBands(), 0.9);
    std::string segment = exifSegment(6, false);
    // The marker and length take 4 bytes and "Exif" with its zeros 6, so the offset field is bytes
    // 14 to 17, low byte first. Setting its third byte turns 8 into 0x00FF0008, over 16 million.
    segment[16] = static_cast<char>(0xFF);  // the first directory's offset now points far outside
    std::string photo = jpeg.substr(0, 2) + segment + jpeg.substr(2);
    // 1 means upright as stored, so a block that cannot be read counts as having no orientation
    // and the photo still decodes at its full 40 pixels of width.
    EXPECT_EQ(ImageCodec::exifOrientation(photo), 1);
    auto r = ImageCodec::decode(photo);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.pixelWidth(), 40);
}

TEST_F(ImageCodecTest, EncodingTheNullPictureGivesNothing) {
    // Both encoders return an empty optional here, so callers have to test the result before using
    // it.
    EXPECT_FALSE(ImageCodec::encodeJPEG(Image(), 0.5));
    EXPECT_FALSE(ImageCodec::encodePNG(Image()));
}

TEST_F(ImageCodecTest, JpegQualityChangesTheSize) {
    GraphicsContext ctx({64, 64}, true, 1.0);
    // Narrow stripes of changing colour are costly to compress, so low quality has plenty of
    // detail to drop. `i` stops at 60, which keeps the channels between 0 and 255.
    for (int i = 0; i < 64; i += 4) ctx.fillRect({double(i), 0, 2, 64}, Color::rgb(i * 4, 255 - i * 4, 90));
    auto low = ImageCodec::encodeJPEG(ctx.image(), 0.1), high = ImageCodec::encodeJPEG(ctx.image(), 1.0);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}

TEST_F(ImageCodecTest, NamedPicturesComeFromTheResourcesWithTheirScale) {
    // The folder may not exist yet, and the picture is written straight into it.
    std::filesystem::create_directories(platform::HomeFolder::resourceOverlay());
    ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "dot@2x.png",
                                              *ImageCodec::encodePNG(twoBands())));
    // The loader is shared by the whole process, so it is taken out again before the first
    // assertion. A failed ASSERT returns at once and would otherwise leave it in place for later
    // tests.
    ImageCodec::installNamedLoader();
    Image dot = Image::named("dot");
    Image::setNamedLoader({});
    ASSERT_FALSE(dot.isNull());
    // The "@2x" in the file name gives the scale, making the 40 pixels 20 points wide. The name
    // reported is the one asked for, without suffix or extension.
    EXPECT_EQ(dot.scale(), 2.0);
    EXPECT_EQ(dot.size().width, 20);
    EXPECT_EQ(dot.name(), "dot");
}

}  // namespace

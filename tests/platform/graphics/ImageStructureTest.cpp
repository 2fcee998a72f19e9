// The structural check of JPEG and PNG bytes: whole pictures pass, and damaged, cut or oversized
// ones are refused without decoding.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"

namespace {
using platform::GraphicsContext;
using platform::ImageCodec;

// Builds one small valid JPEG or PNG in memory, then cuts it or patches single header bytes and
// asks the structural check for its verdict, where an empty string means the picture passes. The
// patches rely on fixed offsets: PNG fields are counted from the header chunk, JPEG fields from
// the frame header that jpegFrameHeader finds. After a PNG header field is changed its checksum is
// renewed, so that the check cannot refuse the file for the checksum alone. Two tests also decode,
// to see that the check and the decoder agree.
std::string picture(bool jpeg) {
    GraphicsContext ctx({24, 16}, false, 1.0);
    ctx.fillRect({0, 0, 24, 8}, platform::Color::rgb(200, 30, 30));
    ctx.fillRect({0, 8, 24, 8}, platform::Color::rgb(30, 30, 200));
    auto bytes = jpeg ? ImageCodec::encodeJPEG(ctx.image(), 0.8) : ImageCodec::encodePNG(ctx.image());
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

// Writes the number with its highest byte first, as PNG stores it, over four bytes that must
// already exist in the string.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Rewrites the CRC of the PNG chunk starting at `at` (its length field) so that only the change
// made to its data is under test.
void fixCrc(std::string& png, std::size_t at) {
    // The casts keep bytes above 127 from turning negative and spoiling the sum. The length must
    // still be the true one, because it decides where the checksum is written.
    const std::uint32_t length = (static_cast<unsigned char>(png[at]) << 24) |
                                 (static_cast<unsigned char>(png[at + 1]) << 16) |
                                 (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    // The checksum covers the chunk's type and data but not its length field. For the header chunk
    // at 8, with 13 data bytes, that is 17 bytes from offset 12, and the result goes to offset 29.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    put32(png, at + 8 + length, static_cast<std::uint32_t>(crc));
}

// Returns the offset of the FF C0 marker, searching after the two-byte start marker. From there
// the segment length is at +2, the height at +5 and the width at +7, each in two bytes, high byte
// first. If none is found the test is marked failed and 0 is returned.
std::size_t jpegFrameHeader(const std::string& jpeg) {
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) return i;
    }
    ADD_FAILURE() << "no baseline frame header";
    return 0;
}

TEST(ImageStructureTest, WholePicturesPassAndDecode) {
    for (bool jpeg : {true, false}) {
        const std::string bytes = picture(jpeg);
        EXPECT_EQ(ImageCodec::structuralProblem(bytes), "") << (jpeg ? "JPEG" : "PNG");
        EXPECT_TRUE(ImageCodec::decode(bytes).ok());
    }
}

TEST(ImageStructureTest, EveryCutPictureIsRefused) {
    for (bool jpeg : {true, false}) {
        const std::string bytes = picture(jpeg);
        // Starts at no bytes and stops one short of the whole, so even the loss of the last byte
        // must be noticed.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            EXPECT_FALSE(ImageCodec::isStructurallyWhole(bytes.substr(0, length)))
                << (jpeg ? "JPEG" : "PNG") << " cut to " << length << " of " << bytes.size();
        }
    }
}

TEST(ImageStructureTest, DamagedOrOversizedPicturesAreRefused) {
    const std::string png = picture(false);
    const std::string jpeg = picture(true);
    const std::size_t ihdr = 8;  // the header chunk follows the signature
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    // Each maker edits its own copy, so the cases do not affect one another.
    const Case cases[] = {
        {"no bytes", [] { return std::string(); }},
        {"an HTML error page", [] { return std::string("<html><body>404 Not Found</body></html>"); }},
        {"PNG signature only", [&] { return png.substr(0, 8); }},
        {"PNG with one data byte flipped (CRC)",
         [&] {
             std::string b = png;
             const std::size_t idat = b.find("IDAT");
             // Four bytes of type precede the data, so this is the third data byte. XOR with a
             // nonzero value is certain to change it, and the checksum is left stale on purpose.
             b[idat + 6] = static_cast<char>(b[idat + 6] ^ 0x5A);
             return b;
         }},
        {"PNG of width 0",
         [&] {
             std::string b = png;
             // The chunk's data begins 8 bytes in, after length and type: width first, height at
             // +12, depth at +16.
             put32(b, ihdr + 8, 0);
             fixCrc(b, ihdr);
             return b;
         }},
        {"PNG of 100000 x 100000 pixels",
         [&] {
             std::string b = png;
             // The product is 10,000,000,000 pixels, which no longer fits in 32 bits.
             put32(b, ihdr + 8, 100000);
             put32(b, ihdr + 12, 100000);
             fixCrc(b, ihdr);
             return b;
         }},
        {"PNG with a chunk length past the end",
         [&] {
             std::string b = png;
             // The length field sits four bytes before the type. fixCrc is not called here, as it
             // would follow the false length far outside the string.
             const std::size_t idat = b.find("IDAT") - 4;
             put32(b, idat, 0x7FFFFFF0u);
             return b;
         }},
        {"PNG with a bad colour depth",
         [&] {
             std::string b = png;
             b[ihdr + 16] = 3;  // depth 3
             fixCrc(b, ihdr);
             return b;
         }},
        {"PNG without its end chunk", [&] { return png.substr(0, png.size() - 12); }},
        {"JPEG without its end marker", [&] { return jpeg.substr(0, jpeg.size() - 2); }},
        {"JPEG of height 0",
         [&] {
             std::string b = jpeg;
             const std::size_t sof = jpegFrameHeader(b);
             b[sof + 5] = 0;
             b[sof + 6] = 0;
             return b;
         }},
        {"JPEG wider than the decoder takes",
         [&] {
             std::string b = jpeg;
             const std::size_t sof = jpegFrameHeader(b);
             // Gives a width of 0xFFF0, or 65520, which the 16-bit field can still hold.
             b[sof + 7] = static_cast<char>(0xFF);
             b[sof + 8] = static_cast<char>(0xF0);
             return b;
         }},
        {"JPEG of 20000 x 20000, more than any camera makes (1/8 of it would fit the budget)",
         [&] {
             std::string b = jpeg;
             const std::size_t sof = jpegFrameHeader(b);
             // 20000 is 78 * 256 + 32, so 78 goes to the high bytes and 32 to the low ones. At 1/8
             // the picture would be only 2500 by 2500.
             b[sof + 5] = b[sof + 7] = static_cast<char>(20000 >> 8);
             b[sof + 6] = b[sof + 8] = static_cast<char>(20000 & 0xFF);
             return b;
         }},
        {"JPEG with a segment length past the end",
         [&] {
             std::string b = jpeg;
             const std::size_t sof = jpegFrameHeader(b);
             // Raising just the high byte makes the length at least 32512.
             b[sof + 2] = static_cast<char>(0x7F);
             return b;
         }},
        {"JPEG start marker followed by text", [] { return std::string("\xFF\xD8\xFFhello world"); }},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.make();
        // Only the presence of a problem is tested, not its wording, so each case should carry no
        // fault besides the one it names.
        EXPECT_NE(ImageCodec::structuralProblem(bytes), "") << c.name;
    }
}

TEST(ImageStructureTest, TheBudgetAcceptsWhatTheDecoderTakesScaledDown) {
    const std::string jpeg = picture(true), png = picture(false);  // 24 × 16
    struct Case {
        std::uint64_t maxPixels;
        bool jpegPasses, pngPasses;
    };
    // The PNG needs its full 24 * 16 = 384 pixels. The JPEG may be decoded smaller: at 1/2 it has
    // 12 * 8 = 96 and fits 100, at 1/8 it has 3 * 2 = 6, so a budget of 5 is the first to refuse
    // it.
    const std::vector<Case> cases = {{384, true, true}, {100, true, false}, {6, true, false}, {5, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ImageCodec::structuralProblem(jpeg, c.maxPixels).empty(), c.jpegPasses) << c.maxPixels;
        EXPECT_EQ(ImageCodec::structuralProblem(png, c.maxPixels).empty(), c.pngPasses) << c.maxPixels;
        ImageCodec::Options options;
        options.maxPixels = c.maxPixels;
        // The decoder must come to the same verdict as the check under the same budget.
        EXPECT_EQ(ImageCodec::decode(jpeg, options).ok(), c.jpegPasses) << c.maxPixels;
    }
}

}  // namespace

// ImageCodec's structural check of JPEG and PNG bytes: walks the segments or chunks without
// decoding any pixel.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/JpegScanData.h"

namespace platform {
namespace {

// Each byte goes through unsigned char first, because a plain char may be signed and would smear
// its sign over the higher bits. The four bytes from `at` on must exist, since indexing a
// string_view is unchecked. Bytes 00 00 01 02 give 258.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

unsigned byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// An empty string means the size is accepted. The product is taken in 64 bits, and the callers
// first hold PNG sides to 31 bits and JPEG sides to 65500, so it can't wrap. A picture over both
// limits is reported against the fixed one.
std::string sizeProblem(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    if (width == 0 || height == 0) return "picture of size 0";
    if (width * height > DecodeWork::kMaxDeclaredPixels) return "picture larger than any camera or scanner makes";
    if (width * height > maxPixels) return "picture larger than the pixel budget";
    return {};
}

// A JPEG above the budget still passes when the decoder can take it at 1/8 of its size (it decodes
// JPEGs scaled down to fit).
std::string jpegSizeProblem(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    auto problem = sizeProblem(width, height, maxPixels);
    // Only a picture that fails the budget alone gets a second try; a zero side or a size over the
    // fixed limit is final.
    if (problem.empty() || width == 0 || height == 0 || width * height > DecodeWork::kMaxDeclaredPixels) return problem;
    // Sides round up, so a side of 4001 becomes 501 and a tiny one never becomes 0. A picture of
    // 8000 × 6000 is held to the budget as 1000 × 750.
    return sizeProblem((width + 7) / 8, (height + 7) / 8, maxPixels);
}

// Palette pictures (3) stop at 8 bits, and the types with several channels per pixel (2, 4, 6)
// start at 8.
bool validPngDepth(unsigned colourType, unsigned depth) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Returns the first problem met, or an empty string at an IEND that follows some IDAT. The walk
// starts after the 8 signature bytes, which must be there: the remaining size is an unsigned
// subtraction.
std::string pngProblem(std::string_view bytes, std::uint64_t maxPixels) {
    std::size_t at = 8;
    bool first = true;
    bool sawData = false;
    while (true) {
        // A chunk without data still takes 12 bytes: length, type and CRC, 4 each.
        if (bytes.size() - at < 12) return "PNG cut short";
        const std::uint32_t length = bigEndian32(bytes, at);
        // The 12 bytes were just shown to exist, so they can be subtracted without wrapping. The
        // upper bound also keeps `length + 4` and `12 + length` below within 32 bits.
        if (length > 0x7FFFFFFFu || bytes.size() - at - 12 < length) return "PNG chunk cut short";
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        const std::uint32_t stored = bigEndian32(bytes, at + 8 + length);
        uLong crc = crc32(0L, Z_NULL, 0);
        // The CRC covers the type and the data but not the length field, hence the start at `at +
        // 4`.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), static_cast<uInt>(length + 4));
        if (static_cast<std::uint32_t>(crc) != stored) return "PNG chunk CRC does not match";
        if (first) {
            if (type != "IHDR" || length != 13) return "PNG without a header";
            const std::uint32_t width = bigEndian32(data, 0);
            const std::uint32_t height = bigEndian32(data, 4);
            if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return "PNG size out of range";
            if (auto problem = sizeProblem(width, height, maxPixels); !problem.empty()) return problem;
            if (!validPngDepth(byteAt(data, 9), byteAt(data, 8))) return "PNG colour type and depth do not match";
            if (byteAt(data, 10) != 0 || byteAt(data, 11) != 0 || byteAt(data, 12) > 1) return "PNG method unknown";
            first = false;
        } else if (type == "IHDR") {
            return "PNG with a second header";
        }
        if (type == "IDAT") sawData = true;
        at += 12 + length;
        // Bytes after IEND are not looked at.
        if (type == "IEND") return sawData ? std::string() : "PNG without picture data";
    }
}

// The largest side the JPEG decoder takes.
constexpr std::uint64_t kMaxJpegSide = 65500;

// A marker that stands alone, without a length: TEM and the restart markers.
bool standalone(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

std::string jpegProblem(std::string_view bytes, std::uint64_t maxPixels) {
    std::size_t at = 2;
    bool sawFrame = false;
    while (true) {
        // Next marker: 0xFF, any fill bytes 0xFF, then the marker code. Stray bytes before it are
        // passed over, as the decoder passes over them.
        at = nextJpegMarker(bytes, at);
        while (at < bytes.size() && byteAt(bytes, at) == 0xFF) ++at;
        if (at >= bytes.size()) return "JPEG cut short";
        const unsigned marker = byteAt(bytes, at++);
        if (marker == 0xD9) return sawFrame ? std::string() : "JPEG without a frame header";
        if (marker == 0xD8 || marker == 0x00) return "JPEG marker out of place";
        if (standalone(marker)) continue;
        if (bytes.size() - at < 2) return "JPEG cut short";
        // The length counts its own two bytes but not the marker, so 2 is an empty segment. A
        // length of 17 leaves 15 bytes, a frame header with three components (6 + 3 × 3).
        const std::size_t length = (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
        if (length < 2 || bytes.size() - at < length) return "JPEG segment cut short";
        const std::string_view segment = bytes.substr(at + 2, length - 2);
        // Moving on before the segment is read leaves `at` at the first byte of entropy-coded data
        // when the segment is a scan header.
        at += length;
        if (isJpegStartOfFrame(marker)) {
            if (sawFrame) return "JPEG with a second frame header";
            if (segment.size() < 6) return "JPEG frame header cut short";
            // Byte 0, the sample precision, is passed over; height comes before width.
            const std::uint64_t height = (byteAt(segment, 1) << 8) | byteAt(segment, 2);
            const std::uint64_t width = (byteAt(segment, 3) << 8) | byteAt(segment, 4);
            const unsigned components = byteAt(segment, 5);
            if (width > kMaxJpegSide || height > kMaxJpegSide) return "JPEG size out of range";
            if (components == 0 || segment.size() != 6 + 3 * components) return "JPEG frame header damaged";
            if (auto problem = jpegSizeProblem(width, height, maxPixels); !problem.empty()) return problem;
            sawFrame = true;
        } else if (marker == 0xDA) {
            if (!sawFrame) return "JPEG scan before the frame header";
            // Entropy-coded data: runs until a marker other than a stuffed 0xFF00 or a restart.
            at = endOfEntropyCodedData(bytes, at);
            // Otherwise `at` rests on the 0xFF of the next marker, where the loop resumes, so a
            // file may hold several scans.
            if (at >= bytes.size()) return "JPEG scan cut short";
        }
    }
}

}  // namespace

// An empty result means no problem was found; otherwise the text names the first one.
std::string ImageCodec::structuralProblem(std::string_view bytes, std::uint64_t maxPixels) {
    switch (sniff(bytes)) {
    case Format::PNG: return pngProblem(bytes, maxPixels);
    case Format::JPEG: return jpegProblem(bytes, maxPixels);
    case Format::Unknown: break;
    }
    return bytes.empty() ? "no bytes" : "neither JPEG nor PNG";
}

}  // namespace platform

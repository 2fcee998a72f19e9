#include "platform/graphics/JpegScanData.h"

#include <cstring>

namespace platform {
namespace {

unsigned scanByte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

}  // namespace

std::size_t endOfEntropyCodedData(std::string_view bytes, std::size_t at) {
    // memchr finds the next 0xFF many bytes at a time: this walk is most of the work of a check.
    while (at < bytes.size()) {
        const void* mark = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (!mark) return bytes.size();
        at = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data());
        if (bytes.size() - at < 2) return bytes.size();
        const unsigned next = scanByte(bytes, at + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            at += 2;
        } else if (next == 0xFF) {  // a fill byte before a marker
            ++at;
        } else {
            return at;
        }
    }
    return bytes.size();
}

std::uint64_t jpegFirstPassBytes(std::string_view bytes) {
    std::uint64_t total = 0;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && scanByte(bytes, at) == 0xFF) {
        const unsigned marker = scanByte(bytes, at + 1);
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = (scanByte(bytes, at + 2) << 8) | scanByte(bytes, at + 3);
        if (length < 2 || bytes.size() - at - 2 < length) break;
        const std::size_t header = at + 4;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Components, their selectors, then the spectral start and end and the approximation.
        const std::size_t components = length >= 3 ? scanByte(bytes, header) : 0;
        if (length < 6 + 2 * components) break;
        const std::size_t band = header + 1 + 2 * components;
        const bool firstDcPass = scanByte(bytes, band) == 0 && (scanByte(bytes, band + 2) >> 4) == 0;
        const std::size_t end = endOfEntropyCodedData(bytes, at);
        if (firstDcPass) total += end - at;
        at = end;
    }
    return total;
}

}  // namespace platform

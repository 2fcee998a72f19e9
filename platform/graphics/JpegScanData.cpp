#include "platform/graphics/JpegScanData.h"

#include <array>
#include <cstring>
#include <vector>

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

std::size_t nextJpegMarker(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const void* mark = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (!mark) return bytes.size();
        at = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data());
        std::size_t code = at + 1;
        while (code < bytes.size() && scanByte(bytes, code) == 0xFF) ++code;  // fill bytes
        if (code >= bytes.size()) return bytes.size();
        if (scanByte(bytes, code) != 0x00) return code - 1;
        // 0xFF00 is no marker: libjpeg passes over it with the rest.
        at = code + 1;
    }
    return bytes.size();
}

namespace {

// What the scans sent so far hold for each component of the frame: for a progressive picture, the
// low bit each coefficient was last sent to (-1: not yet), as libjpeg keeps it; for a sequential
// one, whether a scan carried the component.
class ScanCoverage {
public:
    void frame(std::string_view segment, bool progressive) {
        progressive_ = progressive;
        const std::size_t count = segment.size() >= 6 ? scanByte(segment, 5) : 0;
        for (std::size_t i = 0; i < count && 6 + 3 * i < segment.size(); ++i) components_.push_back({scanByte(segment, 6 + 3 * i), {}});
        for (Component& component : components_) component.bits.fill(-1);
    }

    void scan(unsigned id, unsigned start, unsigned end, unsigned low) {
        for (Component& component : components_) {
            if (component.id != id) continue;
            if (!progressive_) {
                component.bits.fill(0);
                continue;
            }
            for (unsigned k = start; k <= end && k < component.bits.size(); ++k) component.bits[k] = static_cast<int>(low);
        }
    }

    // Every coefficient of every component sent whole.
    bool complete() const {
        if (components_.empty()) return false;
        for (const Component& component : components_)
            for (int bit : component.bits)
                if (bit != 0) return false;
        return true;
    }

private:
    struct Component {
        unsigned id;
        std::array<int, 64> bits;
    };
    bool progressive_ = false;
    std::vector<Component> components_;
};

bool progressiveFrame(unsigned marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

}  // namespace

bool isJpegStartOfFrame(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint64_t jpegPassUnitsPerBlock(bool arithmetic, bool refinement, unsigned start, unsigned end) {
    // Measured on an optimised build: a pass takes a block (its coefficients read and written back
    // in the picture's coefficient buffer, a memory-bound step) for about a hundred units, looks at
    // a coefficient for one, decides one for four.
    constexpr std::uint64_t kBlock = 100, kLooked = 1, kDecided = 4;
    const std::uint64_t band = end >= start ? end - start + 1 : 1;
    if (arithmetic) return kBlock + kDecided * band;
    // A Huffman first pass skips to the end of a block (or of a run of empty blocks) in a step;
    // the coefficients it does send are paid for by the data's bits, counted as they are read.
    return kBlock + (refinement ? kLooked * band : 0);
}

JpegScanData jpegScanData(std::string_view bytes) {
    JpegScanData data;
    ScanCoverage coverage;
    std::size_t at = 2;
    while ((at = nextJpegMarker(bytes, at)) + 2 <= bytes.size()) {
        const unsigned marker = scanByte(bytes, at + 1);
        if (marker == 0xD9) {
            data.ended = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (at + 4 > bytes.size()) break;
        const std::size_t length = (scanByte(bytes, at + 2) << 8) | scanByte(bytes, at + 3);
        if (length < 2 || bytes.size() - at - 2 < length) break;
        const std::size_t header = at + 4;
        at += 2 + length;
        if (isJpegStartOfFrame(marker)) coverage.frame(bytes.substr(header, length - 2), progressiveFrame(marker));
        if (marker != 0xDA) continue;
        // Components, their selectors, then the spectral start and end and the approximation.
        const std::size_t components = length >= 3 ? scanByte(bytes, header) : 0;
        if (length < 6 + 2 * components) break;
        const std::size_t band = header + 1 + 2 * components;
        const unsigned start = scanByte(bytes, band), end = scanByte(bytes, band + 1);
        const unsigned high = scanByte(bytes, band + 2) >> 4, low = scanByte(bytes, band + 2) & 0x0F;
        JpegScanHeader scan{{0, 0, 0, 0}, 0, start, end, high, low};
        for (std::size_t i = 0; i < components; ++i) {
            const unsigned id = scanByte(bytes, header + 1 + 2 * i);
            coverage.scan(id, start, end, low);
            if (scan.components < 4) scan.componentIds[scan.components++] = id;
        }
        data.scans.push_back(scan);
        const std::size_t dataEnd = endOfEntropyCodedData(bytes, at);
        if (start == 0 && high == 0) data.firstPassBytes += dataEnd - at;
        at = dataEnd;
    }
    data.complete = data.ended && coverage.complete();
    return data;
}

}  // namespace platform

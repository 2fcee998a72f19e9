#pragma once
// What a JPEG file's scans really hold, read from its markers without decoding anything.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Where the entropy-coded data that starts at `at` ends: the position of the marker after it (a
// stuffed 0xFF00, a restart marker and fill bytes belong to the data), or `bytes.size()` when the
// bytes end first.
std::size_t endOfEntropyCodedData(std::string_view bytes, std::size_t at);

// Where the marker at or after `at` starts (its 0xFF, fill bytes before it skipped), or
// `bytes.size()` when none follows. Bytes that belong to no segment (a stray byte a writer left
// between two segments) are passed over as libjpeg passes over them: up to the next 0xFF that
// starts a marker.
std::size_t nextJpegMarker(std::string_view bytes, std::size_t at);

// Start-of-frame markers (not DHT, JPG or DAC, which share their range).
bool isJpegStartOfFrame(unsigned marker);

// One scan's header: the components it carries (their ids), its band of coefficients and the bits
// it sends of them (high: the bit a refinement sends, 0 for a first pass; low: the lowest bit sent).
struct JpegScanHeader {
    unsigned componentIds[4] = {0, 0, 0, 0};
    unsigned components = 0;
    unsigned start = 0, end = 0, high = 0, low = 0;
};

// The work units (see DecodeWork) one pass of a scan costs on each block it carries: a block taken
// in turn, and each coefficient of its band looked at (Huffman coding; a refinement pass looks at
// every one, a first pass skips the rest of a block at its end) or decided (arithmetic coding, which
// may decide every coefficient of the band in a fraction of a bit each).
std::uint64_t jpegPassUnitsPerBlock(bool arithmetic, bool refinement, unsigned start, unsigned end);

// What the scans of a JPEG file hold, as far as the file goes.
struct JpegScanData {
    // The bytes of entropy-coded data in the scans that carry the first pass over the blocks' DC
    // values (a progressive file's DC first scans, a sequential file's scans). Each block takes at
    // least one bit of Huffman code in such a scan, so a Huffman-coded picture of more blocks than
    // eight times these bytes can't be whole, whatever size its header declares.
    std::uint64_t firstPassBytes = 0;
    // The end marker was reached: a file without one was cut short.
    bool ended = false;
    // The end marker was reached after scans that sent every component whole: for a progressive
    // picture, every coefficient down to its last bit. A file cut between two scans (and given an
    // end marker) leaves some missing.
    bool complete = false;
    // Every scan's header, in the file's order.
    std::vector<JpegScanHeader> scans;
};

JpegScanData jpegScanData(std::string_view bytes);

}  // namespace platform

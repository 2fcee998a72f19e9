#pragma once
// What a JPEG file's scans really hold, read from its markers without decoding anything.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Where the entropy-coded data that starts at `at` ends: the position of the marker after it (a
// stuffed 0xFF00, a restart marker and fill bytes belong to the data), or `bytes.size()` when the
// bytes end first.
std::size_t endOfEntropyCodedData(std::string_view bytes, std::size_t at);

// The bytes of entropy-coded data in the scans that carry the first pass over the blocks' DC
// values (a progressive file's DC first scans, a sequential file's scans), as far as the file goes.
// Each block takes at least one bit of Huffman code in such a scan, so a Huffman-coded picture of
// more blocks than eight times these bytes can't be whole, whatever size its header declares.
std::uint64_t jpegFirstPassBytes(std::string_view bytes);

}  // namespace platform

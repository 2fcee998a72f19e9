#pragma once
// CBOR bytes read back into a value (the object cache's entries), with the same bound on nesting as
// JSON text from outside.
#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {
using Value = nlohmann::json;

// The value of the CBOR bytes, or a discarded value (is_discarded()) when they are not one whole
// CBOR item or when arrays and maps nest deeper than kMaxJsonDepth. The library's reader recurses
// once per level, so bytes nested a hundred thousand levels deep would overflow the stack before
// it found anything wrong: the nesting is counted first, without recursion. Never throws.
Value parseCbor(std::string_view bytes);

// True when no array, map or tag in `bytes` nests deeper than `maxDepth` (each of the three
// counts one level; strings are stepped over by their length). Meant for bytes about to be read:
// for malformed bytes the answer says nothing.
bool cborNestsWithin(std::string_view bytes, std::size_t maxDepth);

}  // namespace platform

#pragma once
// How deeply a value read by a fuzz target nests, for the check that reading kept the bound.
#include <algorithm>
#include <cstddef>

#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Value.h"

namespace fuzzsupport {

// How deeply the value nests (a scalar is 0), counted no further than one past the read bound.
inline std::size_t depthOf(const platform::Value& value, std::size_t depth = 0) {
    if (!value.is_structured() || depth > platform::kMaxJsonDepth) return depth;
    std::size_t deepest = depth + 1;
    for (const auto& item : value) deepest = std::max(deepest, depthOf(item, depth + 1));
    return deepest;
}

}  // namespace fuzzsupport

#pragma once
// JSON text from outside (server replies, request bodies, configuration) read into a value, with a
// bound on how deeply arrays and objects nest.
#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {
using Value = nlohmann::json;

// The deepest nesting of arrays and objects that is read: "[]" and "{}" are one level, "[[]]" two.
// Parsing itself would go deeper, but copying, writing and comparing a value recurse once per
// level, so a small text nested thousands of levels deep would overflow the stack of whoever
// touched the value next. Such a text is refused like malformed JSON.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The value of a JSON text, or a discarded value (is_discarded()) when the text is not JSON or
// nests deeper than kMaxJsonDepth. Never throws.
Value parseJson(std::string_view text);

// True when no array or object in `text` nests deeper than `maxDepth` (brackets inside strings do
// not count). Meant for text about to be parsed: for malformed text the answer says nothing.
bool jsonNestsWithin(std::string_view text, std::size_t maxDepth);

}  // namespace platform

#pragma once
// JSON text of a value, written without nlohmann's per-byte UTF-8 decoding for plain texts.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {
using Value = nlohmann::json;

// The same text as value.dump(indent, ' ', false, Value::error_handler_t::replace): UTF-8 kept as
// it is, invalid UTF-8 replaced by U+FFFD, keys in the value's own order; indent < 0 is compact,
// indent >= 0 puts every member on its own line indented by that many spaces per level. Texts
// (values and keys) made only of printable ASCII without '"' or '\\' are copied in one piece;
// any other text, and every number, is written by nlohmann's own serializer.
std::string jsonText(const Value& value, int indent = -1);

// Appends the same text to `out` (one growth of `out` for the whole value).
void appendJsonText(std::string& out, const Value& value, int indent = -1);
}  // namespace platform

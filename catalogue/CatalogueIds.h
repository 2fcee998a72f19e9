#pragma once
// Ids that callers hand to the catalogue as texts (from links, replies and screens) name a row or a
// request only when they are decimal numbers.
#include <optional>
#include <string>

namespace catalogue {

// The id of a text of 1 to 18 decimal digits; nothing for anything else (see platform::decimalValue).
std::optional<long long> decimalIdOf(const std::string& text);

}  // namespace catalogue

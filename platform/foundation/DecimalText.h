#pragma once
// Ids that arrive as texts (from links, replies, screens and requests) are numbers only when they are
// plain decimal digits.
#include <optional>
#include <string_view>

namespace platform {

// The value of a text of 1 to 18 decimal digits (so it always fits in 64 bits); nothing for anything
// else: signs, blanks, letters, an empty or longer text.
std::optional<long long> decimalValue(std::string_view text);

}  // namespace platform

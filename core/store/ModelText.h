#pragma once
// Field readers shared by the catalogue records' builders.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace modeltext {

// A text field taken as it comes: null gives the empty text, a missing key leaves it absent, a
// number gives its text.
void takeText(const platform::Value& dict, const char* key, std::optional<std::string>& field);
// An id as it comes: a whole number, or a text of decimal digits; anything else gives nothing.
std::optional<long long> decimalId(const platform::Value& value);
std::optional<long long> decimalId(const std::string& text);
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace modeltext

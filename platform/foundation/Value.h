#pragma once
// Reply dictionaries, parameter dictionaries and archived records are JSON values. Null and absent
// are different; numbers and texts are different. Prefer <nlohmann/json_fwd.hpp> in headers that
// only pass values by reference.
#include <nlohmann/json.hpp>

namespace platform {
using Value = nlohmann::json;

// Dates inside values (settings, property lists, archives) are tagged objects {"$date": seconds
// since 1970}, so that they survive a round trip and are never mistaken for a number.
Value makeDateValue(double secondsSince1970);
bool isDateValue(const Value& v);
double dateValueSeconds(const Value& v);
}  // namespace platform

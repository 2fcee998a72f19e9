/*
 * Builds the number from the left, so "407" goes through 4 and 40; leading zeros are accepted.
 */
#include "platform/foundation/DecimalText.h"

namespace platform {

std::optional<long long> decimalValue(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace platform

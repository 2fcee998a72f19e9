#include "catalogue/CatalogueIds.h"

namespace catalogue {

std::optional<long long> decimalIdOf(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace catalogue

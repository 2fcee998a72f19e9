/*
 * Turns the id kept as the reply's raw value into a checked number or decimal text.
 */
#include "discovery/specials/SpecialComicModel.h"

#include <limits>

#include "catalogue/CatalogueIds.h"

std::optional<long long> SpecialComicModel::bigbookIdValue() const {
    if (bigbook_id.is_number_unsigned()) {
        auto id = bigbook_id.get<unsigned long long>();
        // 9223372036854775808 is one past the largest `long long` and would come out negative if
        // cast.
        if (id > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(id);
    }
    if (bigbook_id.is_number_integer()) return bigbook_id.get<long long>();
    if (bigbook_id.is_string()) return catalogue::decimalIdOf(bigbook_id.get<std::string>());
    return std::nullopt;
}

std::optional<std::string> SpecialComicModel::bigbookIdText() const {
    auto id = bigbookIdValue();
    // A whole number such as -5 has a value but no text.
    if (!id || *id < 0) return std::nullopt;
    return std::to_string(*id);
}

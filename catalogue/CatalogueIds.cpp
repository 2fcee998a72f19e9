/*
 * Leaves the whole check of an id text to platform::decimalValue.
 */
#include "catalogue/CatalogueIds.h"

#include "platform/foundation/DecimalText.h"

namespace catalogue {

std::optional<long long> decimalIdOf(const std::string& text) { return platform::decimalValue(text); }

}  // namespace catalogue

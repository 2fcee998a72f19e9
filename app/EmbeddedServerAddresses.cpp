#include "app/EmbeddedServerAddresses.h"

#include <optional>
#include <string_view>

#include "platform/foundation/DecimalText.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr std::string_view kPrefix = "http://127.0.0.1:";

bool isBase(const std::string& base) {
    if (!base.starts_with(kPrefix) || base.size() < kPrefix.size() + 2 || base.back() != '/') return false;
    const std::string_view digits = std::string_view(base).substr(kPrefix.size(), base.size() - kPrefix.size() - 1);
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto port = platform::decimalValue(digits);
    return port && *port >= 1 && *port <= 65535;
}

}  // namespace

std::string EmbeddedServerAddresses::earlierBase(const platform::Value& settings) {
    if (!settings.is_object()) return {};
    const auto found = settings.find(kEarlierKey);
    if (found == settings.end() || !found->is_string() || !isBase(found->get<std::string>())) return {};
    return found->get<std::string>();
}

std::string EmbeddedServerAddresses::stored() {
    return earlierBase(platform::UserDefaults::standard().dictionaryRepresentation());
}

bool EmbeddedServerAddresses::store(const std::string& current) {
    auto& defaults = platform::UserDefaults::standard();
    if (defaults.objectForKey(kEarlierKey) == std::optional<platform::Value>(platform::Value(current)) &&
        !defaults.objectForKey(kListKey))
        return true;
    platform::Value changes = platform::Value::object();
    changes[kEarlierKey] = current;
    changes[kListKey] = nullptr;
    return defaults.setObjects(changes);
}

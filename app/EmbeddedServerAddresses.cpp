#include "app/EmbeddedServerAddresses.h"

#include <algorithm>

#include "platform/foundation/DecimalText.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* kPrefix = "http://127.0.0.1:";

void addOnce(std::vector<std::string>& bases, const std::string& base) {
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
}

void keepLatest(std::vector<std::string>& bases) {
    if (bases.size() > EmbeddedServerAddresses::kMaxBases)
        bases.erase(bases.begin(), bases.end() - static_cast<std::ptrdiff_t>(EmbeddedServerAddresses::kMaxBases));
}

}  // namespace

bool EmbeddedServerAddresses::isBase(const std::string& base) {
    const std::string_view prefix(kPrefix);
    if (!base.starts_with(prefix) || base.size() < prefix.size() + 2 || base.back() != '/') return false;
    const std::string_view digits = std::string_view(base).substr(prefix.size(), base.size() - prefix.size() - 1);
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto port = platform::decimalValue(digits);
    return port && *port >= 1 && *port <= 65535;
}

std::vector<std::string> EmbeddedServerAddresses::fromSettings(const platform::Value& settings) {
    std::vector<std::string> bases;
    if (!settings.is_object()) return bases;
    if (auto earlier = settings.find(kEarlierKey); earlier != settings.end() && earlier->is_string() &&
                                                    isBase(earlier->get<std::string>()))
        addOnce(bases, earlier->get<std::string>());
    if (auto list = settings.find(kKey); list != settings.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_string() || !isBase(entry.get<std::string>())) continue;
            // The list is oldest first: one the earlier key named moves to its place in the list.
            const std::string base = entry.get<std::string>();
            std::erase(bases, base);
            bases.push_back(base);
        }
    }
    keepLatest(bases);
    return bases;
}

std::vector<std::string> EmbeddedServerAddresses::stored() {
    return fromSettings(platform::UserDefaults::standard().dictionaryRepresentation());
}

bool EmbeddedServerAddresses::store(std::vector<std::string> bases, const std::string& current) {
    std::erase_if(bases, [](const std::string& base) { return !isBase(base); });
    std::erase(bases, current);
    if (isBase(current)) bases.push_back(current);
    std::vector<std::string> distinct;
    for (const auto& base : bases) addOnce(distinct, base);
    keepLatest(distinct);
    auto& defaults = platform::UserDefaults::standard();
    const platform::Value list(distinct);
    if (defaults.objectForKey(kKey) == std::optional<platform::Value>(list) && !defaults.objectForKey(kEarlierKey))
        return true;
    platform::Value changes = platform::Value::object();
    changes[kKey] = list;
    changes[kEarlierKey] = nullptr;
    return defaults.setObjects(changes);
}

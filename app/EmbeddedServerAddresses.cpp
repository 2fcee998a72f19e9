/*
 * Keeps a bounded history of the embedded server's loopback addresses in the user defaults.
 * fromSettings turns the two stored forms into one clean list, and store starts from that list,
 * merges in the new addresses and writes both forms back together. isBase filters on both paths,
 * so a damaged entry is dropped at the next write.
 */
#include "app/EmbeddedServerAddresses.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/foundation/DecimalText.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr std::string_view kPrefix = "http://127.0.0.1:";

void addOnce(std::vector<std::string>& bases, const std::string& base) {
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
}

// The front holds the oldest addresses, so that end is cut: of 1026 entries the first two go.
void keepLatest(std::vector<std::string>& bases) {
    if (bases.size() > EmbeddedServerAddresses::kMaxBases)
        bases.erase(bases.begin(), bases.end() - static_cast<std::ptrdiff_t>(EmbeddedServerAddresses::kMaxBases));
}

}  // namespace

bool EmbeddedServerAddresses::isBase(const std::string& base) {
    // The shortest base has one digit and the closing slash after the prefix.
    if (!base.starts_with(kPrefix) || base.size() < kPrefix.size() + 2 || base.back() != '/') return false;
    const std::string_view digits = std::string_view(base).substr(kPrefix.size(), base.size() - kPrefix.size() - 1);
    // A leading zero is refused so that each port has one spelling and comparing strings finds
    // duplicates. "08080" fails here; "70000" passes here and fails the range check below.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto port = platform::decimalValue(digits);
    return port && *port >= 1 && *port <= 65535;
}

std::vector<std::string> EmbeddedServerAddresses::fromSettings(const platform::Value& settings) {
    std::vector<std::string> bases;
    if (!settings.is_object()) return bases;
    if (auto single = settings.find(kEarlierKey);
        single != settings.end() && single->is_string() && isBase(single->get<std::string>()))
        addOnce(bases, single->get<std::string>());
    if (auto list = settings.find(kListKey); list != settings.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_string() || !isBase(entry.get<std::string>())) continue;
            // The list is oldest first: one the single key named moves to its place in the list.
            const std::string base = entry.get<std::string>();
            // With P1 as the single address and P2, P1, P3 in the list, the result is P2, P1, P3.
            // An address repeated in the list keeps its last place.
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

bool EmbeddedServerAddresses::store(const std::vector<std::string>& held, const std::string& current) {
    auto& defaults = platform::UserDefaults::standard();
    std::vector<std::string> list = fromSettings(defaults.dictionaryRepresentation());
    for (const auto& base : held)
        if (isBase(base)) addOnce(list, base);
    // Taken out first and added last, so the current address is the newest and keepLatest can't
    // drop it.
    std::erase(list, current);
    if (isBase(current)) list.push_back(current);
    keepLatest(list);
    const platform::Value listValue(list);
    const platform::Value single = isBase(current) ? platform::Value(current) : platform::Value(nullptr);
    // A missing single address counts as null, but a missing list equals no list, not even an
    // empty one, and is written.
    if (defaults.objectForKey(kListKey) == std::optional<platform::Value>(listValue) &&
        defaults.objectForKey(kEarlierKey).value_or(platform::Value(nullptr)) == single)
        return true;
    platform::Value changes = platform::Value::object();
    changes[kListKey] = listValue;
    changes[kEarlierKey] = single;
    return defaults.setObjects(changes);
}

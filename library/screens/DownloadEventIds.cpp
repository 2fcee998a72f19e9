/*
 * Reads the ids and texts that download notifications carry, answering nothing when the input has
 * another shape.
 */
#include "library/screens/DownloadEventIds.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace downloadevents {

std::optional<std::vector<long long>> decimalFields(const std::string& id, std::size_t count) {
    std::vector<long long> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = id.find('_', start);
        const std::string field = id.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The digit check comes before from_chars because from_chars would accept a minus sign. An
        // empty field also ends the read, so "12_" and "12__3" are no ids.
        if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        long long value = 0;
        const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // A run of digits too large for long long reports an error here, so an overflowing id is
        // refused as well.
        if (error != std::errc() || last != field.data() + field.size()) return std::nullopt;
        fields.push_back(value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // With count 2, "12_3" gives 12 and 3, while "12_3_4" gives nothing.
    if (fields.size() != count) return std::nullopt;
    return fields;
}

std::optional<std::string> userInfoText(const platform::Notification& notification, const char* key) {
    if (!notification.userInfo || !notification.userInfo->is_object()) return std::nullopt;
    auto it = notification.userInfo->find(key);
    if (it == notification.userInfo->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace downloadevents

/*
 * Converts a record's declared fields to the texts sent to the log service, encoding each field
 * first and then choosing its text form by the kind of value.
 */
#include "core/log/LogJSON.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/util/ValuePath.h"

Value LogJSON::dictionaryWithFields(const BaseObject& object, const FieldTable& fields) {
    Value dict = Value::object();
    for (const auto& spec : fields) dict[spec.name] = textFormOfValue(spec.encode(object));
    return dict;
}

Value LogJSON::textFormOfValue(const Value& value) {
    if (value.is_null()) return "(null)";
    if (::platform::isDateValue(value)) {
        // Rounds down before the cast, which would cut toward zero: -0.5 seconds must become -1,
        // the last second of 1969, not 0.
        const double seconds = std::floor(::platform::dateValueSeconds(value));
        return dateText(::platform::Clock::WallTime(std::chrono::seconds(static_cast<long long>(seconds))));
    }
    if (value.is_object() || value.is_array()) return value;
    if (auto text = textOfValue(value)) return *text;
    return value.dump();
}

std::string LogJSON::dateText(::platform::Clock::WallTime time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's own tm, so threads formatting dates at once don't share a
    // buffer.
    gmtime_r(&t, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

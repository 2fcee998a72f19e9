/*
 * Reads typed values out of nested dictionaries. A getter first walks the dotted path to a value,
 * then hands it to the conversion for a single value, and falls back to its default when either
 * step yields nothing. Ids take a stricter route than other integers, and the list readers filter
 * elements instead of converting them. The functions share no state, so they can be called in any
 * order.
 */
#include "core/util/ValuePath.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/DecimalText.h"

const Value* valueAtPath(const Value& dict, const std::string& keyPath) {
    // Each segment is looked up as a view of the path: no text is copied per lookup.
    const std::string_view path = keyPath;
    // The result points into the dictionary passed in, so it must not be used after that
    // dictionary is changed or destroyed.
    const Value* current = &dict;
    std::size_t start = 0;
    while (true) {
        // Tested before each lookup: a path that goes on past a number, a text or an array ends
        // here.
        if (!current->is_object()) return nullptr;
        const std::size_t dot = path.find('.', start);
        // For "a.b" the first round takes "a" (dot at 1), the second starts at 2, finds no dot and
        // takes the rest, "b".
        auto it = current->find(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (it == current->end()) return nullptr;
        current = &*it;
        if (dot == std::string_view::npos) return current;
        start = dot + 1;
    }
}

// "12abc" gives 12 and "abc" gives 0; digits beyond the 64-bit range give the nearest limit, as
// strtoll does.
long long leadingInteger(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) return 0;
    return v;
}

double leadingReal(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // strtod also accepts "inf" and "nan" and overflows to infinity on "1e999"; these read as 0
    // too.
    if (end == p || !std::isfinite(v)) return 0;
    return v;
}

std::optional<long long> integerOfValue(const Value& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_unsigned()) return static_cast<long long>(v.get<unsigned long long>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The bound lies just under 2^63 (about 9.22e18), because casting a double outside the
        // range of long long is undefined. Such numbers read as 0, not as the nearest limit.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
        return static_cast<long long>(d);
    }
    if (v.is_string()) return leadingInteger(v.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<double> realOfValue(const Value& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return leadingReal(v.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> textOfValue(const Value& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return std::string(v.get<bool>() ? "1" : "0");
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
    if (v.is_number_float()) {
        // The shortest text that reads back as the same number (1.5 → "1.5", 2.0 → "2").
        double d = v.get<double>();
        char buf[64];
        // 1.25 is tried as "1", then "1.2", then "1.25", which reads back equal and ends the loop.
        // 17 significant digits are enough for every finite double.
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, d);
            if (std::strtod(buf, nullptr) == d) break;
        }
        return std::string(buf);
    }
    return std::nullopt;
}

long long intValue(const Value& dict, const std::string& keyPath, long long defaultValue) {
    const Value* v = valueAtPath(dict, keyPath);
    if (!v) return defaultValue;
    auto n = integerOfValue(*v);
    if (!n) return defaultValue;
    // Keeps the low 32 bits: 4294967297 becomes 1, and 2147483648 becomes -2147483648. The default
    // is returned without this wrap.
    return static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(*n)));
}

long long longValue(const Value& dict, const std::string& keyPath, long long defaultValue) {
    const Value* v = valueAtPath(dict, keyPath);
    if (!v) return defaultValue;
    auto n = integerOfValue(*v);
    return n ? *n : defaultValue;
}

long long idOfValue(const Value& v) {
    if (v.is_string()) return platform::decimalValue(v.get_ref<const std::string&>()).value_or(0);
    // A boolean stops here and reads 0, although integerOfValue would turn true into 1, a possible
    // id.
    if (!v.is_number()) return 0;
    return integerOfValue(v).value_or(0);
}

long long idValue(const Value& dict, const std::string& keyPath) {
    const Value* v = valueAtPath(dict, keyPath);
    return v ? idOfValue(*v) : 0;
}

float floatValue(const Value& dict, const std::string& keyPath, float defaultValue) {
    const Value* v = valueAtPath(dict, keyPath);
    if (!v) return defaultValue;
    auto n = realOfValue(*v);
    return n ? static_cast<float>(*n) : defaultValue;
}

std::string strValue(const Value& dict, const std::string& keyPath, const std::string& defaultValue) {
    auto s = strValue(dict, keyPath);
    // An empty text counts as found and is returned; the default is for absent or unconvertible
    // values.
    return s ? *s : defaultValue;
}

std::optional<std::string> strValue(const Value& dict, const std::string& keyPath) {
    const Value* v = valueAtPath(dict, keyPath);
    if (!v) return std::nullopt;
    return textOfValue(*v);
}

std::optional<Value> arrayValue(const Value& dict, const std::string& keyPath) {
    const Value* v = valueAtPath(dict, keyPath);
    if (!v || !v->is_array()) return std::nullopt;
    return *v;
}

std::optional<Value> recordsOf(const Value& list) {
    if (!list.is_array()) return std::nullopt;
    Value records = Value::array();
    for (const auto& element : list)
        if (element.is_object()) records.push_back(element);
    // Tells a list with nothing usable from an empty one: [1, "x"] gives nothing, [] gives an
    // empty page, and [1, {}] gives one record.
    if (records.empty() && !list.empty()) return std::nullopt;
    return records;
}

std::optional<Value> recordsAt(const Value& dict, const std::string& keyPath) {
    const Value* list = valueAtPath(dict, keyPath);
    return list ? recordsOf(*list) : std::nullopt;
}

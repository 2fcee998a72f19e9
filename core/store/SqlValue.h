#pragma once
// A value bound to a statement parameter or read from a result column.
#include <optional>
#include <string>
#include <variant>


struct SqlNull {
    bool operator==(const SqlNull&) const = default;
};

using SqlValue = std::variant<SqlNull, long long, double, std::string>;

// An absent text is stored as the text "(null)", the form the stored rows have always had.
inline SqlValue textOrNullMarker(const std::optional<std::string>& text) {
    return SqlValue(text ? *text : std::string("(null)"));
}


#pragma once
// A value bound to a statement parameter or read from a result column.
#include <optional>
#include <string>
#include <variant>


struct SqlNull {
    bool operator==(const SqlNull&) const = default;
};

using SqlValue = std::variant<SqlNull, long long, double, std::string>;

// An absent text is stored as SQL NULL, which every version reads as no text. Rows an earlier build
// wrote hold the text kStoredNullMarker for one: the readers of those columns (dbop::storedText)
// take it as no text too, so that it never shows.
inline SqlValue textOrNull(const std::optional<std::string>& text) {
    return text ? SqlValue(*text) : SqlValue(SqlNull{});
}
inline constexpr const char* kStoredNullMarker = "(null)";


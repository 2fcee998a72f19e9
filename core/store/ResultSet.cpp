/*
 * Steps a cursor over rows already held in memory and converts the cell under it to the type asked
 * for. The getters find their cell through cell or cellAt, which answer null off a row or for an
 * unknown column, and the static conversions turn what is found into a number or text. A getter
 * therefore gives 0, false or no text until next has answered true.
 */
#include "core/store/ResultSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>


ResultSet::ResultSet(std::vector<std::string> columns, std::vector<std::vector<SqlValue>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

bool ResultSet::next() {
    if (next_ >= rows_.size()) {
        onRow_ = false;
        return false;
    }
    // next_ runs one ahead of the row being read: after the first call it is 1 and cellAt reads
    // rows_[0].
    ++next_;
    onRow_ = true;
    return true;
}

const SqlValue* ResultSet::cellAt(std::size_t index) const {
    // The index is checked against the column names, not the row, so each row must hold a value
    // for every column.
    if (!onRow_ || index >= columns_.size()) return nullptr;
    return &rows_[next_ - 1][index];
}

const SqlValue* ResultSet::cell(const std::string& name) const {
    // The match is exact, case included; of two columns with the same name the first is read.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i] == name) return cellAt(i);
    }
    return nullptr;
}

long long ResultSet::toLong(const SqlValue& v) {
    if (auto i = std::get_if<long long>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) {
        // Casting a real outside the range of long long is undefined, so such values, infinities
        // and NaN read as 0.
        if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18) return 0;
        return static_cast<long long>(*d);
    }
    // Takes the leading integer: "12abc" gives 12 and "abc" gives 0.
    if (auto s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double ResultSet::toDouble(const SqlValue& v) {
    if (auto i = std::get_if<long long>(&v)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0.0;
}

std::optional<std::string> ResultSet::toText(const SqlValue& v) {
    if (auto i = std::get_if<long long>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        // SQLite's own text of a real: 15 significant digits, always with a point.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        std::string text(buf);
        // "%.15g" prints 3.0 as "3", which becomes "3.0" here; "1e+20" keeps its form.
        if (std::isfinite(*d) && text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    }
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

long long ResultSet::longForColumn(const std::string& name) const {
    const SqlValue* v = cell(name);
    return v ? toLong(*v) : 0;
}

double ResultSet::doubleForColumn(const std::string& name) const {
    const SqlValue* v = cell(name);
    return v ? toDouble(*v) : 0.0;
}

bool ResultSet::boolForColumn(const std::string& name) const { return longForColumn(name) != 0; }

std::optional<std::string> ResultSet::stringForColumn(const std::string& name) const {
    const SqlValue* v = cell(name);
    return v ? toText(*v) : std::nullopt;
}

bool ResultSet::columnIsNull(const std::string& name) const {
    const SqlValue* v = cell(name);
    return !v || std::holds_alternative<SqlNull>(*v);
}

long long ResultSet::longForColumnIndex(std::size_t index) const {
    const SqlValue* v = cellAt(index);
    return v ? toLong(*v) : 0;
}

std::optional<std::string> ResultSet::stringForColumnIndex(std::size_t index) const {
    const SqlValue* v = cellAt(index);
    return v ? toText(*v) : std::nullopt;
}


#pragma once
// The rows of one query, read to the end on the database queue, stepped by the caller afterwards.
#include <optional>
#include <string>
#include <vector>

#include "core/store/SqlValue.h"


class ResultSet {
public:
    ResultSet() = default;
    ResultSet(std::vector<std::string> columns, std::vector<std::vector<SqlValue>> rows);

    // Moves to the next row; false when there is none. Call before reading the first row.
    bool next();
    std::size_t rowCount() const { return rows_.size(); }
    const std::vector<std::string>& columnNames() const { return columns_; }

    // Typed getters on the current row by column name. A NULL text reads as absent; a NULL
    // integer, real or boolean as 0, 0.0 or false. An unknown column reads like NULL.
    long long longForColumn(const std::string& name) const;
    double doubleForColumn(const std::string& name) const;
    bool boolForColumn(const std::string& name) const;
    std::optional<std::string> stringForColumn(const std::string& name) const;
    bool columnIsNull(const std::string& name) const;
    // By position (0-based).
    long long longForColumnIndex(std::size_t index) const;
    std::optional<std::string> stringForColumnIndex(std::size_t index) const;

    // Conversions of one stored value, with SQLite's rules.
    static long long toLong(const SqlValue& v);
    static double toDouble(const SqlValue& v);
    static std::optional<std::string> toText(const SqlValue& v);

private:
    const SqlValue* cell(const std::string& name) const;
    const SqlValue* cellAt(std::size_t index) const;

    std::vector<std::string> columns_;
    std::vector<std::vector<SqlValue>> rows_;
    std::size_t next_ = 0;          // index of the row `next` moves to
    bool onRow_ = false;
};


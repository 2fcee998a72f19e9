#pragma once
// Small readers shared by the table operators.
#include <optional>
#include <string>
#include <vector>

#include "core/store/DB.h"
#include "core/store/DPageModel.h"

namespace dbop {

// The value of `column` in the last row a query reads; nothing when it fails or reads no row.
std::optional<long long> lastLong(const std::string& sql, const std::vector<SqlValue>& params, const std::string& column);
// The number a "select count(*)" reads; nothing when it fails or reads no row.
std::optional<long long> count(const std::string& sql, const std::vector<SqlValue>& params);
// A text column with NULL read as the empty text.
std::string textOrEmpty(const ResultSet& rs, const std::string& column);
// A text column that may hold an absent text: NULL, and the text kStoredNullMarker that earlier
// builds stored for one, read as no text.
std::optional<std::string> storedText(const ResultSet& rs, const std::string& column);
// The same with no text read as the empty text.
std::string storedTextOrEmpty(const ResultSet& rs, const std::string& column);
// An SQL expression of `column` that is NULL where the column holds no text (NULL or the marker).
std::string storedTextSql(const std::string& column);
// A real stored from a single-precision value, read back in single precision.
double singlePrecision(double value);
// The page download rows a query reads (book_id, part_id, page_id, page_number, url, referer).
std::vector<DPageModel> pagesOf(const std::string& sql, const std::vector<SqlValue>& params = {});

}  // namespace dbop

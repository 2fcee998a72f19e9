/*
 * Helpers that run a query on the shared DB and copy its rows into plain values, and that read
 * text columns where an absent text may be stored as NULL or as a marker. The marker rule exists
 * twice, in storedText for rows already read and in storedTextSql for use inside a statement, and
 * the two must stay in step.
 */
#include "core/store/OperatorSupport.h"

namespace dbop {

std::optional<long long> lastLong(const std::string& sql, const std::vector<SqlValue>& params, const std::string& column) {
    auto rs = DB::instance().executeQuery(sql, params);
    if (!rs) return std::nullopt;
    // Each row overwrites the one before, so the query's own order decides which value is
    // returned.
    std::optional<long long> value;
    while (rs->next()) value = rs->longForColumn(column);
    return value;
}

std::optional<long long> count(const std::string& sql, const std::vector<SqlValue>& params) {
    auto rs = DB::instance().executeQuery(sql, params);
    if (!rs || !rs->next()) return std::nullopt;
    return rs->longForColumnIndex(0);
}

std::string textOrEmpty(const ResultSet& rs, const std::string& column) {
    return rs.stringForColumn(column).value_or("");
}

std::optional<std::string> storedText(const ResultSet& rs, const std::string& column) {
    auto text = rs.stringForColumn(column);
    // Only a text equal to the whole marker counts as absent; one that merely contains it is kept.
    if (text && *text == kStoredNullMarker) return std::nullopt;
    return text;
}

std::string storedTextOrEmpty(const ResultSet& rs, const std::string& column) {
    return storedText(rs, column).value_or("");
}

std::string storedTextSql(const std::string& column) {
    // `column` and the marker are pasted into the SQL unescaped, so the marker must hold no single
    // quote.
    return "nullif(" + column + ", '" + kStoredNullMarker + "')";
}

double singlePrecision(double value) { return static_cast<double>(static_cast<float>(value)); }

std::vector<DPageModel> pagesOf(const std::string& sql, const std::vector<SqlValue>& params) {
    auto rs = DB::instance().executeQuery(sql, params);
    std::vector<DPageModel> pages;
    // A failed query gives an empty list, just like one without rows.
    while (rs && rs->next()) {
        DPageModel page;
        page.bookID = rs->longForColumn("book_id");
        page.partID = rs->longForColumn("part_id");
        page.pageID = textOrEmpty(*rs, "page_id");
        page.pageNumber = rs->longForColumn("page_number");
        page.url = textOrEmpty(*rs, "url");
        // Unlike page_id and url, a NULL referer stays absent instead of becoming empty text.
        page.referUrl = rs->stringForColumn("referer");
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace dbop

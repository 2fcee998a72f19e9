/*
 * Remembers past searches and lists them newest first. A repeated search only renews the time of
 * its row, which moves it back to the top instead of adding a duplicate. The list is cut to a
 * length chosen from the screen height unless the caller gives its own limit.
 */
#include "core/store/DBOperator_search_history.h"

#include "core/store/DB.h"
#include "core/store/DBTime.h"
#include "core/store/OperatorSupport.h"
#include "platform/device/Screen.h"

int DBOperator_search_history::listLengthForScreenHeight(double height) {
    // The heights are compared for equality, not as ranges: 568 gives 15, but 569 or 736 falls
    // through to 30.
    if (height == 480) return 7;
    if (height == 568) return 15;
    if (height == 667) return 25;
    return 30;
}

std::vector<platform::Value> DBOperator_search_history::getSearchHistoryList() {
    return getSearchHistoryList(listLengthForScreenHeight(platform::Screen::bounds().height));
}

std::vector<platform::Value> DBOperator_search_history::getSearchHistoryList(int limit) {
    auto rs = DB::instance().executeQuery(
        "select keyword, key_type, create_time from search_history order by create_time desc limit 0, ?",
        {static_cast<long long>(limit)});
    std::vector<platform::Value> entries;
    // A failed query skips the loop, so the caller gets an empty list, the same as for an empty
    // table.
    while (rs && rs->next()) {
        entries.push_back({{"keyword", dbop::textOrEmpty(*rs, "keyword")},
                           {"key_type", dbop::textOrEmpty(*rs, "key_type")},
                           {"create_time", dbop::textOrEmpty(*rs, "create_time")}});
    }
    return entries;
}

bool DBOperator_search_history::insertSearchHistoryWithKeyword(const std::string& keyword, long long keyType) {
    const std::string now = dbTimeString();
    return DB::instance().inTransaction([&] {
        // Word and kind are matched together, so the same word searched under another kind gets
        // its own row.
        auto n = dbop::count("select count(*) from search_history where keyword=? and key_type=?", {keyword, keyType});
        if (n && *n != 0) {
            return DB::instance().executeUpdate(
                "update search_history set create_time=? where keyword=? and key_type=?", {now, keyword, keyType});
        }
        return DB::instance().executeUpdate(
            "insert into search_history(keyword,key_type,create_time) values(?,?,?)", {keyword, keyType, now});
    });
}

bool DBOperator_search_history::deleteSearchHistory() {
    return DB::instance().executeUpdate("delete from search_history", {});
}

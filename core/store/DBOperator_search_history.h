#pragma once
// Table search_history: one row per distinct search word and kind, with its last search time.
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class DBOperator_search_history {
public:
    // The most recent entries {"keyword", "key_type", "create_time"} (texts), as many as the screen
    // shows: 7 on a 480-point screen, 15 on 568, 25 on 667, 30 on any other.
    static std::vector<platform::Value> getSearchHistoryList();
    static std::vector<platform::Value> getSearchHistoryList(int limit);
    static int listLengthForScreenHeight(double height);
    // Records a search now: renews the time of the word and kind, or adds them, in one transaction.
    [[nodiscard]] static bool insertSearchHistoryWithKeyword(const std::string& keyword, long long andKeytype);
    [[nodiscard]] static bool deleteSearchHistory();
};

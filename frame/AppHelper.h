#pragma once
// The store rating prompt: on Wi-Fi, every tenth counted launch of a version asks for a rating,
// until the user has put it off three times. The record lives in the settings store under
// "AppStoreScoreTip".
#include <string>

class AppHelper {
public:
    static constexpr const char* kScoreRecordKey = "AppStoreScoreTip";
    static constexpr const char* kScoreMessage =
        "小伙伴都在玩~孤独寂寞冷的程序员们还在苦逼地加班~亲，满地打滚求好评~O(∩_∩)O";

    AppHelper() = delete;
    // Counts the launch (on Wi-Fi only) and shows the prompt when it is due.
    static void showAPPScoreAlert();
    static bool checkShowAppscore() { return needShowScoreAlert(); }
    // Counts the launch of this version; true on every tenth.
    static bool needShowScoreAlert();
    static void saveScoreData(long long never, long long launchNum, long long ignoreNum);
    // "以后再说": one more put-off, and the answer counts as a launch.
    static void ignoreAPPScoreAlert();
    // Opens the product page of the store.
    static void openItunesStoreWebView();
    // The version the record belongs to.
    static std::string currentVersion();
};

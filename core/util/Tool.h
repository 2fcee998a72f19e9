#pragma once
#include <string>

#include "platform/runtime/Clock.h"

// Shared helpers used by many screens, as class-level operations only.
class Tool {
public:
    Tool() = delete;

    // --- Settings store ("Global_UserDefaultsKey_" keys, see SettingsKeys.h) ---
    // NO for an empty key (the store is not asked) and for a key never written.
    static bool getUserDefaultsBoolWithKey(const std::string& key);
    // Stores the boolean and flushes the store before returning; an empty key does nothing.
    static void setUserDefaultsWithKey(const std::string& key, bool boolValue);
    static bool isLandscape();  // the negation of "isPortrait"
    static bool isRightHand();
    static bool isPrefetchDownload();
    static bool isReadDownloading();
    static bool isreadSet();
    static bool isOpenDanMu();
    static bool isWifiOnly();
    static bool isBookShelfModeCover();
    // YES when this build version's defaults were already written; otherwise records the build
    // version as written and answers NO (start-up then writes the defaults).
    static bool isSettingInitDone();

    // --- Device probes ---
    // Network type code: 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi (others may appear).
    static int getNetWorkType();
    // "2G", "3G", "4G", "WIFI", "unkonwn" for other types, "unkonwnNetType" with no indicator.
    static std::string getNetWorkStates();
    static bool isVersion7();
    static bool isInstallWX();
    static bool isInstallQQ();

    // --- Time texts (local time) and escaping ---
    static std::string timestampMiSecondString();  // "yyyy-MM-dd HH:mm:ss.SSSSSS" of now
    static std::string bookReadSetDateString();    // "HH:mm" of now
    // Relative time of a "yyyy-MM-dd HH:mm:ss" text: "刚刚", "N分钟前", "今天 HH:mm", "昨天 HH:mm",
    // "MM-dd HH:mm" or "yyyy-MM-dd HH:mm". An unparsable text counts as now.
    static std::string getCommentTimeStr(const std::string& timeString);
    static std::string commentTime(const std::string& timeString) { return getCommentTimeStr(timeString); }
    // Percent-escapes every UTF-8 byte except letters, digits and "-", ".", "_", "~".
    static std::string encodeToPercentEscapeString(const std::string& text);
};

#pragma once
// Keys of the user's choices in the settings store. Every value is a boolean except the version
// marker of isSettingInitDone, which holds the build version whose defaults were written.

inline constexpr const char* kUserDefaultsKey_isPortrait = "Global_UserDefaultsKey_isPortrait";
inline constexpr const char* kUserDefaultsKey_isRightHand = "Global_UserDefaultsKey_isRightHand";
inline constexpr const char* kUserDefaultsKey_PrefetchDownload = "Global_UserDefaultsKey_PrefetchDownload";
inline constexpr const char* kUserDefaultsKey_readDownloading = "Global_UserDefaultsKey_readDownloading";
inline constexpr const char* kUserDefaultsKey_readSet = "Global_UserDefaultsKey_readSet";
inline constexpr const char* kUserDefaultsKey_danmuSet = "Global_UserDefaultsKey_danmuSet";
inline constexpr const char* kUserDefaultsKey_isWifiOnly = "Global_UserDefaultsKey_isWifiOnly";
inline constexpr const char* kUserDefaultsKey_BookShelfModeCover = "Global_UserDefaultsKey_BookShelfModeCover";
inline constexpr const char* kUserDefaultsKey_isNotifyOnDownloadFinish = "Global_UserDefaultsKey_isNotifyOnDownloadFinish";
inline constexpr const char* kUserDefaultsKey_isSettingInitDone = "Global_UserDefaultsKey_isSettingInitDone";
// Kept directly by the help pages and the download manager.
inline constexpr const char* kUserDefaultsKey_VersionNumber_String = "Global_UserDefaultsKey_VersionNumber_String";
inline constexpr const char* kUserDefaultsKey_LastNetworkStatus = "Global_UserDefaultsKey_LastNetworkStatus";

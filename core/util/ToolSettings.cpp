#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

using platform::UserDefaults;

bool Tool::getUserDefaultsBoolWithKey(const std::string& key) {
    if (key.empty()) return false;
    return UserDefaults::standard().boolForKey(key);
}

bool Tool::setUserDefaultsWithKey(const std::string& key, bool boolValue) {
    if (key.empty()) return false;
    return UserDefaults::standard().setBool(key, boolValue);
}

bool Tool::isLandscape() { return !getUserDefaultsBoolWithKey(kUserDefaultsKey_isPortrait); }
bool Tool::isRightHand() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_isRightHand); }
bool Tool::isPrefetchDownload() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_PrefetchDownload); }
bool Tool::isReadDownloading() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_readDownloading); }
bool Tool::isreadSet() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_readSet); }
bool Tool::isOpenDanMu() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_danmuSet); }
bool Tool::isWifiOnly() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_isWifiOnly); }
bool Tool::isBookShelfModeCover() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_BookShelfModeCover); }

bool Tool::isSettingInitDone() {
    std::string buildVersion = textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or("");
    if (buildVersion.empty()) platform::Log::line("build version unknown: CFBundleVersion missing from Info.plist");
    auto& defaults = UserDefaults::standard();
    auto stored = defaults.objectForKey(kUserDefaultsKey_isSettingInitDone);
    if (stored && stored->is_string() && stored->get<std::string>() == buildVersion) return true;
    // A mark not kept makes the next start write this version's defaults again, as this one does.
    (void)defaults.setObject(kUserDefaultsKey_isSettingInitDone, platform::Value(buildVersion));
    defaults.synchronize();
    return false;
}

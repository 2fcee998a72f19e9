/*
 * Reads and writes boolean settings in the standard defaults and keeps the mark that tells whether
 * the running build's first values were stored. The named getters go through
 * getUserDefaultsBoolWithKey, so they share its answer for a missing key. isSettingInitDone checks
 * the mark that markSettingInitDone writes, and both take the version from runningBuildVersion.
 */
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

// A key never written reads as false, so the answer is landscape until isPortrait is stored as
// true.
bool Tool::isLandscape() { return !getUserDefaultsBoolWithKey(kUserDefaultsKey_isPortrait); }
bool Tool::isRightHand() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_isRightHand); }
bool Tool::isPrefetchDownload() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_PrefetchDownload); }
bool Tool::isReadDownloading() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_readDownloading); }
bool Tool::isreadSet() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_readSet); }
bool Tool::isOpenDanMu() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_danmuSet); }
bool Tool::isWifiOnly() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_isWifiOnly); }
bool Tool::isBookShelfModeCover() { return getUserDefaultsBoolWithKey(kUserDefaultsKey_BookShelfModeCover); }

namespace {

std::string runningBuildVersion() {
    std::string buildVersion = textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion")).value_or("");
    if (buildVersion.empty()) platform::Log::line("build version unknown: CFBundleVersion missing from Info.plist");
    return buildVersion;
}

}  // namespace

bool Tool::isSettingInitDone() {
    const std::string buildVersion = runningBuildVersion();
    auto stored = UserDefaults::standard().objectForKey(kUserDefaultsKey_isSettingInitDone);
    // A mark of another type, or one left by a build with another CFBundleVersion, counts as not
    // done.
    return stored && stored->is_string() && stored->get<std::string>() == buildVersion;
}

bool Tool::markSettingInitDone(const platform::Value& defaults) {
    platform::Value changes = defaults.is_object() ? defaults : platform::Value::object();
    // Set after the copy, so the mark wins over an entry of the same key in the defaults. Defaults
    // that are no object are dropped and the mark is written alone.
    changes[kUserDefaultsKey_isSettingInitDone] = runningBuildVersion();
    return UserDefaults::standard().setObjects(changes);
}

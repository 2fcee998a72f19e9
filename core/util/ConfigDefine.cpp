/*
 * Gathers identity values from the device, the bundle's information list and the app's property
 * lists, fetching them at each call and storing none here. For umengKey, appType picks the pair in
 * the key table and the device family picks the entry within it.
 */
#include "core/util/ConfigDefine.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceIdentifiers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

std::string ConfigDefine::idfa() { return platform::DeviceIdentifiers::advertisingIdentifier(); }

std::string ConfigDefine::deviceModel() { return platform::Device::machine(); }

std::string ConfigDefine::systemVersion() { return platform::Device::systemVersion(); }

std::string ConfigDefine::appVersionName() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString")).value_or("");
}

std::optional<platform::Value> ConfigDefine::appType() { return PListUtils::valueCOConfigWithKey("appType"); }

std::string ConfigDefine::umengKey() {
    // An appType that is absent or yields no integer counts as flavour 0 and uses pair "0", while
    // 1 or 6 uses "other".
    long long flavour = 0;
    if (auto type = appType()) flavour = integerOfValue(*type).value_or(0);
    // One key pair per known flavour, one pair for every other value.
    std::string pairName = (flavour == 0 || (flavour >= 2 && flavour <= 5)) ? std::to_string(flavour) : "other";
    auto table = PListUtils::valueByPListName("ServiceKeys", "umengKey");
    const platform::Value* pair = table ? valueAtPath(*table, pairName) : nullptr;
    std::size_t index = M2DeviceHelper::isIpadSeries() ? 1 : 0;
    // The size test precedes the element access, so a one-entry pair still serves devices that are
    // not iPads.
    if (!pair || !pair->is_array() || pair->size() <= index || !(*pair)[index].is_string()) {
        platform::Log::line("analytics key for flavour " + pairName + " missing from ServiceKeys.plist");
        return {};
    }
    return (*pair)[index].get<std::string>();
}

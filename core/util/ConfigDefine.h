#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The identity values that travel with requests and log records, and the build flavour.
class ConfigDefine {
public:
    ConfigDefine() = delete;

    // The advertising identifier: 36-character upper-case UUID text.
    static std::string idfa();
    // The hardware model identifier ("iPhone7,2").
    static std::string deviceModel();
    static std::string systemVersion();
    // "CFBundleShortVersionString" of the information list (empty when absent).
    static std::string appVersionName();
    // "appType" of "ComicConfig" as stored there (number or text), or nothing when absent.
    static std::optional<platform::Value> appType();
    // The analytics application key for this flavour and device family, from the resource
    // "ServiceKeys.plist" (empty, with a log line, when the table is missing or incomplete).
    static std::string umengKey();
};

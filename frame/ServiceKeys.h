#pragma once
// The keys and secrets of the outside services (sharing, push, native ads, the performance agent),
// read from the resource "ServiceKeys.plist" at each call. A missing value reads as the empty text
// and leaves a log line naming the setting, never a value.
#include <string>

class ServiceKeys {
public:
    ServiceKeys() = delete;

    // The text under `key` of the dictionary `group`.
    static std::string text(const std::string& group, const std::string& key);

    // Groups and keys of the settings.
    static constexpr const char* kShareSDK = "shareSDK";
    static constexpr const char* kPushSDK = "pushSDK";
    static constexpr const char* kNativeAdSDK = "nativeAdSDK";
    static constexpr const char* kPerformanceAgent = "performanceAgent";
};

#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Stand-in of the analytics SDK: it records the events the application sends, and answers the
// online configuration parameters. The parameters are what the last fetch brought: the property
// list Library/OnlineConfig.plist in the home folder (a dictionary of texts), or what a test set.
// An empty parameter counts as unset.
class AnalyticsSDK {
public:
    struct Event {
        std::string eventId;
        std::optional<std::string> label;
        std::map<std::string, std::string> attributes;
    };

    static void setAppVersion(const std::string& version);
    static void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
    // Fetches the online parameters again (reads the file); a failed fetch keeps the earlier ones.
    static void updateOnlineConfig();
    // The parameter's text, or nothing when it is absent or empty.
    static std::optional<std::string> getConfigParams(const std::string& key);

    static void event(const std::string& eventId);
    static void event(const std::string& eventId, const std::string& label);
    static void event(const std::string& eventId, const std::map<std::string, std::string>& attributes);

    // What the application told the SDK (tests and the program entry look).
    static std::vector<Event> recordedEvents();
    static bool isStarted();
    static std::string appKey();
    static std::string channelId();
    static std::string appVersion();
    static int reportPolicy();

    // Tests: the parameters the next reads answer, as a fetch would have brought them.
    static void setOnlineConfigForTesting(const std::map<std::string, std::string>& params);
    static void resetForTesting();
};

}  // namespace platform

/*
 * Keeps the application's events and start settings in memory and answers parameters read from a
 * property list in the home folder. The methods share one AnalyticsState and take its mutex while
 * they use it. The parameters belong to one home folder generation: getConfigParams reads the file
 * only when the generation has changed, while updateOnlineConfig reads it at each call. Events
 * pile up until resetForTesting empties them.
 */
#include "platform/sdk/AnalyticsSDK.h"

#include <mutex>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

struct AnalyticsState {
    std::mutex mutex;
    bool started = false;
    std::string appKey;
    std::string channelId;
    std::string appVersion;
    int reportPolicy = 0;
    std::vector<AnalyticsSDK::Event> events;
    std::map<std::string, std::string> params;
    // Starts at a value that stands for nothing loaded yet, so that the first lookup goes to the
    // file.
    unsigned paramsGeneration = ~0u;  // home folder whose parameters are held
};
AnalyticsState& state() {
    static AnalyticsState s;
    return s;
}

std::filesystem::path configPath() { return HomeFolder::library() / "OnlineConfig.plist"; }

// Reads the parameters file; false when there is none or it can't be used (then nothing changes).
bool readParams(std::map<std::string, std::string>& out) {
    auto value = PropertyList::readFile(configPath());
    if (!value) return false;
    if (!value->is_object()) {
        Log::line("online parameters file holds no dictionary; keeping the earlier parameters");
        return false;
    }
    // Filled aside and moved out at the end, so the caller's map stays untouched on the failing
    // paths above.
    std::map<std::string, std::string> params;
    for (auto it = value->begin(); it != value->end(); ++it) {
        const Value& v = it.value();
        // Plain values become text: a whole number 3 gives "3" and true gives "1". Other kinds,
        // such as nested lists, are left out, so their keys read as absent.
        if (v.is_string()) params[it.key()] = v.get<std::string>();
        else if (v.is_number_integer()) params[it.key()] = std::to_string(v.get<long long>());
        else if (v.is_number_unsigned()) params[it.key()] = std::to_string(v.get<unsigned long long>());
        else if (v.is_number_float()) params[it.key()] = v.dump();
        else if (v.is_boolean()) params[it.key()] = std::to_string(v.get<bool>() ? 1 : 0);
    }
    out = std::move(params);
    return true;
}

// The caller holds the state's mutex, which is not recursive, so this must not lock it again.
void loadIfNeededLocked(AnalyticsState& s) {
    if (s.paramsGeneration == HomeFolder::generation()) return;
    // Taken over before the read and kept even if the read fails: a missing file is not tried
    // again at each lookup, only by updateOnlineConfig or after another change of folder.
    s.paramsGeneration = HomeFolder::generation();
    s.params.clear();
    readParams(s.params);
}

void record(AnalyticsSDK::Event event) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.events.push_back(std::move(event));
}

}  // namespace

void AnalyticsSDK::setAppVersion(const std::string& version) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.appVersion = version;
}

// Calling it again overwrites the earlier settings. The version is left alone, so setAppVersion
// may come before or after.
void AnalyticsSDK::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.started = true;
    s.appKey = appKey;
    s.reportPolicy = reportPolicy;
    s.channelId = channelId;
}

void AnalyticsSDK::updateOnlineConfig() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.paramsGeneration != HomeFolder::generation()) {
        // Parameters of another home folder are not this installation's.
        s.paramsGeneration = HomeFolder::generation();
        // Emptied before the read, so that if the new folder has no usable file the answer is no
        // parameters rather than the old folder's.
        s.params.clear();
    }
    // Read into a separate map, so that keys missing from the new file disappear instead of
    // lingering from the earlier one.
    std::map<std::string, std::string> fresh;
    if (readParams(fresh)) s.params = std::move(fresh);
}

std::optional<std::string> AnalyticsSDK::getConfigParams(const std::string& key) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    loadIfNeededLocked(s);
    auto it = s.params.find(key);
    if (it == s.params.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

// An event without a label holds no value there, which keeps it apart from one sent with an empty
// label.
void AnalyticsSDK::event(const std::string& eventId) { record({eventId, std::nullopt, {}}); }

void AnalyticsSDK::event(const std::string& eventId, const std::string& label) { record({eventId, label, {}}); }

void AnalyticsSDK::event(const std::string& eventId, const std::map<std::string, std::string>& attributes) {
    record({eventId, std::nullopt, attributes});
}

std::vector<AnalyticsSDK::Event> AnalyticsSDK::recordedEvents() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so the caller can walk it while further events are
    // recorded.
    return s.events;
}

bool AnalyticsSDK::isStarted() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.started;
}

std::string AnalyticsSDK::appKey() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.appKey;
}

std::string AnalyticsSDK::channelId() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.channelId;
}

std::string AnalyticsSDK::appVersion() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.appVersion;
}

int AnalyticsSDK::reportPolicy() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.reportPolicy;
}

void AnalyticsSDK::setOnlineConfigForTesting(const std::map<std::string, std::string>& params) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.params = params;
    // Marks the parameters as loaded for the current home folder; otherwise the next
    // getConfigParams could replace them with the file's. A successful updateOnlineConfig still
    // does.
    s.paramsGeneration = HomeFolder::generation();
}

void AnalyticsSDK::resetForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.started = false;
    s.appKey.clear();
    s.channelId.clear();
    s.appVersion.clear();
    s.reportPolicy = 0;
    s.events.clear();
    s.params.clear();
    // Makes the next lookup read the file again, so parameters may reappear after a reset if the
    // home folder has one.
    s.paramsGeneration = ~0u;
}

}  // namespace platform

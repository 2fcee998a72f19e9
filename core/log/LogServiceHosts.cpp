/*
 * Chooses the log service hosts: a process-wide override guarded by a mutex wins, otherwise the
 * resource list is read anew on each call.
 */
#include "core/log/LogServiceHosts.h"

#include <mutex>

#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"

namespace {

struct OverrideSlot {
    std::mutex mutex;
    std::optional<LogServiceHosts> hosts;
};

OverrideSlot& overrideSlot() {
    static OverrideSlot slot;
    return slot;
}

std::string listEntry(const char* key) {
    auto value = PListUtils::valueByPListName("LogService", key);
    if (!value) return {};
    return textOfValue(*value).value_or("");
}

std::string withoutFinalSlash(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

}  // namespace

LogServiceHosts LogServiceHosts::current() {
    {
        auto& slot = overrideSlot();
        std::lock_guard lock(slot.mutex);
        // Returns a copy made under the lock, so a later setOverride can't change it. The override
        // counts as a whole: an empty host in it isn't filled from the list.
        if (slot.hosts) return *slot.hosts;
    }
    return LogServiceHosts{listEntry("logConfigHost"), listEntry("logUploadHost"), listEntry("logTestUploadHost")};
}

void LogServiceHosts::setOverride(std::optional<LogServiceHosts> hosts) {
    auto& slot = overrideSlot();
    std::lock_guard lock(slot.mutex);
    slot.hosts = std::move(hosts);
}

LogServiceHosts LogServiceHosts::onOneHost(const std::string& baseUrl) {
    const std::string host = withoutFinalSlash(baseUrl);
    return LogServiceHosts{host, host, host};
}

// Final slashes are dropped first, then one is added only if the path lacks it: "host//" with "/a"
// and "host" with "a" both give "host/a".
std::string LogServiceHosts::join(const std::string& host, const std::string& path) {
    std::string base = withoutFinalSlash(host);
    if (path.empty() || path.front() != '/') base += '/';
    return base + path;
}

#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "tools/apiserver/DeviceSession.h"

namespace apiserver {

// The devices' sessions, one per device id. Safe from any thread.
class SessionStore {
public:
    // Adds or replaces the session of its device.
    void put(DeviceSession session);
    std::optional<DeviceSession> findByDevice(const std::string& deviceId) const;
    std::optional<DeviceSession> findByToken(const std::string& token) const;
    // The session whose key opens a sealed body into JSON, with the opened text; for requests that
    // carry no token yet.
    std::optional<std::pair<DeviceSession, std::string>> findByOpening(const std::string& sealedBody) const;
    // Ties the device's session to the user who signed in on it (0: signed out); nothing for an
    // unknown device.
    void signIn(const std::string& deviceId, long long userid);
    void expireKey(const std::string& deviceId);
    void expireToken(const std::string& deviceId);
    void remove(const std::string& deviceId);
    void clear();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, DeviceSession> sessions_;
};

}  // namespace apiserver

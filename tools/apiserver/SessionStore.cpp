#include "tools/apiserver/SessionStore.h"

#include <nlohmann/json.hpp>

#include "tools/apiserver/SealedEnvelope.h"

namespace apiserver {

void SessionStore::put(DeviceSession session) {
    std::lock_guard lock(mutex_);
    std::string id = session.deviceId;
    sessions_[id] = std::move(session);
}

std::optional<DeviceSession> SessionStore::findByDevice(const std::string& deviceId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(deviceId);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

std::optional<DeviceSession> SessionStore::findByToken(const std::string& token) const {
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& [id, session] : sessions_) {
        if (session.token == token) return session;
    }
    return std::nullopt;
}

std::optional<std::pair<DeviceSession, std::string>> SessionStore::findByOpening(const std::string& sealedBody) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, session] : sessions_) {
        auto plain = SealedEnvelope::openRequestBody(sealedBody, session.aesKey, session.aesIv);
        if (plain && nlohmann::json::accept(*plain)) return std::make_pair(session, *plain);
    }
    return std::nullopt;
}

void SessionStore::signIn(const std::string& deviceId, long long userid) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.userid = userid;
}

void SessionStore::expireKey(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.keyExpired = true;
}

void SessionStore::expireToken(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.tokenExpired = true;
}

void SessionStore::remove(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    sessions_.erase(deviceId);
}

void SessionStore::clear() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

std::size_t SessionStore::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

}  // namespace apiserver

#include "tools/apiserver/SessionStore.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/Base64.h"
#include "tools/apiserver/PercentCoding.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace apiserver {

SessionStore::SessionStore() : SessionStore(Limits{}) {}

SessionStore::SessionStore(Limits limits) : limits_(std::move(limits)) {
    limits_.maxSessions = std::max<std::size_t>(1, limits_.maxSessions);
}

void SessionStore::dropIdle(Clock::time_point now) {
    std::erase_if(sessions_, [&](const auto& item) { return now - item.second.lastUsed > limits_.idleLimit; });
}

void SessionStore::put(DeviceSession session) {
    const auto now = limits_.now();
    std::lock_guard lock(mutex_);
    dropIdle(now);
    std::string id = session.deviceId;
    if (!sessions_.contains(id) && sessions_.size() >= limits_.maxSessions) {
        auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        sessions_.erase(oldest);
    }
    sessions_[id] = Entry{std::move(session), now};
}

std::optional<DeviceSession> SessionStore::findByDevice(const std::string& deviceId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(deviceId);
    if (it == sessions_.end() || limits_.now() - it->second.lastUsed > limits_.idleLimit) return std::nullopt;
    return it->second.session;
}

std::optional<DeviceSession> SessionStore::findByToken(const std::string& token) {
    if (token.empty()) return std::nullopt;
    const auto now = limits_.now();
    std::lock_guard lock(mutex_);
    // Idle sessions are cleared out when one is put; here an idle one only goes unfound.
    for (auto& [id, entry] : sessions_) {
        if (entry.session.token == token) {
            if (now - entry.lastUsed > limits_.idleLimit) return std::nullopt;
            entry.lastUsed = now;
            return entry.session;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<DeviceSession, std::string>> SessionStore::findByOpening(const std::string& sealedBody) const {
    if (sealedBody.size() > kMaxTrialBodyBytes) return std::nullopt;
    const std::string envelope = platform::crypto::Base64::decode(percentDecode(sealedBody));
    if (envelope.size() <= SealedEnvelope::kHeaderSize) return std::nullopt;
    const std::string_view cipher = std::string_view(envelope).substr(SealedEnvelope::kHeaderSize);
    std::vector<DeviceSession> candidates;
    {
        const auto now = limits_.now();
        std::lock_guard lock(mutex_);
        candidates.reserve(sessions_.size());
        for (const auto& [id, entry] : sessions_) {
            if (now - entry.lastUsed <= limits_.idleLimit) candidates.push_back(entry.session);
        }
    }
    for (auto& session : candidates) {
        auto plain = platform::crypto::Aes128Cbc::decrypt(cipher, SealedEnvelope::keyBytes(session.aesKey),
                                                          SealedEnvelope::keyBytes(session.aesIv));
        if (plain && nlohmann::json::accept(*plain)) return std::make_pair(std::move(session), std::move(*plain));
    }
    return std::nullopt;
}

void SessionStore::signIn(const std::string& deviceId, long long userid) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.session.userid = userid;
}

void SessionStore::expireKey(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.session.keyExpired = true;
}

void SessionStore::expireToken(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(deviceId); it != sessions_.end()) it->second.session.tokenExpired = true;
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

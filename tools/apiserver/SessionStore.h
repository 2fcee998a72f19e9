#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "tools/apiserver/ChangeJournal.h"
#include "tools/apiserver/DeviceSession.h"

namespace apiserver {

// The devices' sessions, one per device id. Safe from any thread.
//
// A session that nobody used for `idleLimit` is forgotten (the device's next sealed call gets 901
// or 902 and it runs the exchange again), and there are at most `maxSessions`. A new device always
// gets a session: past the cap the one unused the longest goes, first among those nobody is signed
// in on, then among the signed-in ones (that user signs in again on a new token), and last among
// devices still in their exchange (nobody signed in, used within `exchangeGrace`), so that one
// newcomer does not push out another before it could take its token. Both keep the token request's
// trial opening (every session's key tried on its body) short. The devices nobody signed in on
// that fetched their keys from one address hold at most peerShare() of the sessions: past that, a
// new device from there pushes out the oldest of them, never a signed-in one, so that one client
// fetching keys for made-up devices can't push out the signed-in users.
//
// With a file, every change is kept there before it counts (an owner-only journal of changes,
// compacted as it grows), so that a restart keeps every device's key, token and user; the sessions
// read back count as used at the start. A change that can't be written throws std::runtime_error
// and does not count.
class SessionStore {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        std::size_t maxSessions = 10000;
        Clock::duration idleLimit = std::chrono::hours(24);
        Clock::duration exchangeGrace = std::chrono::minutes(10);
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::size_t compactionFloor = ChangeJournal::kCompactionFloor;  // of the file: see ChangeJournal
    };
    // A sealed body opened by trial holds a few fields; a longer one is refused before any key is
    // tried on it.
    static constexpr std::size_t kMaxTrialBodyBytes = 4096;

    static constexpr const char* kFileName = "sessions.journal";

    SessionStore();
    // `file` empty: the sessions live in memory only.
    explicit SessionStore(Limits limits, std::filesystem::path file = {});
    ~SessionStore();

    // Adds or replaces the session of its device.
    void put(DeviceSession session);
    std::optional<DeviceSession> findByDevice(const std::string& deviceId) const;
    // The session holding the token; counts as a use of it.
    std::optional<DeviceSession> findByToken(const std::string& token);
    // The session whose key opens a sealed body into the token request of its own device (the whole
    // text one JSON object whose "unicode" is the session's device id), with the opened text; for
    // requests that carry no token yet. Nothing for a body longer than kMaxTrialBodyBytes. The keys
    // are tried outside the lock, so that sealed calls are not held up meanwhile.
    std::optional<std::pair<DeviceSession, std::string>> findByOpening(const std::string& sealedBody) const;
    // Ties the device's session to the user who signed in on it (0: signed out); nothing for an
    // unknown device.
    void signIn(const std::string& deviceId, long long userid);
    void expireKey(const std::string& deviceId);
    void expireToken(const std::string& deviceId);
    void remove(const std::string& deviceId);
    void clear();
    std::size_t size() const;
    // The sessions the devices of one address that nobody signed in on may hold at the cap: a
    // quarter of the cap, at least 3.
    std::size_t peerShare() const;

private:
    struct Entry {
        DeviceSession session;
        Clock::time_point lastUsed;
    };
    // Forgets the sessions idle past the limit; under the lock.
    void dropIdle(Clock::time_point now);
    // The session that goes to make room for a new device; under the lock.
    std::map<std::string, Entry>::iterator evictionCandidate(Clock::time_point now, const std::string& peer);
    // Keeps a change in the journal (throwing when it can't), then makes it; under the lock.
    void commit(const nlohmann::json& change);
    void apply(const nlohmann::json& change, Clock::time_point now);
    void compactIfLong();

    Limits limits_;
    std::unique_ptr<ChangeJournal> journal_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> sessions_;
};

}  // namespace apiserver

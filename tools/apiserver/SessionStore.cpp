/*
 * Keeps device sessions in a map and the changes to them as JSON records in a journal. A public
 * change takes the mutex and goes through commit(), which appends the record and then has apply()
 * carry it out; the constructor replays the journal through the same apply(), so a restart
 * rebuilds the sessions. Searches write no record. The private helpers lock nothing and count on
 * the caller holding mutex_. The time of last use is not journalled: replayed sessions count as
 * used at the start.
 */
#include "tools/apiserver/SessionStore.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto/Aes128Cbc.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/JsonParse.h"
#include "tools/apiserver/PercentCoding.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace apiserver {

namespace {

using nlohmann::json;

json toJson(const DeviceSession& s) {
    return json{{"device", s.deviceId}, {"key", s.aesKey}, {"iv", s.aesIv}, {"token", s.token},
                {"keyExpired", s.keyExpired}, {"tokenExpired", s.tokenExpired}, {"userid", s.userid}, {"peer", s.peer}};
}

// A user id as a record holds it: a whole number, 0 for nobody.
long long useridOf(const json& record) {
    const auto it = record.find("userid");
    if (it == record.end()) return 0;
    // An unsigned number too large for long long turns negative in the conversion, so it is
    // refused as well.
    if (!it->is_number_integer() || it->get<long long>() < 0) throw std::invalid_argument("a user id that is no user's number");
    return it->get<long long>();
}

// A stored session, shaped as put() keeps one (a device id, and texts and flags where they are
// read); throws for any other.
DeviceSession sessionOf(const json& j) {
    if (!j.is_object()) throw std::invalid_argument("no session");
    // An optional text may be absent, which reads as empty, but a value of another type throws
    // either way; a required one must not be empty.
    auto text = [&j](const char* name, bool required) {
        const auto it = j.find(name);
        if (it == j.end() && !required) return std::string();
        if (it == j.end() || !it->is_string() || (required && it->get_ref<const std::string&>().empty()))
            throw std::invalid_argument(std::string("no text \"") + name + "\"");
        return it->get<std::string>();
    };
    auto flag = [&j](const char* name) {
        const auto it = j.find(name);
        if (it != j.end() && !it->is_boolean()) throw std::invalid_argument(std::string("\"") + name + "\" is not true or false");
        return it != j.end() && it->get<bool>();
    };
    DeviceSession s;
    s.deviceId = text("device", true);
    s.aesKey = text("key", false);
    s.aesIv = text("iv", false);
    s.token = text("token", false);
    s.keyExpired = flag("keyExpired");
    s.tokenExpired = flag("tokenExpired");
    s.userid = useridOf(j);
    s.peer = text("peer", false);
    return s;
}

json change(const char* op, const std::string& deviceId) { return json{{"op", op}, {"device", deviceId}}; }

// Whether `text` is, whole, the token request of the device: a JSON object whose "unicode" is its id.
// (A parser may stop early, at a NUL byte for one: the text must hold none.)
bool isTokenRequestOf(const std::string& text, const std::string& deviceId) {
    if (text.find('\0') != std::string::npos) return false;
    auto body = platform::parseJson(text);
    if (!body.is_object()) return false;
    auto unicode = body.find("unicode");
    return unicode != body.end() && unicode->is_string() && unicode->get_ref<const std::string&>() == deviceId;
}

}  // namespace

SessionStore::SessionStore() : SessionStore(Limits{}) {}

SessionStore::SessionStore(Limits limits, std::filesystem::path file) : limits_(std::move(limits)) {
    // At least one, because evictionCandidate() needs a session to pick: with a limit of 0 the
    // first put would ask an empty map.
    limits_.maxSessions = std::max<std::size_t>(1, limits_.maxSessions);
    journal_ = std::make_unique<ChangeJournal>(std::move(file), true, limits_.compactionFloor);
    const auto now = limits_.now();
    std::lock_guard lock(mutex_);
    journal_->replay([this, now](const json& record) { apply(record, now); });
    compactIfLong();
}

SessionStore::~SessionStore() = default;

void SessionStore::dropIdle(Clock::time_point now) {
    // Ids are collected first, since commit() erases from sessions_ and would break a loop over
    // it.
    std::vector<std::string> idle;
    for (const auto& [id, entry] : sessions_)
        if (now - entry.lastUsed > limits_.idleLimit) idle.push_back(id);
    for (const auto& id : idle) commit(change("remove", id));
}

// A quarter of the places, but no fewer than three: 100 gives 25, and 8 gives 3 instead of 2.
std::size_t SessionStore::peerShare() const { return std::max<std::size_t>(3, limits_.maxSessions / 4); }

std::map<std::string, SessionStore::Entry>::iterator SessionStore::evictionCandidate(Clock::time_point now,
                                                                                     const std::string& peer) {
    std::size_t peerNewcomers = 0;
    for (const auto& [id, entry] : sessions_) peerNewcomers += entry.session.userid == 0 && entry.session.peer == peer;
    const bool peerFull = peerNewcomers >= peerShare();
    // 0: nobody signed in and idle past the grace; 1: nobody signed in, of a peer that holds its
    // share; 2: signed in; 3: still in its exchange.
    auto rank = [&](const Entry& entry) {
        // Tested first, so a signed-in session keeps rank 2 however long it has been idle.
        if (entry.session.userid != 0) return 2;
        if (now - entry.lastUsed > limits_.exchangeGrace) return 0;
        return peerFull && entry.session.peer == peer ? 1 : 3;
    };
    // Lowest rank wins, then the longest unused. A signed-in session (2) is thus given up before
    // an exchange that ranks 3. The map must not be empty, as best is dereferenced at once.
    auto best = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        const int r = rank(it->second), b = rank(best->second);
        if (r < b || (r == b && it->second.lastUsed < best->second.lastUsed)) best = it;
    }
    return best;
}

// The journal comes first, so no change is visible that was not kept. If append() fails, nothing
// is applied; if apply() refuses, the record is taken back to the size noted before, and the
// caller gets the exception.
void SessionStore::commit(const json& record) {
    const std::size_t before = journal_->bytes();
    if (!journal_->append(record)) throw std::runtime_error("cannot keep the session");
    try {
        apply(record, limits_.now());
    } catch (const std::exception&) {
        // Refused: the answer is an error, and the journal is as it was.
        journal_->takeBack(before);
        throw;
    }
}

// Tests the whole record before touching sessions_, so a refused one leaves the map as it was;
// commit() relies on this when it takes the record back.
void SessionStore::apply(const json& record, Clock::time_point now) {
    const auto kind = record.find("op");
    if (kind == record.end() || !kind->is_string()) throw std::invalid_argument("no kind of change");
    const std::string op = kind->get<std::string>();
    if (op == "clear") {
        sessions_.clear();
        return;
    }
    if (op == "put") {
        const auto stored = record.find("session");
        DeviceSession session = sessionOf(stored == record.end() ? json() : *stored);
        // A token names one device: another device's token is not taken over.
        if (!session.token.empty())
            for (const auto& [id, entry] : sessions_)
                if (id != session.deviceId && entry.session.token == session.token)
                    throw std::invalid_argument("the token of another device");
        // Copied before the move: the right side of the assignment is evaluated first, so
        // session.deviceId would already be moved from when used as the index.
        std::string id = session.deviceId;
        sessions_[id] = Entry{std::move(session), now};
        return;
    }
    if (op != "remove" && op != "signIn" && op != "expireKey" && op != "expireToken")
        throw std::invalid_argument("a change of no known kind");
    const auto device = record.find("device");
    if (device == record.end() || !device->is_string()) throw std::invalid_argument("no device");
    // Read for all four kinds, so a malformed user id is refused in any of them; when absent it is
    // 0.
    const long long userid = useridOf(record);
    auto it = sessions_.find(device->get<std::string>());
    if (it == sessions_.end()) return;
    if (op == "remove") sessions_.erase(it);
    else if (op == "signIn") it->second.session.userid = userid;
    else if (op == "expireKey") it->second.session.keyExpired = true;
    else if (op == "expireToken") it->second.session.tokenExpired = true;
}

void SessionStore::compactIfLong() {
    journal_->compactIfGrown([this] {
        // One put per session replays to the same sessions, whatever longer history led to them.
        std::vector<json> kept;
        kept.reserve(sessions_.size());
        for (const auto& [id, entry] : sessions_) kept.push_back(json{{"op", "put"}, {"session", toJson(entry.session)}});
        return kept;
    });
}

void SessionStore::put(DeviceSession session) {
    const auto now = limits_.now();
    std::lock_guard lock(mutex_);
    dropIdle(now);
    // A device that already has a session replaces it and needs no room. dropIdle() has run by
    // now, so a live session is given up only if the store is still full.
    if (!sessions_.contains(session.deviceId) && sessions_.size() >= limits_.maxSessions)
        commit(change("remove", evictionCandidate(now, session.peer)->first));
    // apply() can still refuse, for an empty device id or a token that another device holds; put()
    // then throws.
    commit(json{{"op", "put"}, {"session", toJson(session)}});
    compactIfLong();
}
std::optional<DeviceSession> SessionStore::findByDevice(const std::string& deviceId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(deviceId);
    // An idle session counts as absent even before it is cleared out. Unlike findByToken(), this
    // lookup does not renew lastUsed.
    if (it == sessions_.end() || limits_.now() - it->second.lastUsed > limits_.idleLimit) return std::nullopt;
    return it->second.session;
}

std::optional<DeviceSession> SessionStore::findByToken(const std::string& token) {
    // Sessions without a token hold an empty text, which an empty search would match.
    if (token.empty()) return std::nullopt;
    const auto now = limits_.now();
    std::lock_guard lock(mutex_);
    // Idle sessions are cleared out when one is put; here an idle one only goes unfound.
    for (auto& [id, entry] : sessions_) {
        // apply() lets no two devices share a token, so the first match is the only one.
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
    // Copies, so that the trial decryptions run without holding the mutex; a session changed
    // meanwhile is still tried as it was copied.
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
        // A wrong key can by chance leave valid padding, so the plain text must also name the very
        // device whose key opened it.
        if (plain && isTokenRequestOf(*plain, session.deviceId)) return std::make_pair(std::move(session), std::move(*plain));
    }
    return std::nullopt;
}

void SessionStore::signIn(const std::string& deviceId, long long userid) {
    std::lock_guard lock(mutex_);
    // Checked here so that no record is written for a device without a session.
    if (!sessions_.contains(deviceId)) return;
    json record = change("signIn", deviceId);
    record["userid"] = userid;
    commit(record);
}

void SessionStore::expireKey(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    // The flag stays set until a put replaces the session.
    if (sessions_.contains(deviceId)) commit(change("expireKey", deviceId));
}

void SessionStore::expireToken(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (sessions_.contains(deviceId)) commit(change("expireToken", deviceId));
}

void SessionStore::remove(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    if (sessions_.contains(deviceId)) commit(change("remove", deviceId));
}

void SessionStore::clear() {
    std::lock_guard lock(mutex_);
    commit(json{{"op", "clear"}});
}

std::size_t SessionStore::size() const {
    std::lock_guard lock(mutex_);
    // Idle sessions not yet cleared out are counted.
    return sessions_.size();
}

}  // namespace apiserver

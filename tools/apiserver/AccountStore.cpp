#include "tools/apiserver/AccountStore.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/crypto/RandomText.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"

namespace apiserver {
namespace {

using nlohmann::json;

constexpr std::size_t kTokenDigits = 32;

// A guest's tokens are kept under "guest:<device uid>", a platform account's under "<type>:<uid>".
constexpr std::string_view kGuestKey = "guest:";
std::string guestKey(const std::string& uid) { return std::string(kGuestKey) + uid; }
// The device uid of a guest's key; nothing for a platform account's.
std::optional<std::string> guestOf(const std::string& key) {
    if (!key.starts_with(kGuestKey)) return std::nullopt;
    return key.substr(kGuestKey.size());
}

// Whether a stored key names an account as keys are made: "guest:<uid>", or "<type>:<uid>" of a
// platform the server signs in with.
bool isAccountKey(const std::string& key) {
    const auto colon = key.find(':');
    if (colon == std::string::npos || colon + 1 == key.size()) return false;
    if (guestOf(key)) return true;
    const auto type = platform::decimalValue(std::string_view(key).substr(0, colon));
    return type && (*type == AccountStore::kTypeSinaWeibo || *type == AccountStore::kTypeQQ);
}

// The sign-in SDK's platform type of a "userlogin" platform code, or 0.
int typeOfPlatform(const std::string& platform) {
    if (platform == "1") return AccountStore::kTypeQQ;
    if (platform == "2") return AccountStore::kTypeSinaWeibo;
    return 0;
}

}  // namespace

AccountStore::AccountStore(std::filesystem::path file, long long weiboUserId, long long qqUserId,
                           std::size_t compactionFloor)
    : file_(std::move(file)),
      journal_(std::make_unique<ChangeJournal>(file_.empty() ? file_ : file_.parent_path() / kJournalName, true,
                                               compactionFloor)) {
    accounts_[kSampleWeiboAccount] = {kTypeSinaWeibo, "5837201946", "读者001", 0,
                                      "images/avatar/" + std::to_string(weiboUserId) + ".png", weiboUserId};
    accounts_[kSampleQQAccount] = {kTypeQQ, "8F3A0C6B2D1E4F5A9B7C0D1E2F3A4B5C",
                                   "\"小鱼\" 🐟 的'漫画'时间", 1,
                                   "images/avatar/" + std::to_string(qqUserId) + ".png", qqUserId};
    for (const auto& [name, account] : accounts_) accountIds_.insert(account.userid);
    load();
}

std::string AccountStore::keyOf(int platformType, const std::string& netUid) {
    return std::to_string(platformType) + ":" + netUid;
}

const AccountStore::PlatformAccount* AccountStore::findByUid(int platformType, const std::string& netUid) const {
    for (const auto& [name, account] : accounts_)
        if (account.platformType == platformType && account.netUid == netUid) return &account;
    return nullptr;
}

std::optional<AccountStore::Authorization> AccountStore::authorize(int platformType, const std::string& name) {
    auto it = accounts_.find(name);
    if (it == accounts_.end() || it->second.platformType != platformType) return std::nullopt;
    std::lock_guard lock(mutex_);
    const std::string key = keyOf(platformType, it->second.netUid);
    Tokens tokens = tokens_[key];
    tokens.accessToken = platform::crypto::randomHex(kTokenDigits);
    commit(key, tokens);
    return Authorization{it->second, tokens.accessToken};
}

std::optional<AccountStore::Login> AccountStore::login(const std::string& netUid, const std::string& platform,
                                                       const std::string& accessToken, const std::string& screenName,
                                                       const KeepFirst& first) {
    std::lock_guard lock(mutex_);
    const bool guest = platform == "1" && !accessToken.empty() && !netUid.empty() && screenName == "qvl" + accessToken;
    if (guest) {
        auto known = guests_.find(netUid);
        // An id once given is never given again, whatever records were passed over, nor one an
        // account holds.
        std::optional<long long> id = known != guests_.end() ? known->second : kGuestIds.fresh(nextGuestId_ - 1, accountIds_);
        if (!id) throw std::runtime_error("no guest id is left to give");
        const Tokens tokens{accessToken, platform::crypto::randomHex(kTokenDigits)};
        if (first) first(*id);
        commit(guestKey(netUid), tokens, *id);
        return Login{*id, tokens.loginToken};
    }
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
    const Tokens tokens{accessToken, platform::crypto::randomHex(kTokenDigits)};
    if (first) first(account->userid);
    commit(t->first, tokens);
    return Login{account->userid, tokens.loginToken};
}

std::optional<long long> AccountStore::logout(const std::string& netUid, const std::string& platform,
                                              const std::string& accessToken, const KeepFirst& first) {
    std::lock_guard lock(mutex_);
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
    if (first) first(account->userid);
    commit(t->first, Tokens{accessToken, ""});
    return account->userid;
}

std::map<long long, std::string> AccountStore::loginTokens() const {
    std::lock_guard lock(mutex_);
    std::map<long long, std::string> out;
    for (const auto& [key, tokens] : tokens_) {
        if (tokens.loginToken.empty()) continue;
        if (const auto guest = guestOf(key)) {
            auto g = guests_.find(*guest);
            if (g != guests_.end()) out[g->second] = tokens.loginToken;
            continue;
        }
        const auto colon = key.find(':');
        const auto type = platform::decimalValue(std::string_view(key).substr(0, colon));
        if (!type || colon == std::string::npos) continue;
        if (const PlatformAccount* a = findByUid(static_cast<int>(*type), key.substr(colon + 1)))
            out[a->userid] = tokens.loginToken;
    }
    return out;
}

// "accounts.json": {"tokens": {key: {"access", "login"}}, "guests": {uid: id}}. An entry that does
// not read is left out; a file with any such entry is set aside once what it holds is in the journal.
void AccountStore::load() {
    if (file_.empty()) return;
    platform::removeStaleWriteTemporaries(file_);
    std::string bytes;
    std::error_code missing;
    // A file there that can't be read (a folder, a link to nothing) is damaged as a whole.
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(file_, missing));
    // No file of sign-ins comes near a journal record's bound: a longer one is damage, not read.
    const bool read = present && std::filesystem::is_regular_file(file_, missing) &&
                      std::filesystem::file_size(file_, missing) <= ChangeJournal::kMaxRecordBytes && !missing &&
                      platform::readFile(file_, bytes, ChangeJournal::kMaxRecordBytes);
    bool damaged = present && !read;
    if (read) {
        const json doc = platform::parseJson(bytes);
        const json none = json::object();
        const bool whole = !doc.is_discarded() && doc.is_object();
        const json& tokens = whole && doc.value("tokens", json()).is_object() ? doc["tokens"] : none;
        const json& guests = whole && doc.value("guests", json()).is_object() ? doc["guests"] : none;
        damaged = &tokens == &none || &guests == &none;
        // Each entry as the journal's record of it, checked as a record is.
        std::map<std::string, json> records;
        for (const auto& [key, entry] : tokens.items()) {
            if (!entry.is_object()) {
                damaged = true;
                continue;
            }
            records[key] = json{{"key", key}, {"access", entry.value("access", json())}, {"login", entry.value("login", json())}};
        }
        for (const auto& [uid, id] : guests.items()) {
            auto& record = records[guestKey(uid)];
            if (record.is_null()) record = json{{"key", guestKey(uid)}, {"access", ""}, {"login", ""}};
            record["guest"] = id;
        }
        for (const auto& [key, record] : records) {
            try {
                apply(record);
            } catch (const std::exception&) {
                damaged = true;
            }
        }
    }
    journal_->replay([this](const json& record) { apply(record); });
    if (!damaged) return;
    // What could be read goes into the journal before the damaged file leaves.
    if (!journal_->rewrite(keptNow())) {
        std::cerr << "apiserver: the accounts file " << file_.string()
                  << " is damaged and what it holds can't be kept elsewhere: left in place" << std::endl;
        return;
    }
    platform::DamagedFile::keepAside(file_, "parts of it don't read; the " + std::to_string(tokens_.size()) +
                                                " sign-ins that do are kept");
}

// {"key", "access", "login"}, and a guest's server id as "guest". A record of another shape, or
// one that gives a guest an id another guest has (or a known guest another id), throws before
// anything changes.
void AccountStore::apply(const json& record) {
    auto text = [&record](const char* name) {
        const auto it = record.find(name);
        if (it == record.end() || !it->is_string()) throw std::invalid_argument(std::string("no text \"") + name + "\"");
        return it->get<std::string>();
    };
    const std::string key = text("key");
    Tokens tokens{text("access"), text("login")};
    if (!isAccountKey(key)) throw std::invalid_argument("a key that names no account");
    if (auto guest = record.find("guest"); guest != record.end()) {
        const auto uid = guestOf(key);
        if (!uid) throw std::invalid_argument("a guest's id on another account");
        if (!guest->is_number_integer()) throw std::invalid_argument("a guest id that is no whole number");
        const long long id = guest->get<long long>();
        kGuestIds.require(id);
        const auto known = guests_.find(*uid);
        if (known != guests_.end() && known->second != id) throw std::invalid_argument("another id for a known guest");
        if (known == guests_.end() && accountIds_.contains(id)) {
            const bool registered = std::any_of(accounts_.begin(), accounts_.end(), [id](const auto& a) { return a.second.userid == id; });
            throw std::invalid_argument(registered ? "the id of a registered account" : "the id of another guest");
        }
        guests_[*uid] = id;
        accountIds_.insert(id);
        nextGuestId_ = std::max(nextGuestId_, id + 1);
    }
    tokens_[key] = std::move(tokens);
}

std::vector<json> AccountStore::keptNow() const {
    std::vector<json> kept;
    for (const auto& [key, tokens] : tokens_) {
        json record{{"key", key}, {"access", tokens.accessToken}, {"login", tokens.loginToken}};
        if (const auto uid = guestOf(key))
            if (auto g = guests_.find(*uid); g != guests_.end()) record["guest"] = g->second;
        kept.push_back(std::move(record));
    }
    return kept;
}

void AccountStore::commit(const std::string& key, const Tokens& tokens, std::optional<long long> guestId) {
    json record{{"key", key}, {"access", tokens.accessToken}, {"login", tokens.loginToken}};
    if (guestId) record["guest"] = *guestId;
    const std::size_t before = journal_->bytes();
    if (!journal_->append(record)) throw std::runtime_error("cannot keep the sign-in");
    try {
        apply(record);
    } catch (const std::exception&) {
        // Refused: the answer is an error, and the journal is as it was.
        journal_->takeBack(before);
        throw;
    }
    journal_->compactIfGrown([this] { return keptNow(); });
}

}  // namespace apiserver

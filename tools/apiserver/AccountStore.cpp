#include "tools/apiserver/AccountStore.h"

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/crypto/RandomText.h"
#include "platform/foundation/DamagedFile.h"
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
                                                       const std::string& accessToken, const std::string& screenName) {
    std::lock_guard lock(mutex_);
    const bool guest = platform == "1" && !accessToken.empty() && !netUid.empty() && screenName == "qvl" + accessToken;
    if (guest) {
        auto known = guests_.find(netUid);
        const long long id = known != guests_.end() ? known->second : kFirstGuestId + static_cast<long long>(guests_.size());
        const Tokens tokens{accessToken, platform::crypto::randomHex(kTokenDigits)};
        commit(guestKey(netUid), tokens, id);
        return Login{id, tokens.loginToken};
    }
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
    const Tokens tokens{accessToken, platform::crypto::randomHex(kTokenDigits)};
    commit(t->first, tokens);
    return Login{account->userid, tokens.loginToken};
}

std::optional<long long> AccountStore::logout(const std::string& netUid, const std::string& platform,
                                              const std::string& accessToken) {
    std::lock_guard lock(mutex_);
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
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
        if (const PlatformAccount* a = findByUid(std::stoi(key.substr(0, colon)), key.substr(colon + 1)))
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
    bool damaged = false;
    if (platform::readFile(file_, bytes)) {
        const json doc = platform::parseJson(bytes);
        const json none = json::object();
        const bool whole = !doc.is_discarded() && doc.is_object();
        const json& tokens = whole && doc.value("tokens", json()).is_object() ? doc["tokens"] : none;
        const json& guests = whole && doc.value("guests", json()).is_object() ? doc["guests"] : none;
        damaged = &tokens == &none || &guests == &none;
        for (const auto& [key, entry] : tokens.items()) {
            if (!entry.is_object() || !entry.value("access", json()).is_string() || !entry.value("login", json()).is_string()) {
                damaged = true;
                continue;
            }
            tokens_[key] = {entry["access"].get<std::string>(), entry["login"].get<std::string>()};
        }
        for (const auto& [uid, id] : guests.items()) {
            if (!id.is_number_integer()) {
                damaged = true;
                continue;
            }
            guests_[uid] = id.get<long long>();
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

// {"key", "access", "login"}, and a guest's server id as "guest".
void AccountStore::apply(const json& record) {
    Tokens tokens{record.at("access").get<std::string>(), record.at("login").get<std::string>()};
    const std::string key = record.at("key").get<std::string>();
    if (auto guest = record.find("guest"); guest != record.end()) {
        const auto uid = guestOf(key);
        if (!uid) throw std::invalid_argument("a guest's id on another account");
        guests_[*uid] = guest->get<long long>();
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
    if (!journal_->append(record)) throw std::runtime_error("cannot keep the sign-in");
    apply(record);
    journal_->compactIfGrown([this] { return keptNow(); });
}

}  // namespace apiserver

#include "tools/apiserver/AccountStore.h"

#include <iostream>

#include "platform/crypto/RandomText.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"

namespace apiserver {
namespace {

using nlohmann::json;

constexpr std::size_t kTokenDigits = 32;

// The sign-in SDK's platform type of a "userlogin" platform code, or 0.
int typeOfPlatform(const std::string& platform) {
    if (platform == "1") return AccountStore::kTypeQQ;
    if (platform == "2") return AccountStore::kTypeSinaWeibo;
    return 0;
}

}  // namespace

AccountStore::AccountStore(std::filesystem::path file, long long weiboUserId, long long qqUserId)
    : file_(std::move(file)) {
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
    Tokens& tokens = tokens_[keyOf(platformType, it->second.netUid)];
    tokens.accessToken = platform::crypto::randomHex(kTokenDigits);
    save();
    return Authorization{it->second, tokens.accessToken};
}

std::optional<AccountStore::Login> AccountStore::login(const std::string& netUid, const std::string& platform,
                                                       const std::string& accessToken, const std::string& screenName) {
    std::lock_guard lock(mutex_);
    const bool guest = platform == "1" && !accessToken.empty() && !netUid.empty() && screenName == "qvl" + accessToken;
    if (guest) {
        auto [it, added] = guests_.emplace(netUid, kFirstGuestId + static_cast<long long>(guests_.size()));
        Tokens& tokens = tokens_["guest:" + netUid];
        tokens.accessToken = accessToken;
        tokens.loginToken = platform::crypto::randomHex(kTokenDigits);
        save();
        return Login{it->second, tokens.loginToken};
    }
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
    t->second.loginToken = platform::crypto::randomHex(kTokenDigits);
    save();
    return Login{account->userid, t->second.loginToken};
}

std::optional<long long> AccountStore::logout(const std::string& netUid, const std::string& platform,
                                              const std::string& accessToken) {
    std::lock_guard lock(mutex_);
    const PlatformAccount* account = findByUid(typeOfPlatform(platform), netUid);
    if (!account || accessToken.empty()) return std::nullopt;
    auto t = tokens_.find(keyOf(account->platformType, netUid));
    if (t == tokens_.end() || t->second.accessToken != accessToken) return std::nullopt;
    t->second.loginToken.clear();
    save();
    return account->userid;
}

std::map<long long, std::string> AccountStore::loginTokens() const {
    std::lock_guard lock(mutex_);
    std::map<long long, std::string> out;
    for (const auto& [key, tokens] : tokens_) {
        if (tokens.loginToken.empty()) continue;
        if (key.rfind("guest:", 0) == 0) {
            auto g = guests_.find(key.substr(6));
            if (g != guests_.end()) out[g->second] = tokens.loginToken;
            continue;
        }
        const auto colon = key.find(':');
        if (const PlatformAccount* a = findByUid(std::stoi(key.substr(0, colon)), key.substr(colon + 1)))
            out[a->userid] = tokens.loginToken;
    }
    return out;
}

// {"tokens": {key: {"access", "login"}}, "guests": {uid: id}}
void AccountStore::load() {
    if (file_.empty()) return;
    platform::removeStaleWriteTemporaries(file_);
    std::string bytes;
    if (!platform::readFile(file_, bytes)) return;  // none yet
    const json doc = platform::parseJson(bytes);
    auto fail = [this] {
        tokens_.clear();
        guests_.clear();
        std::cerr << "apiserver: the accounts file " << file_.string() << " is damaged; starting without accounts"
                  << std::endl;
    };
    if (doc.is_discarded() || !doc.is_object() || !doc.value("tokens", json()).is_object() ||
        !doc.value("guests", json()).is_object()) {
        fail();
        return;
    }
    for (const auto& [key, entry] : doc["tokens"].items()) {
        if (!entry.is_object() || !entry.value("access", json()).is_string() || !entry.value("login", json()).is_string()) {
            fail();
            return;
        }
        tokens_[key] = {entry["access"].get<std::string>(), entry["login"].get<std::string>()};
    }
    for (const auto& [uid, id] : doc["guests"].items()) {
        if (!id.is_number_integer()) {
            fail();
            return;
        }
        guests_[uid] = id.get<long long>();
    }
}

void AccountStore::save() const {
    if (file_.empty()) return;
    json doc{{"tokens", json::object()}, {"guests", json::object()}};
    for (const auto& [key, tokens] : tokens_) doc["tokens"][key] = {{"access", tokens.accessToken}, {"login", tokens.loginToken}};
    for (const auto& [uid, id] : guests_) doc["guests"][uid] = id;
    if (!platform::writeFileAtomically(file_, doc.dump(), true))
        std::cerr << "apiserver: cannot write the accounts file " << file_.string() << std::endl;
}

}  // namespace apiserver

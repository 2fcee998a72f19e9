#pragma once
// The stand-in's accounts: the social platforms' sample accounts with the token of their latest
// authorisation, and the server's own users with the login token of their latest sign-in. Kept in
// the data folder (none: in memory only), so that a restart keeps who is signed in: each
// authorisation, sign-in and sign-out is a line of an owner-only journal (ChangeJournal), on disk
// before it counts, read back over "accounts.json", the whole-file form of earlier versions. A
// change that can't be written throws std::runtime_error and does not count. A damaged
// "accounts.json" is set aside (renamed, with a message): the store starts with what could be read.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/ChangeJournal.h"
#include "tools/apiserver/IdRange.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

class AccountStore {
public:
    static constexpr const char* kFileName = "accounts.json";
    static constexpr const char* kJournalName = "accounts.journal";
    // The sample accounts: Weibo signs in as the first sample user, QQ as the second.
    static constexpr const char* kSampleWeiboAccount = "weibo_reader";
    static constexpr const char* kSampleQQAccount = "qq_reader";
    // Platform types of the sign-in SDK and the platform codes of "userlogin".
    static constexpr int kTypeSinaWeibo = 1;
    static constexpr int kTypeQQ = 6;
    // Guests get server ids from here up, below the registered users' ids: no guest is ever given
    // a registered account's id, nor a kept record one.
    static constexpr IdRange kGuestIds{"guest", 900000, SampleCatalogue::kFirstUserId - 1};

    struct PlatformAccount {
        int platformType = 0;
        std::string netUid;
        std::string nickname;
        int gender = 2;
        std::string avatarPath;  // relative to the server
        long long userid = 0;    // the server user it signs in as
    };

    // `file` ("accounts.json" of the data folder; the journal goes beside it) empty: nothing is
    // written. The two sample users' ids name the accounts' users.
    AccountStore(std::filesystem::path file, long long weiboUserId, long long qqUserId,
                 std::size_t compactionFloor = ChangeJournal::kCompactionFloor);

    // Authorises the account on the platform: a new random access token replaces the account's
    // earlier one. Nothing when the platform has no such account.
    struct Authorization {
        PlatformAccount account;
        std::string accessToken;
    };
    std::optional<Authorization> authorize(int platformType, const std::string& account);

    // A sign-in of the platform user ("1" QQ, "2" Sina Weibo) holding its current access token, or
    // of a guest (platform "1", screen name "qvl" + access token: no check): the server user's id
    // and a new login token. Nothing when the token is not the current one. Once the sign-in is
    // found good, `first` is handed the user's id before the new token is kept: what it keeps
    // elsewhere (the device's tie to the user) goes first, and when it throws, nothing changed here.
    struct Login {
        long long userid = 0;
        std::string loginToken;
    };
    using KeepFirst = std::function<void(long long userid)>;
    std::optional<Login> login(const std::string& netUid, const std::string& platform, const std::string& accessToken,
                               const std::string& screenName, const KeepFirst& first = {});
    // Withdraws the login token of the platform user holding its current access token; the user's
    // id, or nothing when the token is not the current one. `first` as for login.
    std::optional<long long> logout(const std::string& netUid, const std::string& platform,
                                    const std::string& accessToken, const KeepFirst& first = {});

    // The login tokens given out and not withdrawn, by server user.
    std::map<long long, std::string> loginTokens() const;

private:
    struct Tokens {
        std::string accessToken;
        std::string loginToken;
    };
    static std::string keyOf(int platformType, const std::string& netUid);
    const PlatformAccount* findByUid(int platformType, const std::string& netUid) const;
    // Reads "accounts.json" (setting a damaged one aside) and the journal over it.
    void load();
    // Keeps the tokens of `key` (with a guest's server id) in the journal, then in memory; throws
    // when they can't be kept. Under the lock.
    void commit(const std::string& key, const Tokens& tokens, std::optional<long long> guestId = std::nullopt);
    void apply(const nlohmann::json& record);
    std::vector<nlohmann::json> keptNow() const;

    std::filesystem::path file_;
    std::unique_ptr<ChangeJournal> journal_;
    std::map<std::string, PlatformAccount> accounts_;  // by account name
    mutable std::mutex mutex_;
    std::map<std::string, Tokens> tokens_;             // by "<type>:<netUid>" (guests "guest:<uid>")
    std::map<std::string, long long> guests_;          // guest uid → server id
    std::set<long long> accountIds_;                   // the ids of the guests and of the platform accounts' users
    long long nextGuestId_ = kGuestIds.first;          // above every guest id given
};

}  // namespace apiserver

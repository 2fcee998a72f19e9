#pragma once
// The stand-in's accounts: the social platforms' sample accounts with the token of their latest
// authorisation, and the server's own users with the login token of their latest sign-in. Kept in
// an owner-only file of the data folder (none: in memory only), so that a restart keeps who is
// signed in. A damaged file is set aside: the store starts empty and says so once.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace apiserver {

class AccountStore {
public:
    static constexpr const char* kFileName = "accounts.json";
    // The sample accounts: Weibo signs in as the first sample user, QQ as the second.
    static constexpr const char* kSampleWeiboAccount = "weibo_reader";
    static constexpr const char* kSampleQQAccount = "qq_reader";
    // Platform types of the sign-in SDK and the platform codes of "userlogin".
    static constexpr int kTypeSinaWeibo = 1;
    static constexpr int kTypeQQ = 6;
    // Guests get server ids from here up.
    static constexpr long long kFirstGuestId = 900000;

    struct PlatformAccount {
        int platformType = 0;
        std::string netUid;
        std::string nickname;
        int gender = 2;
        std::string avatarPath;  // relative to the server
        long long userid = 0;    // the server user it signs in as
    };

    // `file` empty: nothing is written. The two sample users' ids name the accounts' users.
    AccountStore(std::filesystem::path file, long long weiboUserId, long long qqUserId);

    // Authorises the account on the platform: a new random access token replaces the account's
    // earlier one. Nothing when the platform has no such account.
    struct Authorization {
        PlatformAccount account;
        std::string accessToken;
    };
    std::optional<Authorization> authorize(int platformType, const std::string& account);

    // A sign-in of the platform user ("1" QQ, "2" Sina Weibo) holding its current access token, or
    // of a guest (platform "1", screen name "qvl" + access token: no check): the server user's id
    // and a new login token. Nothing when the token is not the current one.
    struct Login {
        long long userid = 0;
        std::string loginToken;
    };
    std::optional<Login> login(const std::string& netUid, const std::string& platform, const std::string& accessToken,
                               const std::string& screenName);
    // Withdraws the login token of the platform user holding its current access token; the user's
    // id, or nothing when the token is not the current one.
    std::optional<long long> logout(const std::string& netUid, const std::string& platform,
                                    const std::string& accessToken);

    // The login tokens given out and not withdrawn, by server user.
    std::map<long long, std::string> loginTokens() const;

private:
    struct Tokens {
        std::string accessToken;
        std::string loginToken;
    };
    static std::string keyOf(int platformType, const std::string& netUid);
    const PlatformAccount* findByUid(int platformType, const std::string& netUid) const;
    void load();
    void save() const;  // under the lock

    std::filesystem::path file_;
    std::map<std::string, PlatformAccount> accounts_;  // by account name
    mutable std::mutex mutex_;
    std::map<std::string, Tokens> tokens_;             // by "<type>:<netUid>" (guests "guest:<uid>")
    std::map<std::string, long long> guests_;          // guest uid → server id
};

}  // namespace apiserver

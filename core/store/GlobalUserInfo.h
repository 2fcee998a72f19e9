#pragma once
// The signed-in user: one record for the process, created on first use from the settings store and
// written through to it field by field, so that it survives restarts. Texts are never absent: a
// missing value is kept and stored as the empty text. The post count lives only in the store.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class PreparedSettingsChange;
}

class GlobalUserInfo {
public:
    // Settings keys, spelled as they have always been stored.
    static constexpr const char* kUserLogInfo_UserId = "kUserLogInfo_UserId";
    static constexpr const char* kUserLogInfo_NetUid = "kUserLogInfo_NetUid";
    static constexpr const char* kUserLogInfo_Name = "kUserLogInfo_Name";
    static constexpr const char* kUserLoginInfo_Avatar = "kUserLoginInfo_Avatar";
    static constexpr const char* kUserLoginInfo_Gender = "kUserLoginInfo_Gender";
    static constexpr const char* kUserLoginInfo_AccessToken = "kUserLoginInfo_AccessToken";
    static constexpr const char* kUserLoginInfo_Platform = "kUserLoginInfo_Platform";
    static constexpr const char* kUserLogInfo_CommentsCount = "kUserLogInfo_CommentsCount";
    static constexpr const char* KUserLogInfo_RotateArgs = "KUserLogInfo_RotateArgs";
    static constexpr const char* kUserLogInfo_LoginToken = "kUserLogInfo_LoginToken";

    // The one record; the first call loads the stored user (and so does the first call after the
    // home folder changed).
    static GlobalUserInfo& sharedInstance();
    // Tests: loads the record again from the settings store, as a new process would.
    static void resetForTesting();

    GlobalUserInfo(const GlobalUserInfo&) = delete;
    GlobalUserInfo& operator=(const GlobalUserInfo&) = delete;

    bool isLogin() const;
    void setIsLogin(bool isLogin);

    std::string uid() const;            // the user's id on the maker's server
    std::string netUid() const;         // the user's id on the social platform
    std::string name() const;
    std::string avatar() const;
    std::string gender() const;         // decimal digits, "0" for the guest login
    std::string accessToken() const;    // the platform's token of this authorisation
    std::string loginPlatform() const;  // "1" QQ, "2" Sina Weibo, "3" WeChat
    std::string rotateArgs() const;
    std::string loginToken() const;     // the server's token of this login
    // Each setter stores the text (the empty text for nothing) before it returns.
    void setUid(std::optional<std::string> uid);
    void setNetUid(std::optional<std::string> netUid);
    void setName(std::optional<std::string> name);
    void setAvatar(std::optional<std::string> avatar);
    void setGender(std::optional<std::string> gender);
    void setAccessToken(std::optional<std::string> accessToken);
    void setLoginPlatform(std::optional<std::string> loginPlatform);
    void setRotateArgs(std::optional<std::string> rotateArgs);
    void setLoginToken(std::optional<std::string> loginToken);

    // The stored post count; a missing or negative value reads 0.
    long long commentsCount() const;
    void setCommentsCount(long long commentsCount);

    // What a sign-in keeps of the user: the request's platform user and the server's reply. The
    // login token is left as it was when it has no value.
    struct SignIn {
        std::string netUid, name, avatar, gender, accessToken, loginPlatform;
        std::string uid;
        long long commentsCount = 0;
        std::string rotateArgs;
        std::optional<std::string> loginToken;
    };
    // Signs the user in: every field stored in one write of the settings store, then taken into
    // memory with isLogin YES. False when the store could not be written: nothing changes, the
    // user stays as stored (as the next start finds it).
    [[nodiscard]] bool signIn(const SignIn& user);

    // Forgets the signed-in user: empties every field in the store in one write (post count 0),
    // then in memory, and cancels every platform's authorisation in the sharing SDK. Sends nothing
    // to the server. False when the store could not be written: the user stays signed in, in
    // memory and in the store, with the authorisations untouched.
    [[nodiscard]] bool logout();
    // The sign-out that asks the server: the signed-out user is written beside the store before
    // the server is asked, so that once it has signed the device out, keeping the sign-out needs
    // no room. Nothing when it can't be written, or while a change an ended process left waits for
    // room (the server must then not be asked). One neither committed nor discarded is kept by the
    // next start, over what the settings hold then (see PreparedSettingsChange).
    [[nodiscard]] std::unique_ptr<platform::PreparedSettingsChange> prepareLogout();
    // Puts the prepared sign-out in place, then forgets the user as logout() does. False when it
    // can't be put in place: the user stays signed in.
    [[nodiscard]] bool logout(platform::PreparedSettingsChange& prepared);

    // Loads every text field from the store (writing back the empty text for missing keys) and
    // sets isLogin from uid.
    void getUserInfo();

private:
    GlobalUserInfo();
    // Forgets the stored user in memory and the platforms' authorisations, once the store holds
    // the sign-out.
    void forget();
    std::string read(const std::string& field) const;
    void setText(std::string& field, const char* key, std::optional<std::string> value);

    mutable std::mutex mutex_;
    bool isLogin_ = false;
    std::string uid_, netUid_, name_, avatar_, gender_, accessToken_, loginPlatform_, rotateArgs_, loginToken_;
};

#pragma once
// The fields of one "userlogin" request: a sign-in through a platform account, the guest sign-in of
// review mode, or (UserLogout) a sign-out. A field that holds nothing leaves its key out of the
// request; the access token is never nothing (the empty text instead).
#include <optional>
#include <string>

#include "core/util/NetObj.h"
#include "platform/foundation/Value.h"

class UserLogin : public NetObj<UserLogin> {
public:
    // Platform codes the server knows.
    static constexpr const char* kPlatformQQ = "1";
    static constexpr const char* kPlatformSinaWeibo = "2";
    static constexpr const char* kPlatformWeChat = "3";

    // "islogout" "1", the device's model name and the application's version; the rest empty.
    UserLogin();

    std::optional<std::string> in_islogout;
    std::optional<std::string> in_uid;
    std::optional<std::string> in_screen_name;
    std::optional<std::string> in_profile_image_url;
    std::optional<std::string> in_gender;
    std::optional<std::string> in_platform;
    std::optional<std::string> in_lastlogindevicename;
    std::optional<std::string> in_lastloginsystemversion;
    std::optional<std::string> in_logininfo;

    const std::string& in_access_token() const { return accessToken_; }
    void setIn_access_token(std::optional<std::string> token) { accessToken_ = token.value_or(""); }

    // Takes the signed-in user's platform id, nickname, avatar, gender code, access token and
    // platform code from GlobalUserInfo.
    void copySignedInUser();

    // The request's parameters under their keys, in the order the server documents them.
    platform::Value params() const;

private:
    std::string accessToken_;
};

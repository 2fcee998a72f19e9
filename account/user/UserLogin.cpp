/*
 * Collects the fields of a sign-in request and turns them into its parameters. The constructor
 * gives blank identity fields and the device's details, copySignedInUser can then replace the
 * identity with the stored user's, and params reads whatever is set at that moment.
 */
#include "account/user/UserLogin.h"

#include "core/store/GlobalUserInfo.h"
#include "core/util/SystemInfo.h"

UserLogin::UserLogin()
    : in_islogout("1"),
      in_uid(""),
      in_screen_name(""),
      in_profile_image_url(""),
      in_gender(""),
      in_platform(""),
      in_lastlogindevicename(SystemInfo::sharedInstance().deviceName()),
      in_lastloginsystemversion(SystemInfo::sharedInstance().applicationVersion()),
      in_logininfo("") {}

// Replaces the six identity values only; the logout flag, device details and login info stay as
// they were.
void UserLogin::copySignedInUser() {
    const GlobalUserInfo& user = GlobalUserInfo::sharedInstance();
    in_uid = user.netUid();
    in_screen_name = user.name();
    in_profile_image_url = user.avatar();
    in_gender = user.gender();
    setIn_access_token(user.accessToken());
    in_platform = user.loginPlatform();
}

platform::Value UserLogin::params() const {
    platform::Value params = platform::Value::object();
    // An unset field leaves its key out, while an empty text is still sent.
    auto put = [&params](const char* key, const std::optional<std::string>& value) {
        if (value) params[key] = *value;
    };
    put("islogout", in_islogout);
    put("uid", in_uid);
    put("screen_name", in_screen_name);
    put("profile_image_url", in_profile_image_url);
    put("gender", in_gender);
    // Not optional, so this key is present even when the token is empty.
    params["access_token"] = accessToken_;
    put("platform", in_platform);
    put("lastlogindevicename", in_lastlogindevicename);
    put("lastloginsystemversion", in_lastloginsystemversion);
    put("logininfo", in_logininfo);
    return params;
}

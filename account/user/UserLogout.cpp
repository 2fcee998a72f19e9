#include "account/user/UserLogout.h"

#include "core/store/GlobalUserInfo.h"

UserLogout::UserLogout() {
    const GlobalUserInfo& user = GlobalUserInfo::sharedInstance();
    in_islogout = "0";
    in_uid = user.netUid();
    in_screen_name = user.name();
    in_profile_image_url = user.avatar();
    in_gender = user.gender();
    setIn_access_token(user.accessToken());
    in_platform = user.loginPlatform();
}

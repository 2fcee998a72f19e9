#pragma once
// The sign-out request: "islogout" "0" with the signed-in user's platform id, nickname, avatar,
// gender code, access token and platform code, as GlobalUserInfo holds them.
#include "account/user/UserLogin.h"

class UserLogout : public UserLogin {
public:
    UserLogout();
    static std::shared_ptr<UserLogout> netObj() { return std::make_shared<UserLogout>(); }
};

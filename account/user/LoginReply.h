#pragma once
// The reply of a "userlogin" sign-in, read and checked before anything is stored: the server's user
// id must be decimal digits (a number or a text), and a platform sign-in must bring a login token.
// A reply that fails leaves the signed-in user untouched.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class UserLogin;

struct LoginReply {
    std::string uid;
    long long commentsCount = 0;  // "discusscount"; anything but a decimal reads 0
    std::string rotateArgs;
    std::string loginToken;

    // The reply read, or nothing when it is not a sign-in: not a dictionary, empty, no usable "id",
    // or (when `needsLoginToken`) no "logintoken".
    static std::optional<LoginReply> read(const platform::Value& info, bool needsLoginToken);

    // Signs the user in: the request's platform user, then the reply's id, count, arguments and
    // (unless `keepLoginToken`) login token, all in one write of the settings store. False when
    // the store could not be written: the signed-in user stays as stored.
    [[nodiscard]] bool store(const UserLogin& request, bool keepLoginToken) const;
};

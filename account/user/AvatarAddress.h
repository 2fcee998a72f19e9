#pragma once
// Avatars come from http(s) addresses only; any other address shows the placeholder and is not
// fetched.
#include <string>

inline bool isWebAvatarAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

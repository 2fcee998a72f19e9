#pragma once
#include <string>

namespace apiserver {

// What the server knows of one device after the key and token exchange: the AES key and
// initialisation vector (16 characters each) that seal its bodies, and its token. A key or token
// marked expired is answered with 902 or 901.
struct DeviceSession {
    std::string deviceId;
    std::string aesKey;
    std::string aesIv;
    std::string token;
    bool keyExpired = false;
    bool tokenExpired = false;
};

}  // namespace apiserver

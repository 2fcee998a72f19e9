#pragma once
#include <string>

namespace apiserver {

// What the server knows of one device after the key and token exchange: the AES key and
// initialisation vector (16 characters each) that seal its bodies, and its token. A key or token
// marked expired is answered with 902 or 901. The user who signed in on the device through
// "userlogin" is the only one its sealed community actions may name.
struct DeviceSession {
    std::string deviceId;
    std::string aesKey;
    std::string aesIv;
    std::string token;
    bool keyExpired = false;
    bool tokenExpired = false;
    long long userid = 0;  // 0: nobody signed in on the device
    std::string peer = {};  // the address the device's key was fetched from
};

}  // namespace apiserver

#pragma once

namespace platform {

// Stand-in of the WeChat platform SDK, which the application asks only whether the WeChat application is
// installed. The answer is configuration that tests and the program entry set (default: not installed).
class WeChatSDK {
public:
    static bool isInstalled();
    static void setInstalled(bool installed);
    static void resetForTesting() { setInstalled(false); }
};

}  // namespace platform

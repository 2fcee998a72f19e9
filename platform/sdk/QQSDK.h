#pragma once

namespace platform {

// Stand-in of the QQ platform SDK, which the application asks only whether the QQ application is
// installed. The answer is configuration that tests and the program entry set (default: not installed).
class QQSDK {
public:
    static bool isInstalled();
    static void setInstalled(bool installed);
    static void resetForTesting() { setInstalled(false); }
};

}  // namespace platform

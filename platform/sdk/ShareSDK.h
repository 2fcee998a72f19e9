#pragma once
#include <vector>

namespace platform {

// Stand-in of the social sharing and login SDK. It records what the application asked of it, so
// that tests and the program entry can look. For now it holds the cancelling of authorisations.
class ShareSDK {
public:
    // Platform types as the SDK numbers them.
    static constexpr int kTypeSinaWeibo = 1;
    static constexpr int kTypeQQ = 6;
    static constexpr int kTypeAny = 99;  // every platform

    // Forgets the stored authorisation of a platform type (kTypeAny: of every platform).
    static void cancelAuthorize(int platformType);

    // The platform types whose authorisation the application cancelled, in order.
    static std::vector<int> cancelledPlatforms();
    static void resetForTesting();
};

}  // namespace platform

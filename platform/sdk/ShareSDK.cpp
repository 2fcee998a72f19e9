#include "platform/sdk/ShareSDK.h"

#include <mutex>

namespace platform {
namespace {

struct ShareState {
    std::mutex mutex;
    std::vector<int> cancelled;
};

ShareState& state() {
    static ShareState instance;
    return instance;
}

}  // namespace

void ShareSDK::cancelAuthorize(int platformType) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.cancelled.push_back(platformType);
}

std::vector<int> ShareSDK::cancelledPlatforms() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.cancelled;
}

void ShareSDK::resetForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.cancelled.clear();
}

}  // namespace platform

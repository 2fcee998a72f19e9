#include "platform/sdk/WeChatSDK.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> installedFlag{false};
}  // namespace

bool WeChatSDK::isInstalled() { return installedFlag.load(); }
void WeChatSDK::setInstalled(bool installed) { installedFlag.store(installed); }

}  // namespace platform

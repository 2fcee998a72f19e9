/*
 * Keeps one process-wide flag, false at start, which any thread may read or set atomically.
 */
#include "platform/sdk/WeChatSDK.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> weChatInstalled{false};
}  // namespace

bool WeChatSDK::isInstalled() { return weChatInstalled.load(); }
void WeChatSDK::setInstalled(bool installed) { weChatInstalled.store(installed); }

}  // namespace platform

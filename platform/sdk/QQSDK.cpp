/*
 * Keeps the installed answer in one process-wide atomic flag, readable and settable without a
 * lock.
 */
#include "platform/sdk/QQSDK.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> installedFlag{false};
}  // namespace

bool QQSDK::isInstalled() { return installedFlag.load(); }
void QQSDK::setInstalled(bool installed) { installedFlag.store(installed); }

}  // namespace platform

/*
 * Both forms end in one post to the main loop, whose closure captures the receiver purely to
 * extend its lifetime.
 */
#include "core/util/NSObjectBlock.h"

#include "platform/runtime/MainLoop.h"

void performBlock(std::function<void()> block, double afterDelay) { performBlock(nullptr, std::move(block), afterDelay); }

void performBlock(std::shared_ptr<const void> receiver, std::function<void()> block, double afterDelay) {
    if (!block) return;
    platform::MainLoop::instance().postAfter(afterDelay, [receiver, block] { block(); });
}

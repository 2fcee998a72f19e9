/*
 * Cancelling sets a flag and passes the identifier to the engine, if that still exists.
 */
#include "platform/net/HttpTask.h"

#include "platform/net/HttpEngine.h"

namespace platform::net {

HttpTask::HttpTask(std::uint64_t identifier, HttpRequest request, std::weak_ptr<HttpEngine> engine)
    : identifier_(identifier), request_(std::move(request)), engine_(std::move(engine)) {}

void HttpTask::cancel() {
    // The exchange lets one of several concurrent callers through, so the engine is told once.
    if (finished_.load() || cancelled_.exchange(true)) return;
    if (auto engine = engine_.lock()) engine->cancel(identifier_);
}

}  // namespace platform::net

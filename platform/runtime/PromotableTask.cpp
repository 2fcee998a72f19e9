/*
 * Lets two queue entries compete for one piece of work. Whichever reaches runIfWaiting first takes
 * the work out under the mutex, and the other finds nothing to run.
 */
#include "platform/runtime/PromotableTask.h"

#include "platform/runtime/SerialQueue.h"

namespace platform {

std::shared_ptr<PromotableTask> PromotableTask::create() {
    return std::shared_ptr<PromotableTask>(new PromotableTask());
}

void PromotableTask::post(std::function<void()> work, bool now) {
    {
        std::lock_guard lock(mutex_);
        work_ = std::move(work);
        now = now || promoted_;
        startedNow_ = now;
    }
    auto run = [self = shared_from_this()] { self->runIfWaiting(); };
    if (now) {
        GlobalQueue::asyncNow(std::move(run));
    } else {
        GlobalQueue::async(std::move(run));
    }
}

void PromotableTask::promote() {
    {
        std::lock_guard lock(mutex_);
        promoted_ = true;
        // Without the startedNow_ test, a second promote would queue another start for the same
        // work.
        if (!work_ || startedNow_) return;
        startedNow_ = true;
    }
    // The place it waits for runs nothing when its turn comes.
    GlobalQueue::asyncNow([self = shared_from_this()] { self->runIfWaiting(); });
}

void PromotableTask::runIfWaiting() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        work = std::move(work_);
        work_ = nullptr;
    }
    // Called with the mutex released, so the work may itself post to or promote this task.
    if (work) work();
}

}  // namespace platform

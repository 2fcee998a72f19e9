#include "platform/graphics/DecoderMemoryBudget.h"

#include <algorithm>
#include <memory>

namespace platform {

DecoderMemoryBudget::Share& DecoderMemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        other.budget_ = nullptr;
    }
    return *this;
}

void DecoderMemoryBudget::Share::release() {
    if (budget_) budget_->giveBack(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

DecoderMemoryBudget& DecoderMemoryBudget::shared() {
    static DecoderMemoryBudget* const budget = std::make_unique<DecoderMemoryBudget>(kSharedBytes).release();
    return *budget;
}

bool DecoderMemoryBudget::take(std::uint64_t bytes, Share& share, Priority priority) {
    share = Share();
    if (bytes > total_) return false;
    std::unique_lock lock(mutex_);
    Waiter waiter{bytes, priority};
    // Behind every waiter of its kind or of a more urgent one.
    const auto place = priority == Priority::Screen
                           ? std::find_if(queue_.begin(), queue_.end(),
                                          [](const Waiter* w) { return w->priority == Priority::Background; })
                           : queue_.end();
    queue_.insert(place, &waiter);
    serveInTurn();
    served_.wait(lock, [&] { return waiter.granted; });
    share = Share(this, bytes);
    return true;
}

void DecoderMemoryBudget::serveInTurn() {
    bool granted = false;
    while (!queue_.empty() && total_ - held_ >= queue_.front()->bytes) {
        held_ += queue_.front()->bytes;
        queue_.front()->granted = true;
        queue_.pop_front();
        granted = true;
    }
    if (granted) served_.notify_all();
}

std::uint64_t DecoderMemoryBudget::heldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t DecoderMemoryBudget::waitingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void DecoderMemoryBudget::giveBack(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
    serveInTurn();
}

}  // namespace platform

#include "platform/graphics/DecoderMemoryBudget.h"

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

bool DecoderMemoryBudget::take(std::uint64_t bytes, Share& share) {
    share = Share();
    if (bytes > total_) return false;
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return total_ - held_ >= bytes; });
    held_ += bytes;
    share = Share(this, bytes);
    return true;
}

std::uint64_t DecoderMemoryBudget::heldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void DecoderMemoryBudget::giveBack(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

}  // namespace platform

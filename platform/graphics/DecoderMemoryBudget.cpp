/*
 * Hands out a fixed number of bytes among threads that block until their share fits. Both `take`
 * overloads queue a `Waiter`, run `serveInTurn` and sleep on `served_`; a share returned through
 * `giveBack` or a moved `Turn` runs it again. The thread that serves books the bytes for the one
 * it wakes, so `held_` never exceeds `total_`. A budget's `mutex_` guards its line and counts, a
 * turn's guards `waitingIn_`, and no thread holds both at once.
 */
#include "platform/graphics/DecoderMemoryBudget.h"

#include <algorithm>
#include <tuple>

namespace platform {
namespace {

// The count of asks and of moves to `Visible`, common to every budget: what "the latest" compares.
std::uint64_t nextAsk() {
    // The first ask gets 1, so the 0 of a turn that was never `Visible` ranks below every ask.
    static std::atomic<std::uint64_t> count{0};
    return ++count;
}

}  // namespace

DecoderMemoryBudget::Turn::Turn(Priority priority)
    : priority_(priority), visibleSince_(priority == Priority::Visible ? nextAsk() : 0) {}

void DecoderMemoryBudget::Turn::setPriority(Priority priority) {
    // Stored before the priority, so that a turn seen to become `Visible` already carries its new
    // count.
    if (priority == Priority::Visible) visibleSince_ = nextAsk();
    priority_ = priority;
    std::vector<DecoderMemoryBudget*> budgets;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the turn's lock is free before `turnMoved` takes a budget's.
        budgets = waitingIn_;
    }
    for (DecoderMemoryBudget* budget : budgets) budget->turnMoved();
}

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

void DecoderMemoryBudget::Share::keepOnly(std::uint64_t bytes) {
    // A larger count would wrap the subtraction below; from a share of 160, keeping 120 gives back
    // 40.
    if (!budget_ || bytes >= bytes_) return;
    budget_->giveBack(bytes_ - bytes);
    bytes_ = bytes;
}

DecoderMemoryBudget& DecoderMemoryBudget::shared() {
    static DecoderMemoryBudget* const budget = std::make_unique<DecoderMemoryBudget>(kSharedBytes).release();
    return *budget;
}

bool DecoderMemoryBudget::take(std::uint64_t bytes, Share& share, Priority priority) {
    // Gives back what the caller's share held: before the lock, which `giveBack` takes too, and
    // before the wait, which could otherwise be for its own bytes.
    share = Share();
    if (bytes > total_) return false;
    std::unique_lock lock(mutex_);
    // Lives on this stack while `waiting_` points to it; the wait ends only once `serveInTurn` has
    // granted and unlisted it.
    Waiter waiter{bytes, nullptr, priority, nextAsk()};
    waiting_.push_back(&waiter);
    serveInTurn();
    served_.wait(lock, [&] { return waiter.granted; });
    share = Share(this, bytes);
    return true;
}

bool DecoderMemoryBudget::take(std::uint64_t bytes, Share& share, const std::shared_ptr<Turn>& turn) {
    if (!turn) return take(bytes, share, Priority::Screen);
    share = Share();
    if (bytes > total_) return false;
    // Known to the turn while it waits, so that a move serves the line again.
    {
        std::lock_guard lock(turn->mutex_);
        turn->waitingIn_.push_back(this);
    }
    {
        std::unique_lock lock(mutex_);
        Waiter waiter{bytes, turn.get(), Priority::Screen, nextAsk()};
        waiting_.push_back(&waiter);
        serveInTurn();
        served_.wait(lock, [&] { return waiter.granted; });
    }
    {
        std::lock_guard lock(turn->mutex_);
        // Removes one entry only: other decodings of this turn may still wait in the same budget.
        turn->waitingIn_.erase(std::find(turn->waitingIn_.begin(), turn->waitingIn_.end(), this));
    }
    share = Share(this, bytes);
    return true;
}

std::vector<DecoderMemoryBudget::Waiter*>::iterator DecoderMemoryBudget::head() {
    // The visible pages, the latest first; then the screen's and the background's, each in the
    // order they asked.
    const auto place = [](const Waiter* w) {
        const Priority priority = w->turn ? w->turn->priority() : w->priority;
        if (priority != Priority::Visible) return std::make_tuple(static_cast<int>(priority), w->asked);
        const std::uint64_t since = w->turn ? std::max(w->asked, w->turn->visibleSince_.load()) : w->asked;
        // Inverting the count puts the largest first: a turn that asked at 3 and became visible at
        // 12 goes before one that asked at 9.
        return std::make_tuple(0, ~since);
    };
    return std::min_element(waiting_.begin(), waiting_.end(),
                            [&](const Waiter* a, const Waiter* b) { return place(a) < place(b); });
}

void DecoderMemoryBudget::serveInTurn() {
    bool granted = false;
    while (!waiting_.empty()) {
        const auto next = head();
        // With 320 in all and 200 held, a head that wants 150 ends the loop, even if the next
        // wants 10.
        if (total_ - held_ < (*next)->bytes) break;
        held_ += (*next)->bytes;
        peak_ = std::max(peak_, held_);
        (*next)->granted = true;
        waiting_.erase(next);
        granted = true;
    }
    // The waiters share one condition, so waking a single one could pick a thread that was not
    // granted.
    if (granted) served_.notify_all();
}

void DecoderMemoryBudget::turnMoved() {
    std::lock_guard lock(mutex_);
    serveInTurn();
}

std::uint64_t DecoderMemoryBudget::heldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::uint64_t DecoderMemoryBudget::peakHeldBytes() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

std::size_t DecoderMemoryBudget::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void DecoderMemoryBudget::giveBack(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
    serveInTurn();
}

}  // namespace platform

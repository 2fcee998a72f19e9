#pragma once
// The memory that picture decoders may hold at once across the process: what a decoding holds
// while it runs (a progressive JPEG's coefficients of its whole picture, up to a hundred and sixty
// megabytes, the picture it makes, up to a hundred and twenty, and its working rows). Several
// decodings on worker threads (an album grid filling its cells beside the reader's page) would
// otherwise hold several times that. A decoding takes its share here first and waits while others
// hold what it needs; a share larger than the whole is never granted.
//
// Waiting decodings are served in turn: the first to ask is the first to go, and a later, smaller
// one never goes past it (so a large picture is never starved by a stream of small ones). A
// decoding for the screen (the reader's page) goes before every waiting background one (album
// thumbnails), and after the screen's decodings that asked before it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

class DecoderMemoryBudget {
public:
    // What the process's decoders may hold together: the largest decoding alone (a hundred and
    // sixty megabytes of coefficients, a picture of thirty megapixels and libjpeg's working rows).
    static constexpr std::uint64_t kSharedBytes = std::uint64_t{320} << 20;

    enum class Priority {
        Screen,     // a picture the user waits for (a page on screen)
        Background  // a picture made ahead of need (a thumbnail)
    };

    // A share taken from a budget, given back when it goes.
    class Share {
    public:
        Share() = default;
        ~Share() { release(); }
        Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        std::uint64_t bytes() const { return bytes_; }

    private:
        friend class DecoderMemoryBudget;
        Share(DecoderMemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void release();
        DecoderMemoryBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    explicit DecoderMemoryBudget(std::uint64_t totalBytes) : total_(totalBytes) {}

    // The process's budget of `kSharedBytes`. Never destroyed.
    static DecoderMemoryBudget& shared();

    std::uint64_t totalBytes() const { return total_; }
    // Waits its turn until `bytes` are free and takes them; false (nothing taken) when the budget
    // has fewer in all.
    bool take(std::uint64_t bytes, Share& share, Priority priority = Priority::Screen);
    std::uint64_t heldBytes() const;
    // Decodings waiting for their turn.
    std::size_t waitingCount() const;

private:
    struct Waiter {
        std::uint64_t bytes;
        Priority priority;
        bool granted = false;
    };

    void giveBack(std::uint64_t bytes);
    // Grants the waiters at the head of the queue while they fit. Called with the lock held.
    void serveInTurn();

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::uint64_t held_ = 0;
    std::deque<Waiter*> queue_;  // screen decodings first, each kind in the order it asked
};

}  // namespace platform

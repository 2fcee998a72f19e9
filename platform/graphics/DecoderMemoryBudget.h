#pragma once
// The memory that picture decoders may hold at once across the process: what a decoding holds
// from its start until its caller takes the picture (the file's bytes while it decodes, a
// progressive JPEG's coefficients of its whole picture, up to a hundred and sixty megabytes, the
// picture it makes, up to a hundred and twenty, until it is handed on, and its working rows).
// Several decodings on worker threads (an album grid filling its cells beside the reader's page)
// would otherwise hold several times that. A decoding takes its share here first and waits while
// others hold what it needs; a share larger than the whole is never granted.
//
// Waiting decodings are served in turn, by the kind of picture they make:
// - the page a person is looking at (`Visible`) goes first, the latest asked before the earlier
//   ones (a person who turned on is no longer looking at the page before), so that it waits at most
//   for the decodings already running;
// - then the other pictures for the screen (`Screen`), then those made ahead of need
//   (`Background`: thumbnails, pages after the one being read), each kind in the order it asked.
// The head of the line waits until it fits: a later, smaller decoding never goes past it, so a
// large picture is never starved by a stream of small ones, and the decodings made ahead go on as
// soon as the pages looked at are served.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class DecoderMemoryBudget {
public:
    // What the process's decoders may hold together: the largest decoding alone (a hundred and
    // sixty megabytes of coefficients, a picture of thirty megapixels and libjpeg's working rows).
    static constexpr std::uint64_t kSharedBytes = std::uint64_t{320} << 20;

    enum class Priority {
        Visible,    // the page a person is looking at now
        Screen,     // another picture for the screen (a picture chosen, an avatar)
        Background  // a picture made ahead of need (a thumbnail, a page after the one being read)
    };

    // The turn of the decodings one asker makes, which the asker may move while they wait: a
    // page decoded ahead that comes on screen becomes `Visible`, the page left becomes
    // `Background`. Shared by the asker and its decodings; the budgets it waits in outlive it.
    class Turn {
    public:
        explicit Turn(Priority priority);
        Priority priority() const { return priority_.load(); }
        // Moves the waiting decodings of this turn (a move to `Visible` counts as the latest ask).
        void setPriority(Priority priority);

    private:
        friend class DecoderMemoryBudget;
        std::atomic<Priority> priority_;
        // When the turn last became `Visible`, on the budgets' common count of asks.
        std::atomic<std::uint64_t> visibleSince_;
        std::mutex mutex_;
        std::vector<DecoderMemoryBudget*> waitingIn_;  // one entry per decoding that waits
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
        // Gives back all but `bytes` of the share (what the decoding still holds); a share never grows.
        void keepOnly(std::uint64_t bytes);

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
    // The same in a turn its asker may move while it waits (none: `Screen`).
    bool take(std::uint64_t bytes, Share& share, const std::shared_ptr<Turn>& turn);
    std::uint64_t heldBytes() const;
    // The most held at once since the budget was made.
    std::uint64_t peakHeldBytes() const;
    // Decodings waiting for their turn.
    std::size_t waitingCount() const;

private:
    struct Waiter {
        std::uint64_t bytes;
        const Turn* turn;       // its turn, or none: `priority` is fixed
        Priority priority;
        std::uint64_t asked;    // on the common count of asks
        bool granted = false;
    };

    void giveBack(std::uint64_t bytes);
    // Grants the waiters at the head of the line while they fit. Called with the lock held.
    void serveInTurn();
    // The waiter whose turn it is. Called with the lock held, the line not empty.
    std::vector<Waiter*>::iterator head();
    // Serves the line again after a waiting turn moved.
    void turnMoved();

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::uint64_t held_ = 0;
    std::uint64_t peak_ = 0;
    std::vector<Waiter*> waiting_;  // in the order they asked
};

}  // namespace platform

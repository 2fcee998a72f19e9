#pragma once
// The memory that picture decoders may hold at once across the process, beside the pictures they
// make. A progressive JPEG keeps the coefficients of its whole picture until its last scan, up to a
// hundred and fifty megabytes for a large photo: two such decodings on two worker threads (an album
// grid filling its cells) would hold twice that. A decoding takes its share here first and waits
// while others hold what it needs; a share larger than the whole is never granted.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class DecoderMemoryBudget {
public:
    // What the process's decoders may hold together.
    static constexpr std::uint64_t kSharedBytes = std::uint64_t{160} << 20;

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
    // Waits until `bytes` are free and takes them; false (nothing taken) when the budget has fewer
    // in all.
    bool take(std::uint64_t bytes, Share& share);
    std::uint64_t heldBytes() const;

private:
    void giveBack(std::uint64_t bytes);

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t held_ = 0;
};

}  // namespace platform

#pragma once
// The memory that pictures keep their pixels in.
//
// A page picture takes megabytes, is decoded on one of the worker threads and let go on another
// thread later. Taken from the allocator, each such block stays with the worker's own arena once
// freed, and over a long reading every worker's arena ends up holding a few freed pictures. Here a
// block of a megabyte or more is a mapping of its own instead, handed back to the system when the
// picture goes. A few freed mappings, up to a cap in bytes, are kept for the next picture of about
// the same size: a fresh mapping costs a page fault for every 4 KB on first touch, which on a
// virtual machine takes longer than writing the pixels. The cap holds about as many phone-sized
// pages as a reader keeps around the current one (five of 750 × 1,100).
#include <cstddef>
#include <mutex>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

struct PixelMemoryLimits {
    std::size_t ownMappingFrom = std::size_t{1} << 20;  // smaller blocks come from the allocator
    std::size_t keptBytes = std::size_t{16} << 20;      // freed mappings kept for reuse, in all
};

class PixelMemory {
public:
    using Limits = PixelMemoryLimits;
    struct Block {
        unsigned char* data = nullptr;  // null when the memory could not be had
        std::size_t size = 0;           // what was mapped or allocated (at least what was asked)
        bool mapped = false;
    };

    explicit PixelMemory(Limits limits = Limits{});
    ~PixelMemory();  // unmaps the kept blocks
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    // The pool the pictures' surfaces use. Never destroyed: pictures that static objects hold give
    // their memory back while the process ends.
    static PixelMemory& shared();

    // A block of at least `bytes`: all zero when `cleared`, else whatever it held. A kept block is
    // reused when it is at least that large and at most a quarter larger.
    Block acquire(std::size_t bytes, bool cleared);
    // Gives the block back: kept for reuse while the kept blocks stay within `keptBytes` (the
    // oldest are unmapped first), else unmapped; an allocator's block is freed.
    void release(Block block);

    std::size_t keptBytes() const;
    std::size_t keptCount() const;
    const Limits& limits() const { return limits_; }

private:
    Limits limits_;
    mutable std::mutex mutex_;
    std::vector<Block> kept_;  // oldest first
    std::size_t keptTotal_ = 0;
};

// An image surface of `width` × `height` pixels (RGB24 when `opaque`, else ARGB32) whose pixels come
// from PixelMemory::shared() and go back to it with the surface. All clear when `cleared` (as a new
// cairo surface is), else as the memory comes, for a decoder that writes every byte. Null when the
// size is none or the memory can't be had.
cairo_surface_t* createPixelSurface(int width, int height, bool opaque = false, bool cleared = true);

}  // namespace platform

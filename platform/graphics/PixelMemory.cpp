/*
 * Hands out pixel memory from two sources: the C allocator for blocks below `ownMappingFrom`, and
 * anonymous mappings in whole pages for the rest. A released mapping waits in a list, oldest
 * first, until a request of about its size takes it or the byte cap pushes it out. One mutex
 * guards the list and its running total, while mapping, clearing and unmapping happen outside it.
 * createPixelSurface ties a block to a cairo surface, and cairo's user-data callback brings the
 * block back to the shared pool.
 */
#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

std::size_t pageSize() {
    static const std::size_t size = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

void unmap(const PixelMemory::Block& block) { ::munmap(block.data, block.size); }

// Cairo tells user data apart by the key's address, so what the key holds does not matter.
const cairo_user_data_key_t kPixelsKey{};

}  // namespace

PixelMemory::PixelMemory(Limits limits) : limits_(limits) {}

PixelMemory::~PixelMemory() {
    for (const Block& block : kept_) unmap(block);
}

PixelMemory& PixelMemory::shared() {
    static PixelMemory* const pool = std::make_unique<PixelMemory>().release();
    return *pool;
}

PixelMemory::Block PixelMemory::acquire(std::size_t bytes, bool cleared) {
    Block block;
    if (bytes == 0) return block;
    if (bytes < limits_.ownMappingFrom) {
        block.data = static_cast<unsigned char*>(cleared ? std::calloc(bytes, 1) : std::malloc(bytes));
        block.size = block.data ? bytes : 0;
        return block;
    }
    const std::size_t page = pageSize();
    // Rounding up adds nearly a page; without this check a huge request would wrap round to a tiny
    // mapping.
    if (bytes > SIZE_MAX - page) return block;
    // With 4,096-byte pages, 3,300,000 bytes become 806 pages, or 3,301,376 bytes.
    const std::size_t size = (bytes + page - 1) / page * page;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            // The smallest block that fits wins. The first test keeps the subtraction from
            // wrapping; a 4 MB request takes a kept block of up to 5 MB.
            if (it->size >= size && it->size - size <= size / 4 && (best == kept_.end() || it->size < best->size))
                best = it;
        }
        if (best != kept_.end()) {
            block = *best;
            kept_.erase(best);
            keptTotal_ -= block.size;
        }
    }
    if (block.data) {
        if (cleared) std::memset(block.data, 0, block.size);
        return block;
    }
    // A fresh mapping reads as zeros.
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return block;
    block.data = static_cast<unsigned char*>(data);
    block.size = size;
    block.mapped = true;
    return block;
}

void PixelMemory::release(Block block) {
    if (!block.data) return;
    if (!block.mapped) {
        std::free(block.data);
        return;
    }
    std::vector<Block> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Put in the list, a block above the whole cap would push out all the others and then
        // itself.
        if (block.size > limits_.keptBytes) {
            dropped.push_back(block);
        } else {
            kept_.push_back(block);
            keptTotal_ += block.size;
            // Taken after push_back, which may move the elements. The new block alone is within
            // the cap, so the loop stops before the end of the list: at a cap of 16 MB, a third
            // block of 6 MB makes 18 and only the oldest goes.
            auto oldest = kept_.begin();
            while (keptTotal_ > limits_.keptBytes) {
                keptTotal_ -= oldest->size;
                dropped.push_back(*oldest++);
            }
            kept_.erase(kept_.begin(), oldest);
        }
    }
    // Unmapped outside the lock: it waits for the other processors to drop the pages.
    for (const Block& b : dropped) unmap(b);
}

std::size_t PixelMemory::keptBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keptTotal_;
}

std::size_t PixelMemory::keptCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_.size();
}

cairo_surface_t* createPixelSurface(int width, int height, bool opaque, bool cleared) {
    // cairo's own bounds, checked before any memory is asked for.
    constexpr int kMaxSide = 32767;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const int stride = cairo_format_stride_for_width(format, width);
    if (stride <= 0) return nullptr;
    auto& pool = PixelMemory::shared();
    auto block = std::make_unique<PixelMemory::Block>(
        pool.acquire(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), cleared));
    if (!block->data) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(block->data, format, width, height, stride);
    const auto giveBack = [](void* data) {
        std::unique_ptr<PixelMemory::Block> owned(static_cast<PixelMemory::Block*>(data));
        PixelMemory::shared().release(*owned);
    };
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kPixelsKey, block.get(), giveBack) != CAIRO_STATUS_SUCCESS) {
        // The callback was not registered on either failure, so the block still belongs to this
        // function. The surface goes first because it points into the pixels.
        cairo_surface_destroy(surface);
        pool.release(*block);
        return nullptr;
    }
    block.release();  // the surface owns it now
    return surface;
}

}  // namespace platform

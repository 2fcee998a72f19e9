// Pixel memory: freed mappings kept for reuse within their cap, reused for blocks of about their
// size (cleared when asked), small blocks from the allocator, and surfaces giving theirs back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/PixelMemory.h"

namespace {
using platform::PixelMemory;

constexpr std::size_t kKB = 1024;

PixelMemory::Limits smallLimits() {
    PixelMemory::Limits limits;
    limits.ownMappingFrom = 64 * kKB;
    limits.keptBytes = 256 * kKB;
    return limits;
}

bool allZero(const unsigned char* data, std::size_t size) {
    return std::all_of(data, data + size, [](unsigned char b) { return b == 0; });
}

TEST(PixelMemoryTest, FreedMappingsKeptStayWithinTheCap) {
    PixelMemory pool(smallLimits());
    std::vector<PixelMemory::Block> blocks;
    for (std::size_t size : {64 * kKB, 100 * kKB, 72 * kKB, 200 * kKB, 128 * kKB, 90 * kKB, 180 * kKB}) {
        blocks.push_back(pool.acquire(size, false));
        ASSERT_NE(blocks.back().data, nullptr);
        EXPECT_TRUE(blocks.back().mapped);
        std::memset(blocks.back().data, 0x5A, size);
    }
    for (const auto& block : blocks) {
        pool.release(block);
        EXPECT_LE(pool.keptBytes(), pool.limits().keptBytes);
    }
    EXPECT_GT(pool.keptCount(), 0u);
    // The newest are kept: the last one given back is there to be reused.
    auto again = pool.acquire(180 * kKB, true);
    EXPECT_EQ(again.data, blocks.back().data);
    pool.release(again);

    // A block larger than the cap is never kept.
    const std::size_t before = pool.keptBytes();
    pool.release(pool.acquire(300 * kKB, false));
    EXPECT_EQ(pool.keptBytes(), before);
}

TEST(PixelMemoryTest, AFreedBlockServesTheNextOfAboutItsSizeClearedWhenAsked) {
    PixelMemory pool(smallLimits());
    auto first = pool.acquire(100 * kKB, false);
    ASSERT_NE(first.data, nullptr);
    EXPECT_TRUE(allZero(first.data, first.size));  // a fresh mapping reads as zeros
    std::memset(first.data, 0xAB, first.size);
    pool.release(first);
    EXPECT_EQ(pool.keptCount(), 1u);

    // Far smaller: a new block; the kept one waits.
    auto small = pool.acquire(70 * kKB, false);
    EXPECT_NE(small.data, first.data);
    EXPECT_EQ(pool.keptCount(), 1u);
    pool.release(small);

    auto cleared = pool.acquire(100 * kKB, true);
    EXPECT_EQ(cleared.data, first.data);
    EXPECT_TRUE(allZero(cleared.data, cleared.size));
    std::memset(cleared.data, 0xCD, cleared.size);
    pool.release(cleared);
    auto asItCame = pool.acquire(99 * kKB, false);
    EXPECT_EQ(asItCame.data, first.data);
    EXPECT_EQ(asItCame.data[0], 0xCD);
    pool.release(asItCame);
}

TEST(PixelMemoryTest, SmallBlocksComeFromTheAllocator) {
    PixelMemory pool(smallLimits());
    auto block = pool.acquire(10 * kKB, true);
    ASSERT_NE(block.data, nullptr);
    EXPECT_FALSE(block.mapped);
    EXPECT_TRUE(allZero(block.data, 10 * kKB));
    pool.release(block);
    EXPECT_EQ(pool.keptCount(), 0u);
    EXPECT_EQ(pool.acquire(0, true).data, nullptr);
}

TEST(PixelMemoryTest, ASurfaceGivesItsPixelsBackForTheNextPicture) {
    // 4 MB of pixels: a mapping of its own.
    cairo_surface_t* first = platform::createPixelSurface(1024, 1024, false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(first), CAIRO_FORMAT_ARGB32);
    unsigned char* pixels = cairo_image_surface_get_data(first);
    const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(first)) * 1024;
    EXPECT_TRUE(allZero(pixels, bytes));
    std::memset(pixels, 0xFF, bytes);
    cairo_surface_destroy(first);

    cairo_surface_t* second = platform::createPixelSurface(1024, 1024, true, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(second), CAIRO_FORMAT_RGB24);
    EXPECT_EQ(cairo_image_surface_get_data(second), pixels);
    EXPECT_TRUE(allZero(cairo_image_surface_get_data(second), bytes));
    cairo_surface_destroy(second);

    EXPECT_EQ(platform::createPixelSurface(0, 10), nullptr);
    EXPECT_EQ(platform::createPixelSurface(10, 40000), nullptr);  // beyond cairo's sides
}

}  // namespace

/*
 * Weighs the work a decoding reports against an allowance built from its declared size. Declaring
 * sets the allowance, later frames raise it, and spending tells whether the total still fits. The
 * total outlives the object in a per-thread variable.
 */
#include "platform/graphics/DecodeWork.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

thread_local std::uint64_t lastSpent = 0;

// Stops at the maximum, since a wrapped total would look small again.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::uint64_t DecodeWork::allowance(std::uint64_t declaredPixels, std::uint64_t fileBytes, unsigned samplesPerPixel) {
    // 1,000,000 pixels of 3 samples in 500,000 bytes allow 20 + 90 + 120 = 230 million units; 0
    // samples count as 1.
    const std::uint64_t samples = std::clamp(samplesPerPixel, 1u, kMaxSamples);
    // Every factor is far below 2^32 and the pixels are at most 2^32 (two 16-bit sides).
    return kUnitsWithoutPixels + kUnitsPerSample * samples * declaredPixels + kUnitsPerFileByte * fileBytes;
}

DecodeWork::DecodeWork() { lastSpent = 0; }

void DecodeWork::declare(std::uint64_t declaredPixels, std::uint64_t fileBytes, unsigned samplesPerPixel) {
    // Replaces the allowance, dropping whatever was added before.
    allowance_ = allowance(declaredPixels, fileBytes, samplesPerPixel);
}

DecodeWork::~DecodeWork() { lastSpent = spent_; }

void DecodeWork::allowMore(std::uint64_t pixels, unsigned samplesPerPixel) {
    const std::uint64_t samples = std::clamp(samplesPerPixel, 1u, kMaxSamples);
    // The pixels are at most 2^32 (two 16-bit sides).
    allowance_ = saturatingAdd(allowance_, kUnitsPerSample * samples * pixels);
}

void DecodeWork::allowExactly(std::uint64_t units) { allowance_ = saturatingAdd(allowance_, units); }

bool DecodeWork::spend(std::uint64_t units) {
    // Counted even when refused, so later calls fail too unless the allowance grows.
    spent_ = saturatingAdd(spent_, units);
    return spent_ <= allowance_;
}

std::uint64_t DecodeWork::lastSpentOnThisThread() { return lastSpent; }

}  // namespace platform

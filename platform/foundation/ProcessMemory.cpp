#include "platform/foundation/ProcessMemory.h"

#include <malloc.h>

#include <mutex>

namespace platform {

namespace {
// Blocks below this come from the heap and are reused once freed (page bodies are far smaller;
// only the largest pictures are mapped on their own).
constexpr int kMapThresholdBytes = 4 * 1024 * 1024;
// Free memory at the top of the heap is handed back beyond this much.
constexpr int kTrimThresholdBytes = 64 * 1024 * 1024;
}  // namespace

void keepFreedBuffersForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A sanitizer's allocator ignores both; its own reuse then stands, which is no fault.
        ::mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
        ::mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    });
}

void releaseFreedBuffers() { ::malloc_trim(0); }

}  // namespace platform

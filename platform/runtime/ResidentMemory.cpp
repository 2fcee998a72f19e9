#include "platform/runtime/ResidentMemory.h"

#include <unistd.h>

#include <fstream>

namespace platform {

std::optional<std::size_t> residentBytes() {
    // /proc/self/statm: total program size, then the resident pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    if (!(statm >> total >> resident)) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident * static_cast<std::size_t>(page);
}

}  // namespace platform

#pragma once
// How much of the process's memory is resident (in physical memory), as the kernel reports it:
// what memory figures of long runs (page turns, downloads) compare.
#include <cstddef>
#include <optional>

namespace platform {

// The resident size in bytes; nothing where the kernel does not say (no /proc).
std::optional<std::size_t> residentBytes();

}  // namespace platform

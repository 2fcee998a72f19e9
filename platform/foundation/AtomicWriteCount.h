#pragma once
// How many writes writeFileAtomically (HomeFolder.h) has begun in this process: readers that keep
// what they read from files (configuration lists) read again once it has changed.
#include <cstdint>

namespace platform {

std::uint64_t atomicWriteCount();

}  // namespace platform

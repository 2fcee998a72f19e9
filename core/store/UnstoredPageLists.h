#pragma once
// The chapters' page lists that arrived in this run but could not be written to the object cache
// (no room left on the disk): held in memory so that the chapter's pages show all the same. An
// entry is dropped when its key is written or deleted again, when the cache is cleared and when
// the home folder changes; the oldest goes first once kMaxLists are held. Nothing of it outlives
// the process: the next start asks for the list again, as for a list never fetched.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class UnstoredPageLists {
public:
    UnstoredPageLists() = delete;

    static constexpr std::size_t kMaxLists = 32;

    // Holds the list whose write under `key` has just failed.
    static void hold(const std::string& key, const platform::Value& list);
    // The list held under the key, or nothing.
    static std::optional<platform::Value> find(const std::string& key);
    // Whether no list is held (the usual case: nothing to look up).
    static bool isEmpty();
    // The element count of the list held under the key when it is an array, or nothing.
    static std::optional<std::size_t> arraySize(const std::string& key);
};

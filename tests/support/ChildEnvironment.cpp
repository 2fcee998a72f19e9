/*
 * Copies this process's environment entry by entry, dropping those that start with one of the
 * listed names.
 */
#include "tests/support/ChildEnvironment.h"

#include <array>
#include <string_view>

extern char** environ;

namespace testsupport {

std::vector<std::string> childEnvironment() {
    // Each prefix ends in "=", so only the exact variable matches: GTEST_SHARD_INDEX_OLD=1 would
    // be kept.
    static constexpr std::array<std::string_view, 5> kShardSettings = {"GTEST_SHARD_INDEX=", "GTEST_TOTAL_SHARDS=",
                                                                       "GTEST_SHARD_STATUS_FILE=", "COMIC_SHARD_INDEX=",
                                                                       "COMIC_TOTAL_SHARDS="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        bool shard = false;
        for (auto prefix : kShardSettings) shard = shard || entry.starts_with(prefix);
        if (!shard) env.emplace_back(entry);
    }
    return env;
}

}  // namespace testsupport

// The main of a test program whose shards keep its groups together (ShardGroups.h). Without
// COMIC_TOTAL_SHARDS it runs like the framework's own main.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ShardGroups.h"

namespace {

std::optional<std::size_t> numberVariable(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0') return std::nullopt;
    return static_cast<std::size_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const auto total = numberVariable("COMIC_TOTAL_SHARDS");
    const auto index = numberVariable("COMIC_SHARD_INDEX");
    if (total && index && *total > 1 && *index < *total) {
        std::vector<std::pair<std::string, std::string>> tests;
        const auto& unit = *::testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const auto& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const auto& info = *suite.GetTestInfo(t);
                tests.emplace_back(std::string(suite.name()) + "." + info.name(),
                                   testsupport::shardGroupOf(suite.name(), info.name()));
            }
        }
        std::string filter;
        for (const auto& test : testsupport::testsOfShard(tests, *index, *total)) filter += (filter.empty() ? "" : ":") + test;
        // A shard with no test runs none (a filter that matches nothing).
        GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
    }
    return RUN_ALL_TESTS();
}

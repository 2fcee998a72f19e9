/*
 * Checks how testsOfShard deals named tests, each with an optional group, out to a number of
 * shards. split calls it once per shard index and gathers the answers, and shardOf searches them
 * for a test. The cases look at completeness, at how far a group is spread, at even sizes and at
 * out-of-range arguments. An empty group name marks a test that stands alone.
 */
#include "tests/support/ShardGroups.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Tests = std::vector<std::pair<std::string, std::string>>;
using testsupport::kMostTestsPerPiece;
using testsupport::testsOfShard;

std::vector<std::vector<std::string>> split(const Tests& tests, std::size_t shards) {
    std::vector<std::vector<std::string>> all;
    for (std::size_t i = 0; i < shards; ++i) all.push_back(testsOfShard(tests, i, shards));
    return all;
}

// Which shard runs `test`, or -1 when none does.
int shardOf(const std::vector<std::vector<std::string>>& shards, const std::string& test) {
    for (std::size_t i = 0; i < shards.size(); ++i)
        for (const auto& t : shards[i])
            if (t == test) return static_cast<int>(i);
    return -1;
}

// The 30 tests give 10 of group "a", 4 of group "b" (5, 10, 20 and 25) and 16 alone.
TEST(ShardGroupsTest, EveryTestRunsInExactlyOneShardAndAGroupStaysInOneUpToItsMost) {
    Tests tests;
    for (int i = 0; i < 30; ++i) {
        // Every third test is of group "a", every fifth (not third) of group "b", the rest alone.
        std::string group = i % 3 == 0 ? "a" : i % 5 == 0 ? "b" : "";
        tests.emplace_back("S.t" + std::to_string(i), group);
    }
    // 40 shards are more than the 30 tests, so some shards must come back empty.
    for (std::size_t shards : {1u, 2u, 5u, 12u, 40u}) {
        SCOPED_TRACE(shards);
        const auto all = split(tests, shards);
        // A multiset keeps repeats, so a test given to two shards shows up as a count of 2.
        std::multiset<std::string> ran;
        for (const auto& shard : all) ran.insert(shard.begin(), shard.end());
        EXPECT_EQ(ran.size(), tests.size());
        for (const auto& [test, group] : tests) EXPECT_EQ(ran.count(test), 1u) << test;
        // A group takes as few shards as its size allows.
        for (const std::string group : {"a", "b"}) {
            std::set<int> used;
            std::size_t size = 0;
            for (const auto& [test, g] : tests)
                if (g == group) used.insert(shardOf(all, test)), ++size;
            // This is division rounded up: if the limit were 4, the ten tests of "a" could use (10
            // + 3) / 4 = 3 shards.
            EXPECT_LE(used.size(), (size + kMostTestsPerPiece - 1) / kMostTestsPerPiece) << group;
        }
    }
}

TEST(ShardGroupsTest, TheShardsTakeTheTestsEvenly) {
    Tests tests;
    for (int i = 0; i < 48; ++i) tests.emplace_back("S.t" + std::to_string(i), i < 24 ? "big" : "");
    const auto all = split(tests, 6);
    for (const auto& shard : all) {
        // The mean is 48 / 6 = 8, and a shard may miss it by less than one full piece. The sum is
        // unsigned, so this bound needs kMostTestsPerPiece to be at most 9.
        EXPECT_GE(shard.size(), 8u - kMostTestsPerPiece + 1);
        EXPECT_LE(shard.size(), 8u + kMostTestsPerPiece - 1);
    }
}

TEST(ShardGroupsTest, AShardIndexPastTheLastRunsNothingAndNoShardsRunsAllInOne) {
    const Tests tests = {{"S.a", ""}, {"S.b", "g"}, {"S.c", "g"}};
    EXPECT_TRUE(testsOfShard(tests, 3, 3).empty());
    EXPECT_EQ(testsOfShard(tests, 0, 0).size(), 3u);
}

}  // namespace

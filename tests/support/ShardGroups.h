#pragma once
// Shards of a test program that keep together the tests sharing something made once per process (a
// prepared home that a run of the program itself builds): each shard of a long program is a process
// of its own, so a prepared home that several shards need is made in each of them. A test file
// names the group of each of its tests; the program's main then runs, in the shard CTest names in
// COMIC_SHARD_INDEX of COMIC_TOTAL_SHARDS, whole pieces of groups: a group is split only into pieces
// of kMostTestsPerPiece tests, so that one large group does not make one shard longer than the rest.
// Tests without a group are pieces of their own.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The group of the test `suite`.`name` (a parameterised test's names as the framework gives them,
// "Prefix/Suite" and "Test/param"), or nothing when this rule does not group it.
using ShardGroupRule = std::function<std::optional<std::string>(const std::string& suite, const std::string& name)>;

// Adds a rule; returns true, so that a test file adds its rule while it is loaded:
//     const bool grouped = testsupport::addShardGroupRule(...);
bool addShardGroupRule(ShardGroupRule rule);

inline constexpr std::size_t kMostTestsPerPiece = 4;

// The full names ("suite.name") of the tests of shard `index` of `total`, from all tests in their
// order and the group each has (empty: none). Pieces go, in the order their first test comes, to
// the shard with the fewest tests so far (the lowest index of those), so that every process of the
// program makes the same split.
std::vector<std::string> testsOfShard(const std::vector<std::pair<std::string, std::string>>& testsAndGroups,
                                      std::size_t index, std::size_t total);

// The group the rules give `suite`.`name`, or the empty text.
std::string shardGroupOf(const std::string& suite, const std::string& name);

}  // namespace testsupport

/*
 * Gathers grouping rules in one list and deals a program's tests out to shards. The first rule
 * that answers gives a test its group; groups become pieces, which are then dealt out greedily.
 * Rules must be added before groups are asked for.
 */
#include "tests/support/ShardGroups.h"

#include <algorithm>
#include <map>

namespace testsupport {
namespace {

std::vector<ShardGroupRule>& rules() {
    // Built on first use, so a rule added during another file's static initialisation finds the
    // list ready.
    static std::vector<ShardGroupRule> all;
    return all;
}

}  // namespace

bool addShardGroupRule(ShardGroupRule rule) {
    rules().push_back(std::move(rule));
    return true;
}

std::string shardGroupOf(const std::string& suite, const std::string& name) {
    for (const auto& rule : rules())
        if (auto group = rule(suite, name)) return *group;
    return {};
}

std::vector<std::string> testsOfShard(const std::vector<std::pair<std::string, std::string>>& testsAndGroups,
                                      std::size_t index, std::size_t total) {
    // The pieces, in the order their first test comes: a group's tests fill its current piece up to
    // its most, then start another.
    std::vector<std::vector<std::string>> pieces;
    std::map<std::string, std::size_t> openPiece;
    for (const auto& [test, group] : testsAndGroups) {
        if (group.empty()) {
            pieces.push_back({test});
            continue;
        }
        const auto open = openPiece.find(group);
        if (open != openPiece.end() && pieces[open->second].size() < kMostTestsPerPiece) {
            pieces[open->second].push_back(test);
            continue;
        }
        // An index stays valid when the vector grows; six tests of one group make pieces of 4 and
        // 2.
        openPiece[group] = pieces.size();
        pieces.push_back({test});
    }
    std::vector<std::size_t> counts(std::max<std::size_t>(total, 1), 0);
    std::vector<std::string> mine;
    for (const auto& piece : pieces) {
        // With two shards, pieces of 4, 1 and 2 tests go to shards 0, 1 and 1.
        const auto shard = static_cast<std::size_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
        counts[shard] += piece.size();
        if (shard == index) mine.insert(mine.end(), piece.begin(), piece.end());
    }
    return mine;
}

}  // namespace testsupport

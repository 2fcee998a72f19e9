// Which program tests share a home made once per process, so that the shards of this program keep
// them together (tests/support/ShardGroups.h): a prepared home is a run of the program itself, and
// one made in each shard that has a test of it is work done again.
#include <optional>
#include <string>

#include "tests/app/FailureTable.h"
#include "tests/support/ShardGroups.h"

namespace {

// The failure table's rows that start from the same lines share the home those lines made.
std::optional<std::string> failureRowGroup(const std::string& suite, const std::string& name) {
    if (suite != "Rows/AfterAFailure") return std::nullopt;
    const auto slash = name.rfind('/');
    const std::string row = slash == std::string::npos ? name : name.substr(slash + 1);
    for (const auto& candidate : apptest::failureRows())
        if (candidate.name == row) return "the failure table's home after: " + candidate.before;
    return std::nullopt;
}

// Suites whose every test starts from one home of their file's own.
std::optional<std::string> sharedHomeGroup(const std::string& suite, const std::string&) {
    if (suite == "ChapterReadRecord" || suite == "Entries/EnteringTheReader" || suite == "Withdrawals/AChapterNoLongerListed")
        return "the chapter read's prepared home";
    if (suite == "SecondRun") return "the first run's home";
    if (suite == "Rows/StoredUnderALeftPort") return "the home with two chapters part-way";
    return std::nullopt;
}

const bool grouped = testsupport::addShardGroupRule(failureRowGroup) && testsupport::addShardGroupRule(sharedHomeGroup);

}  // namespace

#pragma once
// One table of what a person meets after a failure: an action that writes what the person will see
// again (the download queue, collecting, the reading record, settings, signing in and out, posts,
// the album, sticker packs), a failure it meets (no room, no network, the network cut part-way, the
// server refusing, a slow network), what the screen then says, and what the next start finds stored. Every row runs
// the program as real processes on one home, on a small file system of its own: a run with room
// and network prepares what the action builds on, a second run meets the failure (for a disk that
// fills part-way, at the moment the row says), and a third, with room and network back, shows what
// was stored. Each area of the program adds its rows from a file
// of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace apptest {

enum class Failure {
    NoRoom,      // the disk holding the home has no room left for the action's run
    NoNetwork,   // the device's network is off from the start of the action's run (before its launch)
    NetworkCut,  // the action's script cuts the network itself, part-way (`network none`)
    Refused,     // the action's script makes the embedded server refuse (`server refuse ...`)
    SlowNetwork, // the action's script makes the embedded server's page lists come late (`server list-delay`)
};

const char* failureName(Failure failure);

struct FailureRow {
    std::string name;  // letters, digits and underscores: the test's and the screenshot's name
    std::string action;  // what the person does, in a few words
    Failure failure;
    // Script lines after the launch reached the book city. `before` runs with room and network;
    // `act` meets the failure and ends awaiting what its screen shows (its screenshot is taken
    // then); `nextStart` runs once room and network are back. Each one's leading `server` and
    // `network` lines are in place before the program starts (launchThen): what the row needs of
    // the server before its action (slowed, refusing) goes there, at the very start of `act`.
    std::string before;
    std::string act;
    std::string nextStart;
    // What the action's run showed (its output holds what it printed: trees, failures).
    std::function<void(const testsupport::ProgramRun& run, const std::filesystem::path& home)> screen;
    // What the next start showed of what was stored.
    std::function<void(const testsupport::ProgramRun& run, const std::filesystem::path& home)> stored;
    // Files in the home that the failed action leaves with the bytes they had before it.
    std::vector<std::filesystem::path> keptFiles = {};
    std::string diskSize = "3m";
    // A row whose room runs out part-way through its action's run (`Failure::NoRoom`): these lines
    // run first, at the console, with room (its `server` lines before the launch's); then the disk
    // keeps only the room in which the database's write-ahead log can grow by `logRoomLeft` bytes
    // and no more, and `act` runs. Empty: the disk is full from the start.
    std::string withRoom = {};
    std::uint64_t logRoomLeft = 0;
};

// A row in a test's name and messages: its action and its failure.
void PrintTo(const FailureRow& row, std::ostream* out);

// Adds rows to the table; returns true, so that a file adds its rows while it is loaded:
//     const bool registered = apptest::addFailureRows({...});
bool addFailureRows(std::vector<FailureRow> rows);
const std::vector<FailureRow>& failureRows();

// The lines of the last view tree the run printed (`tree`), or the empty text.
std::string lastTree(const testsupport::ProgramRun& run);

// The button a sticker pack's row shows in a printed view tree: "下载", "删除" or the empty text.
std::string packButton(const std::string& tree, const std::string& pack);

}  // namespace apptest

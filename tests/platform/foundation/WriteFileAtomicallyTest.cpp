/*
 * Checks that writeFileAtomically swaps a file's content as a whole, under both durabilities: the
 * new bytes arrive exactly, no extra names stay in the folder, and a failed write leaves the old
 * file as it was. Failure is simulated by a process-wide switch that DiskFull holds on for a
 * scope. The last test puts a folder where the file belongs and runs one scenario through direct
 * calls and through the settings store.
 */
#include <algorithm>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using platform::WriteDurability;

namespace {

using WriteFileAtomicallyTest = testsupport::PlatformTest;

// Turns the disk-full switch on for one scope.
struct DiskFull {
    DiskFull() { platform::setDiskFullForTesting(true); }
    // Runs even when an ASSERT leaves the test early; a switch left on would make later writes in
    // the same process fail.
    ~DiskFull() { platform::setDiskFullForTesting(false); }
};

// Sorted because directory iteration has no set order, so callers can compare with a fixed list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WriteFileAtomicallyTest, BothDurabilitiesReplaceTheFileWhole) {
    for (auto durability : {WriteDurability::Flushed, WriteDurability::RenamedOnly}) {
        // Each durability gets its own folder, not created here, so the first write has to make it
        // and never meets the other round's file.
        const fs::path folder = home() / (durability == WriteDurability::Flushed ? "flushed" : "renamed");
        const fs::path file = folder / "0";
        ASSERT_TRUE(platform::writeFileAtomically(file, "first", true, durability));
        // The length 7 counts the leading null and six letters; without it the literal would end
        // at once and give an empty string.
        ASSERT_TRUE(platform::writeFileAtomically(file, std::string("\0second", 7), true, durability));
        std::string bytes;
        ASSERT_TRUE(platform::readFile(file, bytes));
        EXPECT_EQ(bytes, std::string("\0second", 7));
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"0"}) << "no temporary file is left";
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(WriteFileAtomicallyTest, DiskFullSwitchFailsEveryWriteAndLeavesTheOldFile) {
    const fs::path file = home() / "pages" / "3";
    ASSERT_TRUE(platform::writeFileAtomically(file, "old bytes"));
    {
        DiskFull full;
        // Empty content is tried too, as it needs no room for data and could slip past a check
        // made only while writing bytes.
        for (const std::string& bytes : {std::string("new bytes"), std::string()}) {
            for (auto durability : {WriteDurability::Flushed, WriteDurability::RenamedOnly}) {
                EXPECT_FALSE(platform::writeFileAtomically(file, bytes, true, durability));
                // This file never existed, and the listing below shows that a failed write doesn't
                // create it.
                EXPECT_FALSE(platform::writeFileAtomically(home() / "pages" / "4", bytes, true, durability));
            }
        }
    }
    std::string bytes;
    ASSERT_TRUE(platform::readFile(file, bytes));
    EXPECT_EQ(bytes, "old bytes");
    EXPECT_EQ(namesIn(home() / "pages"), std::vector<std::string>{"3"});
    EXPECT_TRUE(platform::writeFileAtomically(file, "after"));
}

// A folder in the place of a file written whole, empty or not, is the one thing the rename can't
// replace: it is kept aside under a kept name, with what is in it, and the write goes on, for any
// file so written (the settings store's own among them).
TEST_F(WriteFileAtomicallyTest, AFolderInTheFilesPlaceIsKeptAsideAndTheWriteGoesOn) {
    // Gives each way of writing the same shape, so the loop can block the path, write, and check
    // the result from disk without knowing which one it has.
    struct Writer {
        const char* name;
        std::function<fs::path()> place;
        std::function<bool()> write;
        std::function<bool()> written;
    };
    const fs::path file = home() / "written" / "file";
    int round = 0;  // each write a value the store does not hold yet
    const std::vector<Writer> writers = {
        {"flushed", [&] { return file; }, [&] { return platform::writeFileAtomically(file, "new"); },
         [&] {
             std::string bytes;
             return platform::readFile(file, bytes) && bytes == "new";
         }},
        {"renamed only", [&] { return file; },
         [&] { return platform::writeFileAtomically(file, "new", true, WriteDurability::RenamedOnly); },
         [&] {
             std::string bytes;
             return platform::readFile(file, bytes) && bytes == "new";
         }},
        {"the settings store",
         [] { return platform::HomeFolder::preferences() / "UserDefaults.plist"; },
         [&] { return platform::UserDefaults::standard().setObject("written", platform::Value(++round)); },
         [&] {
             // Reads the file itself, since the store could answer from memory. The fallback 0
             // can't pass for a real value, because the first write already stores 1.
             const auto held = platform::PropertyList::readFile(platform::HomeFolder::preferences() / "UserDefaults.plist");
             return held && held->value("written", 0) == round;
         }},
    };
    for (const auto& writer : writers) {
        for (const bool empty : {true, false}) {
            SCOPED_TRACE(std::string(writer.name) + (empty ? ": an empty folder" : ": a folder with files in it"));
            (void)platform::UserDefaults::standard().dictionaryRepresentation();  // the store read before
            const fs::path place = writer.place();
            // Clears the whole parent, so a folder kept aside in the previous round can't satisfy
            // the check in this one.
            fs::remove_all(place.parent_path());
            fs::create_directories(place);
            if (!empty) std::ofstream(place / "inside") << "kept";
            EXPECT_TRUE(writer.write());
            EXPECT_TRUE(writer.written());
            bool kept = false;
            // Only the start of the kept name is fixed, for example "file.damaged-" for "file". An
            // empty folder is matched by name alone; a filled one must also still hold "inside".
            for (const auto& name : namesIn(place.parent_path()))
                kept = kept || (name.starts_with(place.filename().string() + ".damaged-") &&
                                (empty || fs::exists(place.parent_path() / name / "inside")));
            EXPECT_TRUE(kept);
        }
    }
}

}  // namespace


// The settings file after a process died mid-write or the file was damaged: what is left over is
// cleaned up, and what is damaged is kept aside, never lost.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::UserDefaults;
using platform::Value;
namespace fs = std::filesystem;

// The tests damage or litter the settings folder directly on disk, make the store open its file
// again, and then compare what the store answers with what the folder and the captured log hold.
class UserDefaultsFileTest : public testsupport::PlatformTest {
protected:
    static fs::path storeFile() { return platform::HomeFolder::preferences() / "UserDefaults.plist"; }
    static UserDefaults& defaults() { return UserDefaults::standard(); }

    // The store opens its file again, as at a new launch.
    void reopen() { platform::HomeFolder::setRoot(home()); }

    static std::set<std::string> namesIn(const fs::path& dir) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    // Directory order is unspecified, so callers rely on the count, on a single entry, or on a set
    // of contents, not on which file comes first.
    static std::vector<fs::path> keptFiles() {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(platform::HomeFolder::preferences())) {
            if (entry.path().filename().string().starts_with(std::string("UserDefaults.plist") +
                                                              platform::DamagedFile::kMarker)) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    // A failed read is reported but does not stop the test, since a fatal assertion can't be used
    // in a function that returns a value; the caller then compares whatever bytes there are.
    static std::string contentsOf(const fs::path& path) {
        std::string bytes;
        EXPECT_TRUE(platform::readFile(path, bytes));
        return bytes;
    }

    // Looks through all lines captured so far, so a test clears the log just before the step it
    // checks; otherwise an earlier line could satisfy the search.
    static bool logMentions(const std::string& text) {
        for (const auto& line : platform::Log::captured())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(UserDefaultsFileTest, OpeningRemovesOtherProcessesUnfinishedWritesOnly) {
    EXPECT_TRUE(defaults().setObject("k", Value("kept")));
    const std::string self = std::to_string(::getpid());
    // Any number but this process's own will do here; the test does not depend on whether a
    // process with that number is running.
    const std::string other = std::to_string(::getpid() + 1);
    struct Leftover {
        std::string name;
        bool removed;
    };
    // A leftover is removed when its whole name is the store's file name, ".tmp", a process number
    // other than this one's, "-" and a second number. The entries marked false each break one part
    // of that: own number, missing or non-numeric part, extra ending, or another file name.
    const Leftover leftovers[] = {
        {"UserDefaults.plist.tmp" + other + "-17", true},
        {"UserDefaults.plist.tmp1-99999", true},
        {"UserDefaults.plist.tmp" + self + "-17", false},  // a write of this process in progress
        {"UserDefaults.plist.tmp" + other + "-", false},
        {"UserDefaults.plist.tmp" + other + "-x", false},
        {"UserDefaults.plist.tmpabc-1", false},
        {"UserDefaults.plist.tmp-1", false},
        {"UserDefaults.plist.tmp" + other + "-1.bak", false},
        {"Other.plist.tmp" + other + "-1", false},
        {"XUserDefaults.plist.tmp" + other + "-1", false},
        {"UserDefaults.plist.damaged-20260101-000000", false},
    };
    // The text is cut off in the middle of a value for "k", so a store that took it for its
    // settings would not answer "kept" below.
    for (const auto& leftover : leftovers) {
        std::ofstream(platform::HomeFolder::preferences() / leftover.name) << "<plist><dict><key>k</key><string>ha";
    }
    platform::Log::clearCaptured();
    reopen();
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
    const auto names = namesIn(platform::HomeFolder::preferences());
    for (const auto& leftover : leftovers) {
        EXPECT_EQ(names.count(leftover.name), leftover.removed ? 0u : 1u) << leftover.name;
    }
    EXPECT_TRUE(logMentions("UserDefaults.plist"));
    // Writing goes on as before, beside the temporary file of this process.
    EXPECT_TRUE(defaults().setObject("k", Value("after")));
    reopen();
    EXPECT_EQ(defaults().stringForKey("k"), "after");
    EXPECT_TRUE(fs::exists(platform::HomeFolder::preferences() / ("UserDefaults.plist.tmp" + self + "-17")));
}

// Unreadable bytes, a truncated list, a well-formed list whose top is an array, and an empty file
// are all treated alike: moved aside with their bytes unchanged, while the store starts without
// values.
TEST_F(UserDefaultsFileTest, ADamagedFileIsKeptAsideBeforeTheStoreStartsAgain) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string whole = platform::PropertyList::toXML(Value::object({{"a", "1"}, {"b", "2"}}));
    // The garbage sample needs its explicit length of 11, because its first byte is a NUL and a
    // plain literal would come out empty.
    const Case cases[] = {
        {"garbage bytes", std::string("\x00\x01\xfe garbage", 11)},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"no dictionary", platform::PropertyList::toXML(Value::array({"a", "b"}))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that exactly one kept file can be expected after
        // the reopening.
        for (const auto& old : keptFiles()) fs::remove(old);
        {
            // The inner block closes the stream, which puts the bytes on disk before the store
            // opens the file.
            std::ofstream out(storeFile(), std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        platform::Log::clearCaptured();
        reopen();
        EXPECT_FALSE(defaults().objectForKey("a"));
        auto kept = keptFiles();
        // Fatal, because the lines below take the first kept file and would be undefined on an
        // empty list.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(contentsOf(kept.front()), c.bytes);
        EXPECT_TRUE(logMentions(kept.front().filename().string()));

        // New values go into a new file; the kept one stays as it was.
        EXPECT_TRUE(defaults().setObject("c", Value("3")));
        // Opening again shows that the new value is read from the new file, and that this file is
        // not itself taken for damaged, as the count of kept files stays at 1.
        reopen();
        EXPECT_EQ(defaults().stringForKey("c"), "3");
        EXPECT_EQ(keptFiles().size(), 1u);
        EXPECT_EQ(contentsOf(kept.front()), c.bytes);
        fs::remove(storeFile());
    }
}

// A value that would make the file larger than the store reads is not written: the file stays as
// it was, and the next start keeps the settings written before it.
TEST_F(UserDefaultsFileTest, ASettingTooLargeForTheFileIsNotWrittenAndTheSettingsBeforeItStay) {
    EXPECT_TRUE(defaults().setObject("k", Value("kept")));
    const std::string before = contentsOf(storeFile());
    platform::Log::clearCaptured();
    // The value alone is as long as the limit, so the list's markup around it takes the file over.
    // The refusal has to be returned to the caller and logged with the file's path.
    EXPECT_FALSE(defaults().setObject("big", Value(std::string(platform::StoredFile::kMaxDictionaryBytes, 'x'))));
    EXPECT_TRUE(contentsOf(storeFile()) == before);  // (a megabyte: not printed)
    EXPECT_TRUE(logMentions(storeFile().string()));
    reopen();
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
    EXPECT_FALSE(defaults().objectForKey("big"));
    EXPECT_TRUE(keptFiles().empty());
}

TEST_F(UserDefaultsFileTest, EachDamagedFileIsKeptUnderANameOfItsOwn) {
    for (int i = 0; i < 3; ++i) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the reopening. The three rounds can fall within one second, and a later kept file
        // must still not replace an earlier one.
        std::ofstream(storeFile()) << "damaged " << i;
        reopen();
        EXPECT_FALSE(defaults().objectForKey("k"));
    }
    std::set<std::string> contents;
    for (const auto& kept : keptFiles()) contents.insert(contentsOf(kept));
    EXPECT_EQ(contents, (std::set<std::string>{"damaged 0", "damaged 1", "damaged 2"}));
}

// Of the two companions asked for, "-wal" exists and moves under the kept file's new name plus its
// suffix, so the pair still matches. "-shm" is absent, which is neither a failure nor a reason to
// create it. "-other" is not in the list and stays where it was.
TEST_F(UserDefaultsFileTest, KeepingAsideTakesTheCompanionFilesAlong) {
    const fs::path file = home() / "Documents" / "store.db";
    std::ofstream(file) << "main";
    std::ofstream(file.string() + "-wal") << "wal";
    std::ofstream(file.string() + "-other") << "other";
    auto kept = platform::DamagedFile::keepAside(file, "test", {"-wal", "-shm"});
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->filename().string().starts_with("store.db.damaged-"));
    EXPECT_EQ(contentsOf(*kept), "main");
    EXPECT_EQ(contentsOf(kept->string() + "-wal"), "wal");
    EXPECT_FALSE(fs::exists(kept->string() + "-shm"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_TRUE(fs::exists(file.string() + "-other"));
    // A file that is not there can't be kept: the store is told so.
    EXPECT_FALSE(platform::DamagedFile::keepAside(file, "test"));
}

}  // namespace

// A change prepared beside the settings store before the outside is asked to act on it: it changes
// nothing until committed, a commit needs no room, a change made meanwhile survives both the
// commit and the discard, and one the process left behind is kept by the next start.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/EarlierVersionSettings.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::UserDefaults;
using platform::Value;
namespace fs = std::filesystem;

class UserDefaultsPreparedTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        platform::setDiskFullForTesting(false);
        testsupport::PlatformTest::TearDown();
    }
    static fs::path storeFile() { return platform::HomeFolder::preferences() / "UserDefaults.plist"; }
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // What the store's file holds for `key`, as the next start reads it.
    static Value stored(const std::string& key) {
        const auto file = platform::PropertyList::readFile(storeFile());
        return file && file->contains(key) ? (*file)[key] : Value();
    }
    // The files of the settings folder but the store's own.
    static std::vector<std::string> besideTheStore() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(platform::HomeFolder::preferences()))
            if (entry.path() != storeFile()) names.push_back(entry.path().filename().string());
        return names;
    }
    // A new process on the same home.
    void restart() { platform::HomeFolder::setRoot(home()); }
    const Value signedOut = Value::object({{"user", ""}, {"token", ""}});
};

// A signed-in store, as the earlier version reads it: its user id, name and token.
const Value kSignedIn = Value::object({{"kUserLogInfo_UserId", "1001"}, {"kUserLogInfo_Name", "读者001"}, {"token", "t1"}});
const Value kSignedOut = Value::object({{"kUserLogInfo_UserId", ""}, {"kUserLogInfo_Name", ""}, {"token", ""}});

TEST_F(UserDefaultsPreparedTest, APreparedChangeChangesNothingUntilItIsCommittedAndTheCommitNeedsNoRoom) {
    ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}})));
    auto prepared = defaults().prepareObjects(signedOut);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(defaults().stringForKey("user"), "读者001");
    EXPECT_EQ(stored("user"), "读者001");

    platform::setDiskFullForTesting(true);
    EXPECT_TRUE(prepared->commit());
    EXPECT_EQ(defaults().stringForKey("user"), "");
    EXPECT_EQ(stored("user"), "");
    EXPECT_EQ(stored("token"), "");
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
    // Once committed it is done: a second commit or a discard changes nothing.
    EXPECT_FALSE(prepared->commit());
    prepared->discard();
    platform::setDiskFullForTesting(false);
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "");
}

TEST_F(UserDefaultsPreparedTest, ADiscardedChangeLeavesTheStoreAndNoFile) {
    ASSERT_TRUE(defaults().setObject("user", Value("读者001")));
    auto prepared = defaults().prepareObjects(signedOut);
    ASSERT_TRUE(prepared);
    prepared->discard();
    EXPECT_FALSE(prepared->commit());
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "读者001");
    // Another change can be prepared once the first is gone, but not two at once.
    auto next = defaults().prepareObjects(signedOut);
    ASSERT_TRUE(next);
    EXPECT_FALSE(defaults().prepareObjects(Value::object({{"other", 1}})));
    next->discard();
}

TEST_F(UserDefaultsPreparedTest, AChangeThatCanNotBePreparedLeavesNothing) {
    ASSERT_TRUE(defaults().setObject("user", Value("读者001")));
    platform::setDiskFullForTesting(true);
    platform::Log::clearCaptured();
    EXPECT_FALSE(defaults().prepareObjects(signedOut));
    EXPECT_FALSE(platform::Log::captured().empty());
    platform::setDiskFullForTesting(false);
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
    EXPECT_EQ(defaults().stringForKey("user"), "读者001");
}

// A change made while another is prepared is kept whatever becomes of the prepared one, and a
// change that can't be kept is kept by neither.
TEST_F(UserDefaultsPreparedTest, AChangeMadeMeanwhileIsKeptByTheCommitAndByTheDiscard) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        defaults().resetForTesting();
        ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}, {"tip", false}})));
        auto prepared = defaults().prepareObjects(signedOut);
        ASSERT_TRUE(prepared);
        EXPECT_TRUE(defaults().setObject("tip", Value(true)));
        EXPECT_TRUE(defaults().setObject("token", Value("t2")));  // overtaken by the prepared change
        platform::setDiskFullForTesting(true);
        EXPECT_FALSE(defaults().setObject("shelf", Value(1)));
        platform::setDiskFullForTesting(false);
        EXPECT_EQ(defaults().stringForKey("user"), "读者001");
        EXPECT_EQ(stored("tip"), true);

        platform::setDiskFullForTesting(true);
        if (commit) EXPECT_TRUE(prepared->commit());
        else prepared->discard();
        platform::setDiskFullForTesting(false);
        restart();
        EXPECT_EQ(defaults().stringForKey("user"), commit ? "" : "读者001");
        EXPECT_EQ(defaults().stringForKey("token"), commit ? "" : "t2");
        EXPECT_TRUE(defaults().boolForKey("tip"));
        EXPECT_FALSE(defaults().objectForKey("shelf"));
        EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
    }
}

// The process ended after the outside was asked and before the answer was kept: the next start
// keeps the prepared change, with what was kept meanwhile; its interrupted writes are removed.
TEST_F(UserDefaultsPreparedTest, AChangeLeftPreparedByAnEndedProcessIsKeptByTheNextStart) {
    ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}})));
    auto prepared = defaults().prepareObjects(signedOut);
    ASSERT_TRUE(prepared);
    ASSERT_TRUE(defaults().setObject("tip", Value(true)));
    std::ofstream(storeFile().string() + ".prepared.tmp999-1") << "<plist><dict><key>user</key><string>ha";
    prepared.reset();  // neither committed nor discarded

    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "");
    EXPECT_EQ(defaults().stringForKey("token"), "");
    EXPECT_TRUE(defaults().boolForKey("tip"));
    EXPECT_EQ(stored("user"), "");
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
}

// Ended while a change made meanwhile was being written into both files: the newer prepared form
// is kept; a damaged prepared file is set aside and the store keeps its own.
TEST_F(UserDefaultsPreparedTest, TheNewerPreparedFormIsKeptAndADamagedOneIsSetAside) {
    ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"tip", false}})));
    const std::string prepared = storeFile().string() + ".prepared";
    ASSERT_TRUE(platform::PropertyList::writeFile(prepared, Value::object({{"user", ""}, {"tip", false}})));
    ASSERT_TRUE(platform::PropertyList::writeFile(prepared + "-next", Value::object({{"user", ""}, {"tip", true}})));
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "");
    EXPECT_TRUE(defaults().boolForKey("tip"));
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});

    ASSERT_TRUE(defaults().setObject("user", Value("读者001")));
    std::ofstream(prepared) << "<plist><dict><key>user</key><string>ha";
    platform::Log::clearCaptured();
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "读者001");
    EXPECT_FALSE(platform::Log::captured().empty());
    EXPECT_FALSE(fs::exists(prepared));
}

// Another writer stored its own changes while a change was left prepared: an earlier version of the
// program, which knows no prepared change, run on the home before this one starts again. The next
// start applies the left change over what the store holds then, keeping the other writer's keys.
// With no room it can't be written yet: the store answers with it, as the start after will keep it,
// and no other change is prepared until it is kept.
TEST_F(UserDefaultsPreparedTest, ALeftChangeIsAppliedOverWhatAnotherWriterStoredMeanwhile) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "with room" : "no room at the next start");
        defaults().resetForTesting();
        ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}, {"portrait", false}})));
        auto prepared = defaults().prepareObjects(signedOut);
        ASSERT_TRUE(prepared);
        prepared.reset();  // the process ended before the answer came

        auto file = platform::PropertyList::readFile(storeFile());
        ASSERT_TRUE(file);
        (*file)["portrait"] = true;
        (*file)["other"] = "kept";
        ASSERT_TRUE(platform::PropertyList::writeFile(storeFile(), *file));

        platform::setDiskFullForTesting(!room);
        restart();
        EXPECT_EQ(defaults().stringForKey("user"), "");
        EXPECT_EQ(defaults().stringForKey("token"), "");
        EXPECT_TRUE(defaults().boolForKey("portrait"));
        EXPECT_EQ(defaults().stringForKey("other"), "kept");
        if (!room) {
            EXPECT_EQ(stored("user"), "读者001");
            EXPECT_FALSE(defaults().prepareObjects(Value::object({{"tip", true}})));
            platform::setDiskFullForTesting(false);
            restart();
            EXPECT_EQ(defaults().stringForKey("user"), "");
            EXPECT_TRUE(defaults().boolForKey("portrait"));
        }
        platform::setDiskFullForTesting(false);
        EXPECT_EQ(stored("user"), "");
        EXPECT_EQ(stored("token"), "");
        EXPECT_EQ(stored("portrait"), true);
        EXPECT_EQ(stored("other"), "kept");
        EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
        auto next = defaults().prepareObjects(Value::object({{"tip", true}}));
        EXPECT_TRUE(next);
        if (next) next->discard();
    }
}

// A left change kept by a start that could not write it is kept for good by the first change the
// store then writes: the start after finds it in the store's file, with the new change.
TEST_F(UserDefaultsPreparedTest, ALeftChangeWaitingForRoomIsKeptByTheNextWrite) {
    ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}})));
    auto prepared = defaults().prepareObjects(signedOut);
    ASSERT_TRUE(prepared);
    prepared.reset();
    platform::setDiskFullForTesting(true);
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "");
    EXPECT_FALSE(defaults().setObject("tip", Value(true)));
    EXPECT_EQ(defaults().stringForKey("user"), "");
    platform::setDiskFullForTesting(false);
    ASSERT_TRUE(defaults().setObject("tip", Value(true)));
    EXPECT_EQ(stored("user"), "");
    EXPECT_EQ(stored("tip"), true);
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
    // Signed in again: no later start takes the sign-out over it.
    ASSERT_TRUE(defaults().setObject("user", Value("读者002")));
    restart();
    EXPECT_EQ(defaults().stringForKey("user"), "读者002");
}

// A thing in a prepared file's place that is a link, a folder or bytes that don't read as a change
// is passed over (named, kept aside) and the store keeps its own file: a start never writes through
// a link nor puts one in the store's place.
TEST_F(UserDefaultsPreparedTest, APreparedFileThatIsALinkAFolderOrDamagedIsPassedOver) {
    struct Case {
        const char* name;
        const char* file;  // beside the store
        enum { Link, Folder, Bytes } kind;
        std::string bytes;
    };
    const std::string signedOutList = platform::PropertyList::toXML(Value::object({{"user", ""}, {"token", ""}}));
    const std::string change = platform::PropertyList::toXML(
        Value::object({{"set", Value::object({{"user", ""}})}, {"remove", Value::array({"token"})}}));
    const std::vector<Case> cases = {
        {"an earlier whole form as a link", ".prepared", Case::Link, signedOutList},
        {"an earlier next form as a link", ".prepared-next", Case::Link, signedOutList},
        {"an earlier whole form as a folder", ".prepared", Case::Folder, ""},
        {"a change as a link", ".prepared-change", Case::Link, change},
        {"a change as a folder", ".prepared-change", Case::Folder, ""},
        {"a change cut short", ".prepared-change", Case::Bytes, change.substr(0, change.size() / 2)},
        {"a change that is no dictionary", ".prepared-change", Case::Bytes, platform::PropertyList::toXML(Value::array({1}))},
        {"a change of no known form", ".prepared-change", Case::Bytes, signedOutList},
        {"a change whose removals are no texts", ".prepared-change", Case::Bytes,
         platform::PropertyList::toXML(Value::object({{"set", Value::object()}, {"remove", Value::array({1})}}))},
    };
    testsupport::TempDir elsewhere;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().resetForTesting();
        ASSERT_TRUE(defaults().setObjects(Value::object({{"user", "读者001"}, {"token", "t1"}})));
        const fs::path place = storeFile().string() + c.file;
        if (c.kind == Case::Link) {
            const fs::path target = elsewhere.path() / "target.plist";
            std::ofstream(target, std::ios::binary | std::ios::trunc) << c.bytes;
            fs::create_symlink(target, place);
        } else if (c.kind == Case::Folder) {
            fs::create_directories(place / "inside");
        } else {
            std::ofstream(place, std::ios::binary) << c.bytes;
        }
        platform::Log::clearCaptured();
        restart();
        EXPECT_EQ(defaults().stringForKey("user"), "读者001");
        EXPECT_EQ(defaults().stringForKey("token"), "t1");
        EXPECT_FALSE(fs::is_symlink(storeFile()));
        EXPECT_EQ(stored("user"), "读者001");
        EXPECT_FALSE(fs::exists(fs::symlink_status(place)));
        std::string said;
        for (const auto& line : platform::Log::captured()) said += line + "\n";
        EXPECT_NE(said.find(place.filename().string()), std::string::npos) << said;
        for (const auto& entry : fs::directory_iterator(platform::HomeFolder::preferences()))
            if (entry.path() != storeFile()) fs::remove_all(entry.path());
    }
}

// At every step of a sign-out, what the earlier version would find at its start (it keeps a prepared
// change only as the whole store under "….prepared") is what this version finds at its own: signed
// in until the change is made ready for the server, signed out from then on unless it was discarded,
// with a setting changed meanwhile either way.
TEST_F(UserDefaultsPreparedTest, AnEarlierVersionStartingAtAnyStepOfASignOutReadsWhatThisVersionReads) {
    const fs::path copy = home() / "earlier-version-preferences";
    struct Step {
        const char* name;
        bool signedIn;  // what both versions' starts find after the step
    };
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        defaults().resetForTesting();
        ASSERT_TRUE(defaults().setObjects(kSignedIn));
        std::unique_ptr<platform::PreparedSettingsChange> prepared;
        // Each check reads the home as a start of each version would: the earlier version on a copy
        // of the settings folder, this version on the home itself (a new process, the handle left).
        const auto check = [&](const Step& step) {
            SCOPED_TRACE(step.name);
            const auto earlier = testsupport::earlierVersionStartOnACopy(platform::HomeFolder::preferences(), copy);
            EXPECT_EQ(earlier.signedIn(), step.signedIn) << earlier.values.dump();
            EXPECT_EQ(earlier.values.value("tip", false), defaults().boolForKey("tip")) << earlier.values.dump();
        };
        check({"signed in", true});
        prepared = defaults().prepareObjects(kSignedOut);
        ASSERT_TRUE(prepared);
        check({"made ready", false});
        ASSERT_TRUE(defaults().setObject("tip", Value(true)));
        check({"a setting changed meanwhile", false});
        if (commit) EXPECT_TRUE(prepared->commit());
        else prepared->discard();
        check({commit ? "committed" : "discarded", !commit});
        restart();
        EXPECT_EQ(defaults().stringForKey("kUserLogInfo_Name"), commit ? "" : "读者001");
        EXPECT_TRUE(defaults().boolForKey("tip"));
        EXPECT_FALSE(defaults().objectForKey("UserDefaults.preparedChange"));
        EXPECT_EQ(stored("UserDefaults.preparedChange"), Value());
    }
}

// The earlier version put this version's ready form in place at its start, the change's own key
// with it, and keeps every key it finds: this version's next start takes the key out of the file,
// so that the earlier version never carries a change already kept into a ready form of its own.
TEST_F(UserDefaultsPreparedTest, TheReadyFormsOwnKeyLeavesTheStoreOnceAnEarlierVersionPutItInPlace) {
    ASSERT_TRUE(defaults().setObjects(kSignedIn));
    auto prepared = defaults().prepareObjects(kSignedOut);
    ASSERT_TRUE(prepared);
    prepared.reset();
    const auto earlier = testsupport::earlierVersionStart(platform::HomeFolder::preferences());
    EXPECT_FALSE(earlier.signedIn());
    EXPECT_NE(stored("UserDefaults.preparedChange"), Value());
    restart();
    EXPECT_EQ(defaults().stringForKey("kUserLogInfo_Name"), "");
    EXPECT_EQ(stored("UserDefaults.preparedChange"), Value());
    EXPECT_EQ(besideTheStore(), std::vector<std::string>{});
}

// A process ended at each step of a sign-out: its next start, of this version or of the earlier one,
// finds the same user.
TEST_F(UserDefaultsPreparedTest, AProcessEndedAtAnyStepOfASignOutLeavesOneUserToEitherVersion) {
    const fs::path copy = home() / "earlier-version-preferences";
    enum class End { BeforeReady, Ready, ChangedMeanwhile, Committed, Discarded };
    for (const End end : {End::BeforeReady, End::Ready, End::ChangedMeanwhile, End::Committed, End::Discarded}) {
        SCOPED_TRACE(static_cast<int>(end));
        defaults().resetForTesting();
        ASSERT_TRUE(defaults().setObjects(kSignedIn));
        std::unique_ptr<platform::PreparedSettingsChange> prepared;
        if (end != End::BeforeReady) prepared = defaults().prepareObjects(kSignedOut);
        if (end == End::BeforeReady) {
            // The ready form was being written: only its temporary is there.
            std::ofstream(storeFile().string() + ".prepared.tmp999-1") << "<plist><dict><key>kUserLogInfo_UserId</key>";
        }
        if (end == End::ChangedMeanwhile) ASSERT_TRUE(defaults().setObject("tip", Value(true)));
        if (end == End::Committed) ASSERT_TRUE(prepared && prepared->commit());
        if (end == End::Discarded && prepared) prepared->discard();
        prepared.reset();
        const auto earlier = testsupport::earlierVersionStartOnACopy(platform::HomeFolder::preferences(), copy);
        restart();
        const bool signedIn = !defaults().stringForKey("kUserLogInfo_UserId").value_or("").empty();
        EXPECT_EQ(earlier.signedIn(), signedIn) << earlier.values.dump();
        EXPECT_EQ(signedIn, end == End::BeforeReady || end == End::Discarded);
        EXPECT_EQ(earlier.values.value("tip", false), defaults().boolForKey("tip")) << earlier.values.dump();
    }
}

// Whatever stands in the place of a file the settings store writes beside its own and renames or
// removes (a change's ready form, its next form, and the files of the design that kept the change
// apart) is no file the store wrote: each start sets aside what is not a plain file (a plain one
// there is read, or removed as a form that has served), says nothing can't be removed, and a
// sign-out goes on; the same thing put there while the process runs does not stop the sign-out
// either.
TEST_F(UserDefaultsPreparedTest, WhateverStandsInAPreparedFilesPlaceIsSetAsideAndASignOutGoesOn) {
    testsupport::TempDir elsewhere;
    const fs::path outside = elsewhere.path() / "signed-out.plist";
    ASSERT_TRUE(platform::PropertyList::writeFile(outside, kSignedOut));
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool plain;  // a plain file: removed or read, not necessarily set aside
    };
    const std::vector<Kind> kinds = {
        {"bytes that are no settings", [](const fs::path& p) { std::ofstream(p) << "<plist><dict><key>"; }, true},
        {"a link", [&](const fs::path& p) { fs::create_symlink(outside, p); }, false},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"a device node",
         [](const fs::path& p) {
             if (::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         },
         false},
        {"an empty folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a folder with files in it",
         [](const fs::path& p) {
             fs::create_directories(p / "inside");
             std::ofstream(p / "inside" / "file") << "x";
         },
         false},
        {"a file no one may read",
         [](const fs::path& p) {
             std::ofstream(p) << "<plist><dict><key>kUserLogInfo_UserId</key><string>";
             fs::permissions(p, fs::perms::none);
         },
         true},
        {"a file of 200 MB",
         [](const fs::path& p) {
             std::ofstream(p) << "";
             fs::resize_file(p, 200u << 20);
         },
         true},
    };
    const std::vector<const char*> places = {".prepared", ".prepared-next", ".prepared-change", ".prepared-whole",
                                             ".prepared-whole-next"};
    for (const char* place : places) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(place) + ": " + kind.name);
            for (const bool whileRunning : {false, true}) {
                SCOPED_TRACE(whileRunning ? "put there while the process runs" : "there at the start");
                defaults().resetForTesting();
                for (const auto& entry : fs::directory_iterator(platform::HomeFolder::preferences()))
                    fs::remove_all(entry.path());
                ASSERT_TRUE(defaults().setObjects(kSignedIn));
                const fs::path at = storeFile().string() + place;
                platform::Log::clearCaptured();
                if (!whileRunning) {
                    kind.make(at);
                    restart();
                    EXPECT_EQ(defaults().stringForKey("kUserLogInfo_Name"), "读者001");
                }
                if (whileRunning) kind.make(at);
                auto prepared = defaults().prepareObjects(kSignedOut);
                ASSERT_TRUE(prepared);
                EXPECT_TRUE(prepared->commit());
                EXPECT_EQ(defaults().stringForKey("kUserLogInfo_Name"), "");
                restart();
                EXPECT_EQ(defaults().stringForKey("kUserLogInfo_Name"), "");
                EXPECT_EQ(stored("kUserLogInfo_Name"), "");
                EXPECT_FALSE(fs::is_symlink(storeFile()));
                std::string said;
                for (const auto& line : platform::Log::captured()) said += line + "\n";
                EXPECT_EQ(said.find("cannot"), std::string::npos) << said;
                // What is beside the store: only what was set aside, under its kept name.
                bool keptAside = false;
                for (const auto& name : besideTheStore()) {
                    EXPECT_NE(name.find(".damaged-"), std::string::npos) << name;
                    keptAside = keptAside || name.starts_with(at.filename().string() + ".damaged-");
                }
                if (!kind.plain) EXPECT_TRUE(keptAside) << said;
            }
        }
    }
}

}  // namespace


/*
 * Runs the settings store against its plist on disk: tests write through the shared UserDefaults
 * object, then read back through the store or by parsing the file separately. Calling
 * HomeFolder::setRoot plays the part of a restart, since it makes the store forget its values and
 * take them from the file under that root. A test that plants a file by hand therefore calls it
 * before asking the store. The failure tests use a read-only folder, a file-size limit and
 * unparsable text, and look for a false result or a captured log line.
 */
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using platform::UserDefaults;
using platform::Value;
namespace fs = std::filesystem;

class UserDefaultsTest : public testsupport::PlatformTest {
protected:
    // Worked out on each call, not kept, because tests move the root and the path has to follow
    // it.
    static fs::path storeFile() { return platform::HomeFolder::preferences() / "UserDefaults.plist"; }
    static UserDefaults& defaults() { return UserDefaults::standard(); }
};

TEST_F(UserDefaultsTest, ValuesRoundTripAndAreWrittenAtOnce) {
    EXPECT_TRUE(defaults().setBool("flag", true));
    EXPECT_TRUE(defaults().setObject("name", Value("漫画")));
    EXPECT_TRUE(defaults().setObject("count", Value(7)));
    EXPECT_TRUE(defaults().boolForKey("flag"));
    EXPECT_EQ(defaults().stringForKey("name"), "漫画");
    EXPECT_EQ(defaults().integerForKey("count"), 7);
    // Parsed straight after the setters with no flush or restart between, so this passes only if
    // they had already written the file.
    auto file = platform::PropertyList::readFile(storeFile());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["name"], "漫画");
    EXPECT_EQ((*file)["flag"], true);
}

TEST_F(UserDefaultsTest, SettingTheSameRootAgainReloadsFromTheFile) {
    EXPECT_TRUE(defaults().setBool("kept", true));
    // Another writer changes the file behind the store's back; a restart sees the file.
    EXPECT_TRUE(platform::PropertyList::writeFile(storeFile(), Value::object({{"kept", false}, {"other", "x"}})));
    // The root is unchanged here; a setRoot that returned early for an equal path would leave
    // "kept" at true.
    platform::HomeFolder::setRoot(home());
    EXPECT_FALSE(defaults().boolForKey("kept"));
    EXPECT_EQ(defaults().stringForKey("other"), "x");
}

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
    EXPECT_TRUE(defaults().setObject("Update_DB_Add_Column_Name_In_part_download_table", Value(true)));
    testsupport::TempDir other;
    platform::HomeFolder::setRoot(other.path());
    // Nothing was stored under the second root, so a hit here would mean values leak from one root
    // to the next.
    EXPECT_FALSE(defaults().objectForKey("Update_DB_Add_Column_Name_In_part_download_table"));
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(defaults().objectForKey("Update_DB_Add_Column_Name_In_part_download_table"), Value(true));
}

TEST_F(UserDefaultsTest, TheFileIsOwnerOnly) {
    EXPECT_TRUE(defaults().setBool("flag", true));
    struct stat st{};
    ASSERT_EQ(::stat(storeFile().c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries, leaving just the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, AStoreWithANulByteInATextStillLoadsItsSettings) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>nickname</key>\n\t<string>a";
    // Added on its own because appending a C string stops at the first null byte and would lose
    // the rest.
    xml.push_back('\0');
    xml += "b</string>\n\t<key>kept</key>\n\t<true/>\n</dict>\n</plist>\n";
    std::ofstream(storeFile(), std::ios::binary) << xml;
    platform::HomeFolder::setRoot(home());
    EXPECT_TRUE(defaults().boolForKey("kept"));
    // The text "a\0b" reads as "a": it ends at the null byte, while the keys after it still load.
    EXPECT_EQ(defaults().stringForKey("nickname"), "a");
}

TEST_F(UserDefaultsTest, TolerantReadingsOfStoredValues) {
    struct Case { Value stored; bool asBool; long long asInteger; };
    // The two readings are independent: "YES" is true but counts as 0, "12" is true and 12, and
    // 1.5 drops its fraction to give 1.
    const Case cases[] = {
        {Value(true), true, 1},   {Value(false), false, 0}, {Value(2), true, 2},   {Value(0), false, 0},
        {Value("YES"), true, 0},  {Value("12"), true, 12},  {Value(""), false, 0}, {Value("no"), false, 0},
        {Value(1.5), true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(defaults().setObject("k", c.stored));
        EXPECT_EQ(defaults().boolForKey("k"), c.asBool) << c.stored.dump();
        EXPECT_EQ(defaults().integerForKey("k"), c.asInteger) << c.stored.dump();
    }
    EXPECT_FALSE(defaults().boolForKey("never"));
    // A missing string is an empty result that tests as false, which keeps it distinct from a
    // stored "".
    EXPECT_FALSE(defaults().stringForKey("never"));
}

TEST_F(UserDefaultsTest, NullRemovesTheKey) {
    EXPECT_TRUE(defaults().setObject("k", Value("v")));
    EXPECT_TRUE(defaults().setObject("k", Value()));
    EXPECT_FALSE(defaults().objectForKey("k"));
}

TEST_F(UserDefaultsTest, ALeftoverTemporaryFileDoesNotDisturbTheStore) {
    EXPECT_TRUE(defaults().setObject("k", Value("before")));
    // A write that died between creating its temporary file and renaming it.
    std::ofstream(storeFile().string() + ".tmp999-1") << "<plist><dict><key>k</key><string>ha";
    // The reload happens with the half-written file lying beside the real one, and must take its
    // value from the real one.
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(defaults().stringForKey("k"), "before");
    EXPECT_TRUE(defaults().setObject("k", Value("after")));
    // Without this second reload "after" could come from memory; with it the value has to be in
    // the file.
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(defaults().stringForKey("k"), "after");
}

TEST_F(UserDefaultsTest, AFailedWriteLeavesThePreviousFileWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    EXPECT_TRUE(defaults().setObject("k", Value("before")));
    auto dir = platform::HomeFolder::preferences();
    // Read and execute still let the existing file be opened, but creating or renaming an entry in
    // the folder needs write permission.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    platform::Log::clearCaptured();
    EXPECT_FALSE(defaults().setObject("k", Value("after")));
    EXPECT_FALSE(platform::Log::captured().empty());
    // The store answers with what its file holds, as the next start will.
    EXPECT_EQ(defaults().stringForKey("k"), "before");
    // Given back before the ASSERT below, which could leave the test early, and before the later
    // writes that need it.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    auto file = platform::PropertyList::readFile(storeFile());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["k"], "before");
    // A later change writes only itself: the value not kept is not written behind the writer's back.
    EXPECT_TRUE(defaults().setObject("other", Value(1)));
    EXPECT_EQ((*platform::PropertyList::readFile(storeFile()))["k"], "before");
    EXPECT_TRUE(defaults().setObject("k", Value("after")));
    EXPECT_EQ((*platform::PropertyList::readFile(storeFile()))["k"], "after");
}

TEST_F(UserDefaultsTest, AWriteCutShortLeavesThePreviousFileWholeAndNoTemporaryFile) {
    // A file-size limit stops the write half-way (as a full disk would), for any user.
    EXPECT_TRUE(defaults().setObject("k", Value("before")));
    struct rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; once ignored, the
    // write call fails with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The 200-character value alone exceeds 64 bytes, so the new file can't fit. Only the soft
    // limit is lowered, because an unprivileged process may raise that again up to the hard one.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::Log::clearCaptured();
    // Several keys in one write: none of them is kept when the write is cut short.
    Value changes = Value::object();
    changes["k"] = std::string(200, 'x');
    changes["new"] = true;
    // The result is held and checked later, since the limit covers the whole process and would
    // also hit a test report written to a file.
    const bool written = defaults().setObjects(changes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Put back only after the limit is lifted, so no write can meet the limit with the default
    // signal action in force.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(platform::Log::captured().empty());
    EXPECT_EQ(defaults().stringForKey("k"), "before");
    EXPECT_FALSE(defaults().objectForKey("new"));
    auto file = platform::PropertyList::readFile(storeFile());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["k"], "before");
    EXPECT_FALSE(file->contains("new"));
    for (const auto& entry : fs::directory_iterator(platform::HomeFolder::preferences())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    // The same changes now go through, which ties the earlier failure to the limit and shows it
    // left nothing in the way.
    EXPECT_TRUE(defaults().setObjects(changes));
    EXPECT_EQ((*platform::PropertyList::readFile(storeFile()))["k"], std::string(200, 'x'));
    EXPECT_EQ((*platform::PropertyList::readFile(storeFile()))["new"], true);
}

TEST_F(UserDefaultsTest, AMalformedStoreStartsEmptyWithALogLine) {
    std::ofstream(storeFile()) << "garbage";
    platform::HomeFolder::setRoot(home());
    // Cleared after setRoot, so the line expected below has to come from the first read: that is
    // when the file gets loaded.
    platform::Log::clearCaptured();
    EXPECT_FALSE(defaults().objectForKey("k"));
    EXPECT_FALSE(platform::Log::captured().empty());
    EXPECT_TRUE(defaults().setObject("k", Value(1)));
    EXPECT_EQ(defaults().integerForKey("k"), 1);
}

/*
 * Checks the yes/no settings that Tool keeps in UserDefaults and the mark that says the first-run
 * defaults were written for the current build. Values go in through Tool or straight into
 * UserDefaults, and come back through the getters or from the plist file itself. Setting the home
 * folder's root again to the same place stands for a restart: what is read afterwards must come
 * from disk. The build version is taken from the Info list, which the cases overlay or take away.
 */
#include <fstream>

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/util/UtilTest.h"

using platform::UserDefaults;
using platform::Value;

class ToolSettingsTest : public UtilTest {
protected:
    static std::filesystem::path storeFile() { return platform::HomeFolder::preferences() / "UserDefaults.plist"; }
    // The overlay carries the same short version at each call, so two calls differ in the build
    // alone.
    static void setBuildVersion(const std::string& build) {
        overlayResource("Info", Value::object({{"CFBundleVersion", build}, {"CFBundleShortVersionString", "3.6.0"}}));
    }
};

// Pairs a defaults key with the Tool function expected to read it, so the cases can loop over all
// the pairs.
struct NamedGetter {
    const char* key;
    bool (*getter)();
};
// Tool::isLandscape is left out because it answers the opposite of its stored key and would fail
// the loops below.
const NamedGetter kNamedGetters[] = {
    {kUserDefaultsKey_isRightHand, &Tool::isRightHand},
    {kUserDefaultsKey_PrefetchDownload, &Tool::isPrefetchDownload},
    {kUserDefaultsKey_readDownloading, &Tool::isReadDownloading},
    {kUserDefaultsKey_readSet, &Tool::isreadSet},
    {kUserDefaultsKey_danmuSet, &Tool::isOpenDanMu},
    {kUserDefaultsKey_isWifiOnly, &Tool::isWifiOnly},
    {kUserDefaultsKey_BookShelfModeCover, &Tool::isBookShelfModeCover},
};

TEST_F(ToolSettingsTest, BeforeAnyDefaultIsWrittenOnlyLandscapeAnswersYes) {
    // The portrait key is absent and reads as false, and its negation is true.
    EXPECT_TRUE(Tool::isLandscape());
    for (const auto& g : kNamedGetters) EXPECT_FALSE(g.getter()) << g.key;
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isNotifyOnDownloadFinish));
}

TEST_F(ToolSettingsTest, EachNamedGetterReadsItsOwnKey) {
    for (const auto& g : kNamedGetters) {
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(g.key, true));
        EXPECT_TRUE(g.getter()) << g.key;
        for (const auto& other : kNamedGetters) {
            // Entries are told apart by address, which works because both loops take references
            // into the same array.
            if (&other == &g) continue;
            EXPECT_FALSE(other.getter()) << g.key << " leaks into " << other.key;
        }
        // The key is set back to false so that the next round again starts with no getter
        // answering true.
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(g.key, false));
        EXPECT_FALSE(g.getter()) << g.key;
    }
}

TEST_F(ToolSettingsTest, LandscapeIsTheNegationOfThePortraitKey) {
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, false));
    EXPECT_TRUE(Tool::isLandscape());
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, true));
    EXPECT_FALSE(Tool::isLandscape());
}

TEST_F(ToolSettingsTest, AWrittenChoiceIsOnDiskBeforeTheCallReturnsAndSurvivesARestart) {
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, true));
    // The file is read directly, because asking Tool would also succeed if the value were still
    // only in memory.
    auto file = platform::PropertyList::readFile(storeFile());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[kUserDefaultsKey_isWifiOnly], true);
    platform::HomeFolder::setRoot(home());
    EXPECT_TRUE(Tool::isWifiOnly());
}

TEST_F(ToolSettingsTest, EmptyKeysAreIgnored) {
    EXPECT_FALSE(Tool::setUserDefaultsWithKey("", true));
    EXPECT_FALSE(UserDefaults::standard().objectForKey(""));
    // UserDefaults itself accepts an empty key, so the false below comes from Tool's own check and
    // not from a missing value.
    EXPECT_TRUE(UserDefaults::standard().setBool("", true));
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey(""));
}

TEST_F(ToolSettingsTest, StoredValuesOfOtherKindsReadAsTheirBooleanValue) {
    // The text "YES" reads as true and the number 0 as false; an array has no boolean meaning and
    // reads as false even when it is not empty.
    EXPECT_TRUE(UserDefaults::standard().setObject("Global_UserDefaultsKey_x", Value("YES")));
    EXPECT_TRUE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_x"));
    EXPECT_TRUE(UserDefaults::standard().setObject("Global_UserDefaultsKey_x", Value(0)));
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_x"));
    EXPECT_TRUE(UserDefaults::standard().setObject("Global_UserDefaultsKey_x", Value::array({1})));
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey("Global_UserDefaultsKey_x"));
}

TEST_F(ToolSettingsTest, AMalformedSettingsFileGivesTheDefaultsAndALogLine) {
    std::ofstream(storeFile()) << "<?xml version=\"1.0\"?><plist><dict><key>Global_User";
    // The broken file must be in place before the root is set again, since that is what makes the
    // settings be read anew.
    platform::HomeFolder::setRoot(home());
    // Earlier lines are dropped so that the check below sees only what reading the broken file
    // logged.
    platform::Log::clearCaptured();
    EXPECT_TRUE(Tool::isLandscape());
    EXPECT_FALSE(Tool::isWifiOnly());
    EXPECT_FALSE(platform::Log::captured().empty());
    // A write after the failed read must replace the broken file with a readable one, which the
    // next restart proves.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isWifiOnly, true));
    platform::HomeFolder::setRoot(home());
    EXPECT_TRUE(Tool::isWifiOnly());
}

TEST_F(ToolSettingsTest, SettingInitIsDoneOncePerBuildVersion) {
    setBuildVersion("360");
    EXPECT_FALSE(Tool::isSettingInitDone());
    EXPECT_FALSE(Tool::isSettingInitDone());  // asking writes nothing
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));
    EXPECT_TRUE(Tool::isSettingInitDone());
    // The mark is the build version itself, not a yes/no value, so a new build makes it stale
    // without anything being cleared.
    EXPECT_EQ(UserDefaults::standard().stringForKey(kUserDefaultsKey_isSettingInitDone), "360");
    platform::HomeFolder::setRoot(home());  // next launch, same build
    EXPECT_TRUE(Tool::isSettingInitDone());

    setBuildVersion("361");  // update
    EXPECT_FALSE(Tool::isSettingInitDone());
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));
    EXPECT_TRUE(Tool::isSettingInitDone());
    setBuildVersion("359");  // and back down
    // The mark is compared for equality, not order: with "361" stored, build "359" counts as not
    // done although it is lower.
    EXPECT_FALSE(Tool::isSettingInitDone());
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));
    EXPECT_TRUE(Tool::isSettingInitDone());
}

TEST_F(ToolSettingsTest, TheMarkIsWrittenWithTheDefaultsInOneWrite) {
    setBuildVersion("360");
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object({{kUserDefaultsKey_isWifiOnly, true}})));
    // After the single call both the default and the mark are on disk, so a stored mark does not
    // stand there without its defaults.
    auto file = platform::PropertyList::readFile(storeFile());
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[kUserDefaultsKey_isWifiOnly], true);
    EXPECT_EQ((*file)[kUserDefaultsKey_isSettingInitDone], "360");
}

TEST_F(ToolSettingsTest, ShippedBuildVersionIsTheMarker) {
    // No overlay is set here, so the version comes from the Info list shipped with the
    // application.
    EXPECT_FALSE(Tool::isSettingInitDone());
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));
    auto info = platform::Bundle::objectForInfoDictionaryKey("CFBundleVersion");
    EXPECT_EQ(UserDefaults::standard().stringForKey(kUserDefaultsKey_isSettingInitDone), info.get<std::string>());
}

TEST_F(ToolSettingsTest, AMissingInformationListLeavesALogLineAndDoesNotCrash) {
    withoutShippedResources();
    // The log is cleared after the resources are taken away, so the line found below comes from
    // the question that follows.
    platform::Log::clearCaptured();
    EXPECT_FALSE(Tool::isSettingInitDone());
    EXPECT_TRUE(logged("CFBundleVersion"));
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));
    // Marking works without a build version too: the mark written then matches what the next
    // question compares it with, so the defaults are not set up again.
    EXPECT_TRUE(Tool::isSettingInitDone());
}

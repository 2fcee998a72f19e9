/*
 * Checks reading values from the bundled property lists and storing settings in the user defaults.
 * The tests lay lists of their own over the shipped ones and read them back through the typed and
 * untyped look-ups. A missing or unusable list reads as off and leaves a log line, while a key
 * missing from a good list is quiet. Writes by the process show at once, but changes from outside
 * may take a moment.
 */
#include <fstream>

#include "core/util/PListUtils.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/util/UtilTest.h"

using platform::Value;

class PListUtilsTest : public UtilTest {};

TEST_F(PListUtilsTest, ShippedConfigurationHasEveryTestSwitchOff) {
    for (const char* key : {"isAPITest", "isHttpTest", "isMarrowbyTest", "isOstrevineTest", "isOsvankTest"}) {
        EXPECT_EQ(PListUtils::intValueCOConfigWithKey(key), 0) << key;
    }
    EXPECT_TRUE(PListUtils::valueCOConfigWithKey("appType"));
}

TEST_F(PListUtilsTest, WithoutTheConfigurationListEverySwitchIsOffWithALogLine) {
    // The untyped look-up gives nothing and the integer one gives 0, so callers need no check of
    // their own.
    withoutShippedResources();
    EXPECT_FALSE(PListUtils::valueCOConfigWithKey("isHttpTest"));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 0);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isAPITest"), 0);
    EXPECT_TRUE(logged("ComicConfig"));
}

TEST_F(PListUtilsTest, AMalformedOrNonDictionaryListIsOffWithALogLine) {
    // The first body breaks off in the middle of a key. The second is well-formed, but its top
    // level is an array and so has no keys to look up.
    for (const std::string& body : {std::string("<?xml version=\"1.0\"?><plist><dict><key>isHttpTest"),
                                   platform::PropertyList::toXML(Value::array({1, 2}))}) {
        overlayRawResource("ComicConfig", body);
        platform::Log::clearCaptured();
        EXPECT_FALSE(PListUtils::valueCOConfigWithKey("isHttpTest"));
        EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 0);
        EXPECT_FALSE(platform::Log::captured().empty());
    }
}

TEST_F(PListUtilsTest, EveryReadLoadsTheFileAgain) {
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 1}}));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 1);
    // Replaces the whole list. Both the changed and the added key must show on the next read, with
    // no stale copy in between.
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 0}, {"isAPITest", 1}}));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 0);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isAPITest"), 1);
}

// A list this process has not written is not read from its file on every look-up: a change made
// from outside (here a write that bypasses the process's file writing) shows within a moment, not
// necessarily at the next call; what the process writes shows at once.
TEST_F(PListUtilsTest, AChangeFromOutsideShowsWithinAMoment) {
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 1}}));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 1);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the polling starts.
    std::ofstream(platform::HomeFolder::resourceOverlay() / "ComicConfig.plist", std::ios::trunc)
        << platform::PropertyList::toXML(Value::object({{"isHttpTest", 2}}));
    // Polls for up to three seconds, since the old value 1 may still be given for a while.
    EXPECT_TRUE(runUntil([] { return PListUtils::intValueCOConfigWithKey("isHttpTest") == 2; }, 3.0));
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 3}}));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("isHttpTest"), 3);
}

TEST_F(PListUtilsTest, SwitchesReadAsIntegers) {
    // Text that holds a number and a boolean are both converted, text without a number gives 0,
    // and 2.9 loses its fraction and becomes 2.
    overlayResource("ComicConfig", Value::object({{"a", "1"}, {"b", true}, {"c", "on"}, {"d", 2.9}}));
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("a"), 1);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("b"), 1);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("c"), 0);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("d"), 2);
    EXPECT_EQ(PListUtils::intValueCOConfigWithKey("absent"), 0);
}

TEST_F(PListUtilsTest, AMissingKeyGivesNothingQuietly) {
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 1}}));
    // Laying the list over may have logged something; only the look-up itself has to be silent.
    platform::Log::clearCaptured();
    EXPECT_FALSE(PListUtils::valueCOConfigWithKey("isAPITest"));
    EXPECT_TRUE(platform::Log::captured().empty());
}

TEST_F(PListUtilsTest, ResourceNamesCannotLeaveTheResourceFolders) {
    // Followed as a path, this name could lead back into the resource folder, so it is the form of
    // the name that has to be refused.
    EXPECT_FALSE(PListUtils::valueByPListName("../resources/ComicConfig", "isHttpTest"));
    EXPECT_FALSE(PListUtils::valueByPListName("", "isHttpTest"));
}

TEST_F(PListUtilsTest, SettingsValuesRoundTripAtOnceAndAfterARestart) {
    EXPECT_TRUE(PListUtils::setValue(Value(true), "Update_DB_Add_Column_Name_In_part_download_table"));
    EXPECT_TRUE(PListUtils::setValue(Value("shown"), "needShowDanmuTipKey"));
    EXPECT_EQ(PListUtils::valueForKey("Update_DB_Add_Column_Name_In_part_download_table"), Value(true));
    // Read directly from disk, past the settings object, to show that the write has already
    // reached the file.
    auto file = platform::PropertyList::readFile(platform::HomeFolder::preferences() / "UserDefaults.plist");
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["needShowDanmuTipKey"], "shown");
    // Setting the same root again stands in for the restart; the values must then still be there.
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(PListUtils::valueForKey("needShowDanmuTipKey"), Value("shown"));
    EXPECT_FALSE(PListUtils::valueForKey("kUserLogInfo_UserId"));
    // Storing an empty value removes the key, and the call still reports success.
    EXPECT_TRUE(PListUtils::setValue(Value(), "needShowDanmuTipKey"));
    EXPECT_FALSE(PListUtils::valueForKey("needShowDanmuTipKey"));
}

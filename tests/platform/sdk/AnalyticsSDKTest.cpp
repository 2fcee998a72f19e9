/*
 * Checks a static analytics class from two sides: string parameters looked up in
 * OnlineConfig.plist under the library folder, and a record of the start call and the events that
 * can be read back. The state belongs to the class and not to an object, so the fixture resets it
 * around each test. What a lookup has loaded keeps answering until an update, so the order of
 * writing, asking and updating matters in these tests.
 */
#include <fstream>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/WeChatSDK.h"
#include "tests/support/TestEnvironment.h"

using platform::AnalyticsSDK;
using platform::Value;

class AnalyticsSDKTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        AnalyticsSDK::resetForTesting();
    }
    void TearDown() override {
        AnalyticsSDK::resetForTesting();
        // One test marks QQ as installed. Without this reset the answer would carry over to later
        // tests in the same process.
        platform::QQSDK::resetForTesting();
        platform::WeChatSDK::resetForTesting();
        PlatformTest::TearDown();
    }
    static void writeConfig(const Value& dict) {
        // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but
        // the calling test still runs on.
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::library() / "OnlineConfig.plist", dict));
    }
};

TEST_F(AnalyticsSDKTest, ParametersComeFromTheFileAndEmptyCountsAsUnset) {
    writeConfig(Value::object({{"kPXJKDomainName", "http://api.example.test/"},
                               {"appstore_review_version", ""},
                               {"number", 12}}));
    EXPECT_EQ(AnalyticsSDK::getConfigParams("kPXJKDomainName"), "http://api.example.test/");
    // An empty string in the file and a key that is absent from it look the same to the caller: no
    // value.
    EXPECT_FALSE(AnalyticsSDK::getConfigParams("appstore_review_version"));
    EXPECT_FALSE(AnalyticsSDK::getConfigParams("shareSDKshareUrl"));
    // The plist holds an integer and the lookup gives its text, so 12 comes back as "12".
    EXPECT_EQ(AnalyticsSDK::getConfigParams("number"), "12");
}

TEST_F(AnalyticsSDKTest, NoFileMeansNoParameters) {
    EXPECT_FALSE(AnalyticsSDK::getConfigParams("kPXJKDomainName"));
}

TEST_F(AnalyticsSDKTest, AnUpdateFetchesTheFileAgainAndAFailedOneKeepsTheEarlierParameters) {
    writeConfig(Value::object({{"shareSDKshareUrl", "http://share.example.test/a"}}));
    EXPECT_EQ(AnalyticsSDK::getConfigParams("shareSDKshareUrl"), "http://share.example.test/a");
    writeConfig(Value::object({{"shareSDKshareUrl", "http://share.example.test/b"}}));
    // The file already says b, but the lookup above loaded a, and that answers until
    // updateOnlineConfig runs.
    EXPECT_EQ(AnalyticsSDK::getConfigParams("shareSDKshareUrl"), "http://share.example.test/a");
    AnalyticsSDK::updateOnlineConfig();
    EXPECT_EQ(AnalyticsSDK::getConfigParams("shareSDKshareUrl"), "http://share.example.test/b");

    std::ofstream(platform::HomeFolder::library() / "OnlineConfig.plist") << "broken";
    AnalyticsSDK::updateOnlineConfig();
    EXPECT_EQ(AnalyticsSDK::getConfigParams("shareSDKshareUrl"), "http://share.example.test/b");
    EXPECT_FALSE(platform::Log::captured().empty());
}

TEST_F(AnalyticsSDKTest, AFileThatHoldsNoDictionaryGivesNoParametersAndALogLine) {
    // A well-formed property list with an array at its root. "a" is an element of it, not a key,
    // so the lookup finds nothing.
    writeConfig(Value::array({"a", "b"}));
    EXPECT_FALSE(AnalyticsSDK::getConfigParams("a"));
    EXPECT_FALSE(platform::Log::captured().empty());
}

TEST_F(AnalyticsSDKTest, TestsCanSetTheParameters) {
    writeConfig(Value::object({{"kPXJKDomainName", "http://file.example.test/"}}));
    // The set parameters win over the file, which holds the same key with another value.
    AnalyticsSDK::setOnlineConfigForTesting({{"kPXJKDomainName", "http://set.example.test/"}});
    EXPECT_EQ(AnalyticsSDK::getConfigParams("kPXJKDomainName"), "http://set.example.test/");
}

TEST_F(AnalyticsSDKTest, RecordsStartAndEvents) {
    AnalyticsSDK::setAppVersion("360");
    AnalyticsSDK::startWithAppkey("0123456789abcdef01234567", 0, "AppStore");
    AnalyticsSDK::event("adversiment_launch", "自家");
    AnalyticsSDK::event("circle_related", std::map<std::string, std::string>{{"from", "mine"}});
    AnalyticsSDK::event("plain");
    EXPECT_TRUE(AnalyticsSDK::isStarted());
    EXPECT_EQ(AnalyticsSDK::appKey(), "0123456789abcdef01234567");
    EXPECT_EQ(AnalyticsSDK::channelId(), "AppStore");
    EXPECT_EQ(AnalyticsSDK::appVersion(), "360");
    auto events = AnalyticsSDK::recordedEvents();
    // Stops the test on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventId, "adversiment_launch");
    EXPECT_EQ(events[0].label, "自家");
    EXPECT_EQ(events[1].attributes.at("from"), "mine");
    // The label is optional: the event with attributes and the plain one both leave it unset.
    EXPECT_FALSE(events[1].label);
    EXPECT_FALSE(events[2].label);
    AnalyticsSDK::resetForTesting();
    EXPECT_TRUE(AnalyticsSDK::recordedEvents().empty());
    EXPECT_FALSE(AnalyticsSDK::isStarted());
}

TEST_F(AnalyticsSDKTest, InstalledApplicationsAnswerAsConfigured) {
    EXPECT_FALSE(platform::QQSDK::isInstalled());
    EXPECT_FALSE(platform::WeChatSDK::isInstalled());
    // Each SDK keeps its own flag, so WeChat still answers no afterwards.
    platform::QQSDK::setInstalled(true);
    EXPECT_TRUE(platform::QQSDK::isInstalled());
    EXPECT_FALSE(platform::WeChatSDK::isInstalled());
}

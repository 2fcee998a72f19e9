// The rating prompt's counting: every tenth counted launch of a version on Wi-Fi, never after three
// put-offs, and a new version counting again.
#include "core/util/SystemInfo.h"
#include "frame/AppHelper.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

class AppHelperTest : public FrameTest {
protected:
    void TearDown() override {
        platform::StatusBar::reset();
        FrameTest::TearDown();
    }
    // Answers a null value when nothing has been stored, so a test can tell "never counted" from a
    // record with zero counts.
    static platform::Value record() {
        return platform::UserDefaults::standard().objectForKey(AppHelper::kScoreRecordKey).value_or(platform::Value());
    }
    // Launches until the prompt shows; answers the launch that showed it (0: none within `limit`).
    static int launchesUntilPrompt(int limit) {
        // Stops at the first alert and leaves it showing. The caller must tap a button before
        // counting again, or the old alert would be found on the first pass.
        for (int i = 1; i <= limit; ++i) {
            AppHelper::showAPPScoreAlert();
            if (auto alert = ui::AlertView::topAlert()) {
                EXPECT_EQ(alert->tag(), AppDelegate::kScoreAlertTag);
                return i;
            }
        }
        return 0;
    }
};

TEST_F(AppHelperTest, TheTenthCountedLaunchPrompts) {
    EXPECT_EQ(launchesUntilPrompt(20), 10);
    EXPECT_EQ(record()["launchNum"], 10);
    auto alert = ui::AlertView::topAlert();
    EXPECT_EQ(alert->message(), AppHelper::kScoreMessage);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "很赞，赏5星好评");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "以后再说");
}

// Rating does not end the prompt for this version: after the tap it takes ten further launches to
// appear again.
TEST_F(AppHelperTest, RatingOpensTheStoreAndThePromptReturnsTenLaunchesLater) {
    ASSERT_EQ(launchesUntilPrompt(20), 10);
    ui::AlertView::topAlert()->tapButtonAtIndex(0);
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(launchesUntilPrompt(20), 10);
}

// Putting off raises the launch count from 10 to 11, so the prompt at 20 comes after 9 launches,
// not 10, and the one at 30 likewise. After the third put-off forty more launches bring nothing.
TEST_F(AppHelperTest, PuttingOffCountsAsALaunchAndThreePutOffsEndThePrompt) {
    ASSERT_EQ(launchesUntilPrompt(20), 10);
    ui::AlertView::topAlert()->tapButtonAtIndex(2);
    EXPECT_EQ(record()["ignoreNum"], 1);
    EXPECT_EQ(record()["launchNum"], 11);
    EXPECT_TRUE(record().contains("date"));
    EXPECT_EQ(launchesUntilPrompt(20), 9);
    ui::AlertView::topAlert()->tapButtonAtIndex(2);
    EXPECT_EQ(launchesUntilPrompt(20), 9);
    ui::AlertView::topAlert()->tapButtonAtIndex(2);
    EXPECT_EQ(record()["ignoreNum"], 3);
    EXPECT_EQ(launchesUntilPrompt(40), 0);
}

// On mobile data the call returns without creating a record, so such launches do not move the
// count towards ten.
TEST_F(AppHelperTest, NoCountOnMobileData) {
    platform::StatusBar::setNetworkType(3);
    AppHelper::showAPPScoreAlert();
    EXPECT_TRUE(record().is_null());
}

TEST_F(AppHelperTest, ARecordOfAnotherVersionOrTypeStartsAgain) {
    // With 9 launches the next would be the tenth, but the record is of another version. Counting
    // restarts at 1 and the three put-offs are forgotten.
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(AppHelper::kScoreRecordKey,
                                                 platform::Value{{"version", "0.1"}, {"launchNum", 9}, {"ignoreNum", 3}}));
    EXPECT_FALSE(AppHelper::needShowScoreAlert());
    EXPECT_EQ(record()["launchNum"], 1);
    EXPECT_EQ(record()["ignoreNum"], 0);
    // A stored value that is not a record is treated like none at all and replaced by a fresh
    // count.
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(AppHelper::kScoreRecordKey, platform::Value("broken")));
    EXPECT_FALSE(AppHelper::needShowScoreAlert());
    EXPECT_EQ(record()["launchNum"], 1);
    // For the current version the "never" mark wins: the launch that would be the tenth neither
    // prompts nor is counted, so the number stays 9.
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(
        AppHelper::kScoreRecordKey, platform::Value{{"version", AppHelper::currentVersion()}, {"never", 1}, {"launchNum", 9}}));
    EXPECT_FALSE(AppHelper::needShowScoreAlert());
    EXPECT_EQ(record()["launchNum"], 9);
}

}  // namespace

// The reachability monitor reads the status bar's network type and tells of every change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/device/StatusBar.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::StatusBar;
using platform::net::Reachability;

// The monitor and the status bar are shared by the whole process, so each test starts the monitor
// on a cleared status bar and leaves both as it found them.
class ReachabilityTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        StatusBar::reset();
        Reachability::shared().startNotifier();
    }
    void TearDown() override {
        // Stopped before the reset, so that clearing the indicators is not one more change for a
        // running monitor.
        Reachability::shared().stopNotifier();
        StatusBar::reset();
        PlatformTest::TearDown();
    }
};

TEST_F(ReachabilityTest, StatusFollowsTheStatusBarsLastIndicator) {
    struct Case {
        std::vector<int> indicators;
        int status;
    };
    // The last indicator alone decides: {5, 3} gives 1 and {3, 5} gives 2. No indicator counts
    // like 0.
    const Case cases[] = {
        {{}, 0}, {{0}, 0}, {{1}, 1}, {{2}, 1}, {{3}, 1}, {{4}, 1}, {{5}, 2}, {{5, 3}, 1}, {{3, 5}, 2},
    };
    for (const auto& c : cases) {
        StatusBar::setDataNetworkIndicators(c.indicators);
        EXPECT_EQ(Reachability::shared().currentReachabilityStatus(), c.status) << ::testing::PrintToString(c.indicators);
    }
}

TEST_F(ReachabilityTest, ChangesOfStatusAreNotifiedOnceEach) {
    std::vector<int> seen;
    // The observer lasts as long as its token, so the token is kept until the test ends.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Reachability::kReachabilityChangedNotification, [&](const platform::Notification& n) {
            ASSERT_TRUE(n.userInfo);
            seen.push_back(n.userInfo->value("status", -1));
        });
    std::vector<int> heard;
    const auto listener = Reachability::shared().addListener([&](int status) { heard.push_back(status); });
    StatusBar::setNetworkType(2);  // 3G: mobile data
    StatusBar::setNetworkType(3);  // 4G: still mobile data, no change
    StatusBar::setNetworkType(0);
    StatusBar::setNetworkType(5);
    // Taken off before the wait: the listener's three values must have come by now, while the
    // notifications get up to 2 seconds of the loop.
    Reachability::shared().removeListener(listener);
    runUntil([&] { return seen.size() >= 3; }, 2);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 2}));
}

}  // namespace

// The sharing SDK's sheet the program entry shows: one button per platform of the share list and
// "取消"; the tapped button answers the share.
#include <gtest/gtest.h>

#include "app/ShareSheet.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace ui = platform::ui;
using platform::ShareSDK;

// Drives a share from request to answer without a person: the fixture puts up a window and
// installs the sheet, share() raises it, and a test taps a button and then runs the main loop
// again before reading what arrived in `answers`.
class ShareSheetTest : public testsupport::PlatformTest {
protected:
    // The base set-up and the resets come first, so the window and the installed sheet belong to a
    // fresh application and SDK.
    void SetUp() override {
        PlatformTest::SetUp();
        ui::Application::shared().resetForTesting();
        ShareSDK::resetForTesting();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        installShareSheet();
    }
    // Undoes SetUp with the base class last; the fixture's hold on the window goes before the
    // application is reset.
    void TearDown() override {
        ui::ActionSheet::resetForTesting();
        ShareSDK::resetForTesting();
        window.reset();
        ui::Application::shared().resetForTesting();
        PlatformTest::TearDown();
    }
    // Asks for a share to the platforms; the answers go to `answers` as (platform, state).
    std::shared_ptr<ui::ActionSheet> share(std::vector<int> platforms) {
        ShareSDK::ShareRequest request;
        request.shareList = std::move(platforms);
        request.shareOptions.title = "内容分享";
        // The callback writes into this fixture, so it must not run once the test object is gone.
        ShareSDK::showShareActionSheet(request, [this](int type, int state, const platform::Value&,
                                                       const std::optional<ShareSDK::Error>&, bool) {
            answers.emplace_back(type, state);
        });
        // Work queued on the main loop runs before the visible sheets are read; null comes back if
        // none is up, hence the callers' ASSERT_TRUE.
        platform::MainLoop::instance().runPending();
        const auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }

    std::shared_ptr<ui::Window> window;
    std::vector<std::pair<int, int>> answers;
};

TEST_F(ShareSheetTest, TheSheetListsThePlatformsAndTheTappedOneAnswersTheShare) {
    auto sheet = share({ShareSDK::kTypeWeChatSession, ShareSDK::kTypeWeChatTimeline, ShareSDK::kTypeSinaWeibo});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "内容分享");
    // Three platforms plus the cancel button make four, with cancel last at index 3.
    ASSERT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "微信好友");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "微信朋友圈");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "新浪微博");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "取消");
    sheet->tapButtonAtIndex(1);
    platform::MainLoop::instance().runPending();
    // Comparing the whole list also fails on a second answer, not just a wrong one.
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{ShareSDK::kTypeWeChatTimeline, ShareSDK::kStateSuccess}}));
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
}

TEST_F(ShareSheetTest, CancelAnswersTheShareAsCancelled) {
    auto sheet = share({ShareSDK::kTypeQQFriend});
    ASSERT_TRUE(sheet);
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
    platform::MainLoop::instance().runPending();
    // A cancelled share reports platform 0, not the QQ friend type that was offered.
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{0, ShareSDK::kStateCancel}}));
}

}  // namespace

// The reading screen's bullet comments of the current page, its 30 s network check, the brightness
// panel and the back swipe.
#include "core/util/ProgressHUD.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "tests/reader/ReadingScreenFixture.h"
#include "tests/support/ScreenRequests.h"

namespace readertest {
namespace {

constexpr const char* kBulletPath = "/comic/pagediscusslist";

class ReadingScreenActionsTest : public ReadingScreenTest {
protected:
    // `count` bullet comments for the next request, sent after a real-time delay.
    void queueComments(int count, double delay) {
        Value list = Value::array();
        for (int i = 0; i < count; ++i) list.push_back(Value{{"content", "弹幕" + std::to_string(i)}, {"color", "#FFFFFF"}});
        auto reply = apiserver::ServerReply::json(Value{{"code", 200}, {"code_msg", "成功"}, {"info", list}});
        reply.delaySeconds = delay;
        server.script().enqueueReply(kBulletPath, reply);
    }
    // The page ids of the bullet-comment requests received.
    std::vector<std::string> askedPages() {
        std::vector<std::string> ids;
        for (const auto& request : server.script().requests(kBulletPath))
            ids.push_back(request.body.value("pageid", std::string("-")));
        return ids;
    }
    std::string messageOverScreen() const {
        auto hud = ProgressHUD::HUDForView(*screen->view());
        return hud ? hud->detailsLabelText() : "";
    }
};

TEST_F(ReadingScreenActionsTest, BulletCommentsComeForEachSettledPageAndAReplyForAnEarlierPageIsDropped) {
    queueComments(3, testsupport::kHeld);  // page 5, held until the reader has moved on
    queueComments(2, 0);    // page 6
    Opening o;
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    ASSERT_TRUE(screen->danMaKuHelper);
    ASSERT_TRUE(waitForRequests(kBulletPath, 1));
    tapAt(300, 333);
    ASSERT_TRUE(waitForRequests(kBulletPath, 2));
    // Page 6's comments show; then page 5's answer lands.
    ASSERT_TRUE(runUntil([&] { return screen->danmuInfoButton->danmuNumLabel()->text() == "2"; }, 60));
    EXPECT_TRUE(testsupport::releaseHeld(server.script())) << "a request never ended";
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"2005", "2006"}));
    EXPECT_EQ(screen->danmuInfoButton->danmuNumLabel()->text(), "2");
    EXPECT_EQ(screen->danMaKuHelper->infoCount(), 2u);

    // Turned off in the settings, nothing is asked.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, false));
    testsupport::ScreenRequests sent(server.script(), {kBulletPath});
    tapAt(300, 333);
    EXPECT_EQ(sent.settledCount(), 0);
    EXPECT_EQ(server.script().requestCount(kBulletPath), 2);
}

TEST_F(ReadingScreenActionsTest, CommentsWalkAgainAfterPortraitToLandscapeToPortraitThroughThePanels) {
    queueComments(3, 0);
    Opening o;
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    ASSERT_TRUE(waitForRequests(kBulletPath, 1));
    settleReplies();
    advance(0.5);
    auto renderer = screen->danMaKuHelper->renderer();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->isRunning());
    const auto size = platform::Screen::bounds();
    const double midX = size.width / 2, midY = size.height / 2;

    // A tap on the middle of the page puts the panel up and holds the comments.
    tapAt(midX, midY);
    ASSERT_TRUE(screen->portraintSetupView && !screen->portraintSetupView->isHidden());
    EXPECT_FALSE(renderer->isRunning());

    // Landscape from the panel's button, then its own panel's button back to portrait.
    screen->portraintSetupView->landscapeButton()->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    advance(0.6);
    ASSERT_TRUE(screen->landscapeReader);
    tapAt(midX, midY);
    ASSERT_TRUE(screen->landscapeSetupView && !screen->landscapeSetupView->isHidden());
    queueComments(2, 0);
    screen->landscapeSetupView->portraintButton()->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(screen->portraintReader);
    ASSERT_TRUE(waitForRequests(kBulletPath, 2));
    settleReplies();
    advance(0.5);

    // The page's comments walk: the renderer runs and the texts move on with the clock.
    EXPECT_TRUE(renderer->isRunning());
    EXPECT_EQ(screen->danMaKuHelper->renderer(), renderer);
    const auto walking = renderer->items();
    ASSERT_FALSE(walking.empty());
    const double before = walking.back()->frame().origin.x;
    advance(0.5);
    EXPECT_LT(walking.back()->frame().origin.x, before) << "the new page's comments move";
}

TEST_F(ReadingScreenActionsTest, APageWithoutAnIdShowsNoCommentsAndIsStillAsked) {
    Opening o;
    o.bulletComments = true;
    o.chapters = 3;
    ASSERT_TRUE(open(o));
    // The cached list of chapter 2 loses its ids.
    Value list = numberedPageList(2, 20);
    for (auto& entry : list) entry.erase("pageid");
    ComicCacheManager::cacheBookPartImageUrls(list, kBookText, partIdOf(2));
    screen->danmuInfoButton->stopAnimatingWithDanmuNum(9);
    const int before = server.script().requestCount(kBulletPath);
    screen->refreshDanmu();
    EXPECT_EQ(screen->danmuInfoButton->danmuNumLabel()->text(), "0");
    ASSERT_TRUE(waitForRequests(kBulletPath, before + 1));
}

TEST_F(ReadingScreenActionsTest, TheNetworkCheckTellsOfAChangeIntoMobileDataOnlyWhileShown) {
    struct Case {
        int from, to;
        bool covered;
        bool message;
    };
    const Case cases[] = {
        {5, 1, false, true}, {5, 2, false, true}, {5, 3, false, true}, {0, 3, false, true},
        {3, 5, false, false}, {5, 0, false, false}, {3, 3, false, false}, {5, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (c.covered ? ", covered" : ""));
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        platform::StatusBar::setNetworkType(c.from);
        ASSERT_TRUE(open({}));
        if (c.covered) {
            screen->pushToNoMorePartVC();
            advance(1.0);
        }
        platform::StatusBar::setNetworkType(c.to);
        advance(29.0);
        EXPECT_EQ(messageOverScreen(), "");
        advance(1.0);
        EXPECT_EQ(messageOverScreen(), c.message ? "您的网络已经切换到蜂窝网络环境" : "");
        // The type seen is kept: the next check says nothing more.
        advance(2.0);
        advance(30.0);
        EXPECT_EQ(messageOverScreen(), "");
        EXPECT_TRUE(platform::ui::Application::shared().isStatusBarHidden() != c.covered);
    }
}

TEST_F(ReadingScreenActionsTest, TheBrightnessPanelStartsAtTheScreensBrightnessAndHidden) {
    platform::Screen::setBrightness(0.3);
    ASSERT_TRUE(open({}));
    auto slider = screen->brightnessSlider.lock();
    ASSERT_TRUE(slider);
    EXPECT_DOUBLE_EQ(slider->value(), 0.3);
    EXPECT_TRUE(screen->brightnessView->isHidden());
    EXPECT_EQ(screen->brightnessView->center(),
              (platform::Point{platform::Screen::bounds().width / 2, platform::Screen::bounds().height / 2}));
    EXPECT_EQ(screen->smallerBrightnessIV.lock()->image().name(), "read_change_brightness_nor");
    EXPECT_EQ(screen->biggerBrightnessIV.lock()->image().name(), "read_brightness_nor");
    platform::Screen::reset();
}

TEST_F(ReadingScreenActionsTest, TheBackSwipeIsOffWhileReadingAndOnAgainAfter) {
    ASSERT_TRUE(open({}));
    auto swipe = nav->interactivePopGestureRecognizer();
    EXPECT_FALSE(swipe->isEnabled());
    // A swipe from the left edge does not leave the reader.
    platform::ui::Application::shared().drag({2, 300}, {300, 300});
    advance(1.0);
    EXPECT_EQ(nav->topViewController(), screen);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(swipe->isEnabled());
}

}  // namespace
}  // namespace readertest

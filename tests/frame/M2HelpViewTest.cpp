// The first-launch guide: once per build version, ended by a tap on its last picture or by
// swiping onto its transparent page, and then the rating logic.
#include "core/util/Toast.h"
#include "frame/M2HelpView.h"
#include "platform/ui/Label.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScrollView.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

class M2HelpViewTest : public FrameTest {
protected:
    // Lays the window out before returning, so that taps at window coordinates and page offsets
    // meet a guide with its final frames.
    std::shared_ptr<M2HelpView> showGuide() {
        auto guide = M2HelpView::initWithImageNames(M2HelpView::imageNamesForDevice());
        // Counting, rather than setting a flag, also shows a guide that reports its end twice.
        guide->block = [this] { ++ended; };
        guide->show();
        window->layoutIfNeeded();
        return guide;
    }
    int ended = 0;
};

TEST_F(M2HelpViewTest, TheGuideIsDueOncePerBuildVersion) {
    EXPECT_FALSE(M2HelpView::hasShowHelp());
    EXPECT_TRUE(M2HelpView::markHelpShown());
    EXPECT_TRUE(M2HelpView::hasShowHelp());
    // A stored version other than the running build's makes the guide due again, so the answer
    // depends on the value under the key and not on its presence.
    EXPECT_TRUE(platform::UserDefaults::standard().setObject(M2HelpView::kVersionKey, platform::Value("1")));
    EXPECT_FALSE(M2HelpView::hasShowHelp());
}

// Asking whether the guide is due marks nothing: the guide counts as seen for this build once it
// ended (a tap on its last picture, a swipe onto its transparent page). A start that left it showing
// (killed, or closed before the end) shows it again at the next start.
TEST_F(M2HelpViewTest, TheGuideCountsAsSeenOnlyOnceItEnded) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the window and the
        // scroll view are passed in; advance can be called without the fixture object.
        void (*leave)(ui::Window& window, ui::ScrollView& scroll);
        bool seen;
    };
    const Case cases[] = {
        {"left on its first picture", [](ui::Window&, ui::ScrollView&) {}, false},
        {"left on its last picture",
         [](ui::Window&, ui::ScrollView& scroll) { scroll.setContentOffset({320 * 3, 0}); }, false},
        {"its last picture tapped",
         [](ui::Window& window, ui::ScrollView& scroll) {
             // Pages are 320 wide and counted from 0: offset 960 is the fourth and last picture,
             // and 1280 is the transparent page after it.
             scroll.setContentOffset({320 * 3, 0});
             window.tap({160, 300});
         },
         true},
        {"swiped onto its transparent page",
         [](ui::Window&, ui::ScrollView& scroll) {
             scroll.setContentOffset({320 * 4, 0});
             // Longer than the tenth of a second the guide waits before it ends.
             advance(0.2);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set of defaults, so the mark left by an earlier case is cleared
        // first.
        ASSERT_TRUE(platform::UserDefaults::standard().removeObject(M2HelpView::kVersionKey));
        ASSERT_FALSE(M2HelpView::hasShowHelp());
        auto guide = showGuide();
        c.leave(*window, *guide->scrollView());
        // Takes away a guide that did not end, so that the next case's tap lands on its own guide.
        guide->removeFromSuperview();
        platform::HomeFolder::setRoot(home());  // the next start
        EXPECT_EQ(M2HelpView::hasShowHelp(), c.seen);
    }
}

TEST_F(M2HelpViewTest, TheDevicePicksItsPictures) {
    // The fixture's 320 × 568 screen uses the iphone6p pictures; a height of 480 switches to the
    // iphone4 ones.
    EXPECT_EQ(M2HelpView::imageNamesForDevice().front(), "launch_iphone6p_2");
    platform::Screen::setBounds(320, 480);
    EXPECT_EQ(M2HelpView::imageNamesForDevice().back(), "launch_iphone4_5");
}

TEST_F(M2HelpViewTest, OnlyTheLastPictureEndsTheGuideWhenTapped) {
    auto guide = showGuide();
    auto scroll = guide->scrollView();
    ASSERT_TRUE(scroll);
    // Four pictures and the transparent page: 5 × 320 = 1600.
    EXPECT_EQ(scroll->contentSize().width, 320 * 5);
    // The same point is tapped on the first and on the last picture, so the page alone decides
    // whether the guide ends.
    window->tap({160, 300});
    EXPECT_EQ(ended, 0);
    scroll->setContentOffset({320 * 3, 0});
    window->tap({160, 300});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(guide->superview());
    // Ending the guide also sets this flag, which is kept under a key of its own beside the
    // version.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(M2HelpView::kHasShowHelpKey), platform::Value(true));
}

TEST_F(M2HelpViewTest, SwipingOntoTheTransparentPageEndsItATenthOfASecondLater) {
    auto guide = showGuide();
    auto scroll = guide->scrollView();
    // Halfway between the last picture and the transparent page, at 1120, no end is scheduled,
    // even after twice the delay.
    scroll->setContentOffset({320 * 3.5, 0});
    advance(0.2);
    EXPECT_EQ(ended, 0);
    scroll->setContentOffset({320 * 4, 0});
    // The two steps bracket the delay: nothing has happened 0.05 after the page is reached, and
    // the guide has ended by 0.15.
    advance(0.05);
    EXPECT_EQ(ended, 0);
    advance(0.1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(guide->superview());
}

TEST_F(M2HelpViewTest, AnEmptyListGivesAViewWithoutContent) {
    // An empty list still gives a view, not null.
    auto guide = M2HelpView::initWithImageNames({});
    EXPECT_TRUE(guide->subviews().empty());
}

TEST_F(M2HelpViewTest, TheDownloadFinishedToastFitsItsText) {
    // Has to come before the post, since a notification reaches only those already observing.
    appDelegate->runApplicationDidFinishedLaunch();  // observes the notification
    platform::NotificationCenter::defaultCenter().post(AppDelegate::kFinishDownloadNotification,
                                                       std::string("《星辰传说》下载完成"));
    std::shared_ptr<Toast> toast;
    for (const auto& sub : window->subviews())
        if (auto t = std::dynamic_pointer_cast<Toast>(sub)) toast = t;
    ASSERT_TRUE(toast);
    EXPECT_DOUBLE_EQ(toast->x(), 10);
    // Starting at 10 and 300 wide, the toast leaves a margin of 10 on both sides of the 320 wide
    // screen.
    EXPECT_DOUBLE_EQ(toast->width(), 300);
    EXPECT_GT(toast->height(), 25);
    EXPECT_EQ(toast->iTextLbl()->text(), "《星辰传说》下载完成");
}

}  // namespace

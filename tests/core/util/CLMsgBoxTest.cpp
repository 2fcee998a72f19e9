// Head-up messages and spinners, the one-at-a-time alerts and the window toast.
#include <gtest/gtest.h>

#include <cmath>

#include "core/util/CLMsgBox.h"
#include "core/util/ProgressHUD.h"
#include "core/util/ViewUtils.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/core/util/MessageTestFixture.h"

namespace ui = platform::ui;

namespace {

// Adds scanners for direct children to the message fixture. HUDs and toasts are put straight on
// the view they cover, so anything nested deeper, such as a label inside a HUD, is deliberately
// not found.
class CLMsgBoxTest : public MessageTest {
protected:
    // With several HUDs on one view this gives the one added last, which the stacking test below
    // relies on.
    std::shared_ptr<ProgressHUD> hudIn(const ui::View& view) { return ProgressHUD::HUDForView(view); }
    // A HUD that is fading out is still a subview and still counts, so a test must wait out
    // kFadeSeconds after hiding before it expects the number to drop.
    static int hudCount(const ui::View& view) {
        int n = 0;
        for (auto& s : view.subviews()) n += std::dynamic_pointer_cast<ProgressHUD>(s) != nullptr;
        return n;
    }
    static std::vector<std::shared_ptr<ui::Label>> labelsOn(const ui::View& view) {
        std::vector<std::shared_ptr<ui::Label>> out;
        for (auto& s : view.subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(s)) out.push_back(l);
        return out;
    }
};

TEST_F(CLMsgBoxTest, TextOnlyMessageShowsForItsDurationThenFadesAndGoes) {
    auto screen = ui::make(ui::Rect{0, 0, 320, 400});
    window->addSubview(screen);
    // The message goes into the details label and leaves the title label empty, as the next checks
    // show.
    CLMsgBox::sharedInstance().showHUDTextOnly("网络错误", 1.2, screen);
    auto hud = hudIn(*screen);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), ProgressHUD::Mode::Text);
    EXPECT_EQ(hud->detailsLabelText(), "网络错误");
    EXPECT_EQ(hud->labelText(), "");
    EXPECT_EQ(hud->detailsLabelFont(), platform::Font::boldSystemFontOfSize(16));
    EXPECT_EQ(hud->alpha(), 1);
    // 1.1 seconds is just short of the 1.2 asked for. The following 0.1 reaches it and starts the
    // fade, and only kFadeSeconds later does the HUD leave its superview.
    wait(1.1);
    EXPECT_TRUE(hud->superview());
    wait(0.1);  // the fade-out starts
    // The alpha property already holds its end value when the fade begins, so it reads 0 while the
    // HUD is still attached.
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_TRUE(hud->superview());
    wait(ProgressHUD::kFadeSeconds);
    EXPECT_FALSE(hud->superview());
}

TEST_F(CLMsgBoxTest, NoViewMeansTheKeyWindow) {
    CLMsgBox::sharedInstance().showHUDTextOnly("已收藏", 1.0, nullptr);
    EXPECT_TRUE(hudIn(*window));
}

TEST_F(CLMsgBoxTest, SpinnersStayUntilHiddenAndHidingTakesTheTopmostOne) {
    auto& box = CLMsgBox::sharedInstance();
    box.showHUDLoading(window);
    box.showHUDLoadingWithText("加载中", window);
    // Taken before any hiding, so that the later comparison can tell which of the two spinners
    // went.
    auto top = hudIn(*window);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->labelText(), "加载中");
    EXPECT_EQ(top->mode(), ProgressHUD::Mode::Indeterminate);
    EXPECT_FALSE(top->dimBackground());
    EXPECT_FALSE(top->indicator().isHidden());
    // Far longer than any message duration used here: a spinner has no timer of its own, and both
    // are still there afterwards.
    wait(30);
    EXPECT_EQ(hudCount(*window), 2);
    box.hideHUDInView(window);
    wait(ProgressHUD::kFadeSeconds);
    EXPECT_EQ(hudCount(*window), 1);
    // The spinner that remains must be the first one, so the lookup may no longer give the pointer
    // saved in top.
    EXPECT_NE(hudIn(*window), top);
    box.hideHUDInView(window);
    wait(ProgressHUD::kFadeSeconds);
    EXPECT_EQ(hudCount(*window), 0);
    box.hideHUDInView(window);  // none left: nothing happens
}

TEST_F(CLMsgBoxTest, DetailsSpinnerLaysOutBothLinesInsideItsBox) {
    CLMsgBox::sharedInstance().showHUDLoadingWithDetailsText(std::string("正在下载"), std::string("第3话"), window);
    auto hud = hudIn(*window);
    ASSERT_TRUE(hud);
    // The frames are read straight away, so the layout has to be forced first.
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->detailsLabelText(), "第3话");
    ui::Rect box = hud->box().frame();
    // The box is centred in the 320 × 568 window: 320 / 2 = 160 across and 568 / 2 = 284 down.
    EXPECT_NEAR(box.midX(), 160, 0.01);
    EXPECT_NEAR(box.midY(), 284, 0.01);
    EXPECT_TRUE(box.contains(hud->indicator().frame()));
}

TEST_F(CLMsgBoxTest, PlainAlertHasTheOneButtonClose) {
    CLMsgBox::sharedInstance().showAlertTitle("提示", "已是最新版本");
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "已是最新版本");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "关闭");
    // A tap also closes the alert, which is why no top alert is left afterwards.
    alert->tapButtonAtIndex(0);
    EXPECT_FALSE(ui::AlertView::topAlert());
}

TEST_F(CLMsgBoxTest, MessageAlertIsTitledPellivarAndCallsBackOnConfirm) {
    int calls = 0;
    ViewUtils::showAlertWithMsg("确定删除吗？", [&] { ++calls; });
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pellivar");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    alert->tapButtonAtIndex(0);
    EXPECT_EQ(calls, 1);
}

// Only one alert may be up at a time. Showing the second takes the first off the screen without
// reporting any button index for it, not even that of its cancel button, so taps stays empty until
// the second is tapped.
TEST_F(CLMsgBoxTest, ASecondAlertClosesTheFirstWithoutItsCallback) {
    std::vector<std::string> taps;
    ViewUtils::showAlertWithTitle("Pellivar", "第一个", {"取消", "确定"}, [&](long i) { taps.push_back("first " + std::to_string(i)); });
    auto first = ui::AlertView::topAlert();
    ViewUtils::showAlertWithTitle("Pellivar", "第二个", {"取消", "确定"}, [&](long i) { taps.push_back("second " + std::to_string(i)); });
    auto second = ui::AlertView::topAlert();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    second->tapButtonAtIndex(1);
    EXPECT_EQ(taps, std::vector<std::string>{"second 1"});
}

// The position of a title in the list is the index the callback gets. Three buttons are the limit:
// of the four titles in the last case the fourth is dropped, and tapping button 2 still reports 2.
TEST_F(CLMsgBoxTest, ButtonIndexesFollowTheTitlesUpToThree) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> shown;
        int tap;
        long expected;
    } cases[] = {
        {{"确定"}, {"确定"}, 0, 0},
        {{"取消", "确定"}, {"取消", "确定"}, 1, 1},
        {{"取消", "相册", "拍照", "多余"}, {"取消", "相册", "拍照"}, 2, 2},
    };
    for (const auto& c : cases) {
        // No button has the index -1, so a callback that never ran cannot pass for a tap on button
        // 0.
        long got = -1;
        ViewUtils::showAlertWithTitle("标题", "内容", c.titles, [&](long i) { got = i; });
        auto alert = ui::AlertView::topAlert();
        ASSERT_TRUE(alert);
        std::vector<std::string> shown;
        for (int i = 0; i < alert->numberOfButtons(); ++i) shown.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(shown, c.shown);
        // The first button is the cancel button even when it is the only one and reads as a
        // confirmation.
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        alert->tapButtonAtIndex(c.tap);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(CLMsgBoxTest, MessageAlertAfterAnIndexAlertCallsOnlyTheConfirmCallback) {
    int indexCalls = 0, confirmCalls = 0;
    ViewUtils::showAlertWithTitle("a", "b", {"取消", "确定"}, [&](long) { ++indexCalls; });
    ViewUtils::showAlertWithMsg("c", [&] { ++confirmCalls; });
    // Index 0 exists in both alerts, so a handler left over from the first one would be counted
    // here.
    ui::AlertView::topAlert()->tapButtonAtIndex(0);
    EXPECT_EQ(indexCalls, 0);
    EXPECT_EQ(confirmCalls, 1);
}

TEST_F(CLMsgBoxTest, WindowToastIsPlacedAtTwoThirdsAndGoesAfterThreeSeconds) {
    ViewUtils::showToast("已加入书架");
    auto labels = labelsOn(*window);
    ASSERT_EQ(labels.size(), 1u);
    auto toast = labels[0];
    // The three spaces on each side are part of the text and serve as padding, so they count
    // towards the measured width: 6 × 7.5 + 5 × 15 = 120.
    EXPECT_EQ(toast->text(), "   已加入书架   ");
    EXPECT_EQ(toast->font(), platform::Font::systemFontOfSize(15));
    EXPECT_EQ(toast->textColor(), platform::Color::white());
    EXPECT_EQ(toast->backgroundColor(), (platform::Color{0, 0, 0, 0.8}));
    EXPECT_EQ(toast->layer().cornerRadius(), 10);
    EXPECT_TRUE(toast->clipsToBounds());
    // Fixed advances: six spaces of 7.5 and five wide characters of 15; one line of 18 plus 18.
    EXPECT_NEAR(toast->width(), 120, 0.01);
    EXPECT_NEAR(toast->height(), 36, 0.01);
    EXPECT_NEAR(toast->frame().midX(), 160, 0.01);
    // The top edge, not the centre, lies at two thirds of the window height: 568 × 4 / 6 is about
    // 378.67.
    EXPECT_NEAR(toast->y(), 568.0 * 4 / 6, 0.01);
    EXPECT_EQ(window->subviews().back(), toast);
    // 2.9 seconds is just before the end of the toast's life, and the next 0.1 completes the three
    // seconds.
    wait(2.9);
    EXPECT_TRUE(toast->superview());
    wait(0.1);
    EXPECT_FALSE(toast->superview());
}

TEST_F(CLMsgBoxTest, ANewToastRemovesTheOldOneAndAnyLabelOnTheWindow) {
    // A label the toast code did not create. It is removed all the same, because every label
    // directly on the window goes, while a plain view stays.
    auto other = ui::make<ui::Label>(ui::Rect{0, 0, 100, 20});
    other->setText("别人的标签");
    window->addSubview(other);
    auto plainView = ui::make(ui::Rect{0, 0, 10, 10});
    window->addSubview(plainView);
    ViewUtils::showToast("第一条");
    EXPECT_FALSE(other->superview());
    EXPECT_TRUE(plainView->superview());
    wait(1.0);
    ViewUtils::showToast("第二条");
    auto labels = labelsOn(*window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text(), "   第二条   ");
    // The second toast appeared at 1.0, so the clock now stands at 3.0, when the first one's time
    // is up. The second is due at 4.0 and must outlive that moment.
    wait(2.0);  // the first one's removal falls due: nothing visible happens
    ASSERT_EQ(labelsOn(*window).size(), 1u);
    wait(1.0);
    EXPECT_TRUE(labelsOn(*window).empty());
}

TEST_F(CLMsgBoxTest, ToastWithoutADelegateWindowShowsNothing) {
    // The toast finds its window through the application delegate. The fixture's window still
    // exists here, so the check shows that it is not used as a fallback.
    platform::ui::Application::shared().setDelegate(nullptr);
    ViewUtils::showToast("无处显示");
    EXPECT_TRUE(labelsOn(*window).empty());
}

TEST_F(CLMsgBoxTest, RoundCornerLayerFillsTheRoundedRectangle) {
    auto layer = ViewUtils::roundCornerLayerWithSize({100, 60}, 8, platform::Color::rgb(1, 2, 3));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->path().bounds(), (ui::Rect{0, 0, 100, 60}));
    EXPECT_EQ(layer->path().cornerRadius(), 8);
    EXPECT_EQ(layer->fillColor(), platform::Color::rgb(1, 2, 3));
}

// The spinner box as the screen shows it: its spinner turns with the clock, and nothing else on the
// screen changes from one step to the next.
TEST_F(CLMsgBoxTest, TheSpinnerBoxsSpinnerTurnsOnTheScreen) {
    window->setBackgroundColor(platform::Color::white());
    CLMsgBox::sharedInstance().showHUDLoadingWithText("加载中", window);
    auto hud = hudIn(*window);
    ASSERT_TRUE(hud);
    // During the fade-in the whole box changes from frame to frame, which would count as changes
    // outside the spinner. The extra 0.01 steps past the end of the fade.
    wait(ProgressHUD::kFadeSeconds + 0.01);  // faded in
    auto shot = [&] { return ui::ViewRenderer::render(*window, 2); };
    // The pictures are of the whole window, so the spinner's own bounds have to be converted to
    // window coordinates.
    const ui::Rect spinner = hud->indicator().convertRectToView(hud->indicator().bounds(), window.get());
    const platform::Image first = shot();
    wait(platform::ui::ActivityIndicatorView::kStepInterval);
    const platform::Image second = shot();
    int changed = 0, outside = 0;
    for (int y = 0; y < first.pixelHeight(); ++y)
        for (int x = 0; x < first.pixelWidth(); ++x) {
            const auto p = first.colorAt(x, y), q = second.colorAt(x, y);
            // Sums the differences of the three colour channels and ignores anything up to 0.02 as
            // rounding.
            if (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) <= 0.02) continue;
            ++changed;
            // The picture has two pixels to a point, so pixel 321 lies at 160.5. The negative
            // inset widens the spinner's rectangle by one point on each side, leaving room for
            // smoothed edges.
            outside += !spinner.insetBy(-1, -1).contains({x / 2.0, y / 2.0});
        }
    EXPECT_GT(changed, 20) << "the spokes moved on";
    EXPECT_EQ(outside, 0) << "only the spinner changed";
    CLMsgBox::sharedInstance().hideHUDInView(window);
}

}  // namespace

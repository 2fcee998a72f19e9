/*
 * Checks how a screen shows its title, sets up its look and handles its back button. A text
 * measurer that reads the width out of the title itself is put in place before a test body runs,
 * so a title can be made exactly as wide as wanted. The title tests then look at the navigation
 * item: a title that fits stays there as plain text, a wider one becomes a scrolling label inside
 * the title view. The remaining tests put the screen in a navigation stack in the window and lay
 * it out before they look at the bar or tap the button.
 */
#include <string>

#include "frame/BaseVC.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/MarqueeLabel.h"
#include "platform/ui/NavigationBar.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

// Measures a title "w<N>…" as N points wide, so that the limits can be probed exactly.
class WidthFromText : public platform::TextMeasurer {
public:
    // Without a leading "w" the width is 10 points for each byte, not for each character, so a
    // Chinese character of three UTF-8 bytes counts as 30. A "w" followed by something other than
    // a number makes std::stod throw, so test titles must keep to the form.
    platform::Size measure(const std::string& text, const platform::Font&, platform::Size, const Options&) const override {
        double w = text.size() > 1 && text[0] == 'w' ? std::stod(text.substr(1)) : 10.0 * text.size();
        return {w, 21};
    }
};

class BaseVCTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        platform::TextMeasurer::setShared(std::make_shared<WidthFromText>());
    }
    void TearDown() override {
        // The measurer is shared by the whole process; left in place, it would measure the texts
        // of later tests as well.
        platform::TextMeasurer::setShared(nullptr);
        FrameTest::TearDown();
    }
    // True only if the current label sits directly in the current title view. A label that is
    // still held but was taken out of the view does not count.
    bool scrolls(std::shared_ptr<BaseVC> screen) {
        auto titleView = screen->navigationItem().titleView();
        return titleView && screen->marQueeLabel && screen->marQueeLabel->superview() == titleView;
    }
};

// One device and the widest title, in points, that it still shows plainly. Height counts too: 375
// × 667 allows 250 points, but 375 × 812 only 186. On an iPad the size plays no part in these
// rows: 375 × 667 gives 630 there.
struct LimitCase {
    const char* model;
    double width, height;
    int limit;
};

class TitleLimitTest : public BaseVCTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TitleLimitTest, TitlesUpToTheLimitShowPlainAndWiderOnesScroll) {
    const auto& c = GetParam();
    // Model and bounds come first, because the limit and the label's frame asked for below depend
    // on them.
    platform::Device::setModel(c.model);
    platform::Screen::setBounds(c.width, c.height);
    EXPECT_EQ(BaseVC::plainTitleLimit(), c.limit);

    auto fits = std::make_shared<BaseVC>();
    // The limit itself still fits. With a limit of 186, "w186" measures 186 points and stays
    // plain, while "w187" further down is one point too wide and scrolls.
    const std::string atLimit = "w" + std::to_string(c.limit);
    fits->setNavigationMarqueeLabel(atLimit);
    EXPECT_EQ(fits->navigationItem().title(), atLimit);
    EXPECT_FALSE(fits->navigationItem().titleView());
    EXPECT_EQ(fits->navTitle(), atLimit);

    auto wide = std::make_shared<BaseVC>();
    const std::string over = "w" + std::to_string(c.limit + 1);
    wide->setNavigationMarqueeLabel(over);
    // The plain title is empty while the label scrolls, so the full text has to be read through
    // navTitle().
    EXPECT_TRUE(wide->navigationItem().title().empty());
    ASSERT_TRUE(scrolls(wide));
    EXPECT_EQ(wide->navTitle(), over);
    auto label = wide->marQueeLabel;
    // The label is 125 points narrower than the screen, but the title view around it has the full
    // width: on a 320-point screen 195 against 320.
    EXPECT_EQ(label->frame(), (ui::Rect{0, 0, c.width - 125, 44}));
    EXPECT_DOUBLE_EQ(label->scrollDuration(), 3.0);
    EXPECT_DOUBLE_EQ(label->fadeLength(), 1.0);
    EXPECT_EQ(label->font(), platform::Font::fontWithName("Heiti SC", 21));
    EXPECT_EQ(wide->navigationItem().titleView()->frame(), (ui::Rect{0, 0, c.width, 44}));
    EXPECT_FALSE(wide->navigationItem().titleView()->clipsToBounds());
}

INSTANTIATE_TEST_SUITE_P(Screens, TitleLimitTest,
                         ::testing::Values(LimitCase{"iPhone", 320, 480, 186}, LimitCase{"iPhone", 320, 568, 186},
                                           LimitCase{"iPhone", 375, 667, 250}, LimitCase{"iPhone", 414, 736, 280},
                                           LimitCase{"iPhone", 375, 812, 186}, LimitCase{"iPad", 768, 1024, 630},
                                           LimitCase{"iPad", 375, 667, 630}));

TEST_F(BaseVCTest, NavTitleFollowsTheLastTitleSetter) {
    auto screen = std::make_shared<BaseVC>();
    screen->setNavigationTitle("详情");
    EXPECT_EQ(screen->navTitle(), "详情");
    screen->setNavigationMarqueeLabel("短");
    EXPECT_EQ(screen->navTitle(), "短");
    // The call that also passes a rectangle has to keep navTitle() up to date as well.
    screen->setNavigationMarqueeLabel("w400", {0, 0, 1, 1});
    EXPECT_EQ(screen->navTitle(), "w400");
}

TEST_F(BaseVCTest, SecondLongTitleReplacesTheScrollingLabelInTheSameTitleView) {
    auto screen = std::make_shared<BaseVC>();
    screen->setNavigationMarqueeLabel("w300");
    auto titleView = screen->navigationItem().titleView();
    // Holding the first label keeps it alive, so that its missing superview can be checked after
    // the second title has replaced it.
    auto first = screen->marQueeLabel;
    screen->setNavigationMarqueeLabel("w500");
    EXPECT_EQ(screen->navigationItem().titleView(), titleView);
    EXPECT_EQ(first->superview(), nullptr);
    ASSERT_EQ(titleView->subviews().size(), 1u);
    EXPECT_EQ(titleView->subviews()[0], screen->marQueeLabel);
    // A short title afterwards shows plainly; the title view stays.
    screen->setNavigationMarqueeLabel("w20");
    EXPECT_EQ(screen->navigationItem().title(), "w20");
    EXPECT_EQ(screen->navigationItem().titleView(), titleView);
    // The title view stays but must be empty, or the old scrolling text would remain beside the
    // plain title.
    EXPECT_TRUE(titleView->subviews().empty());
}

TEST_F(BaseVCTest, LoadingAndAppearingSetTheLook) {
    auto root = std::make_shared<BaseVC>();
    auto stack = ui::NavigationController::withRoot(root);
    // The bar starts opaque and coloured, so the translucent, clear bar found below can only come
    // from the screen's own set-up.
    stack->navigationBar().setTranslucent(false);
    stack->navigationBar().setBarTintColor(platform::Color::rgb(231, 55, 12));
    window->setRootViewController(stack);
    window->layoutIfNeeded();
    EXPECT_EQ(root->view()->backgroundColor(), platform::Color::rgb(247, 245, 248));
    EXPECT_FALSE(root->automaticallyAdjustsScrollViewInsets());
    EXPECT_TRUE(stack->navigationBar().isTranslucent());
    EXPECT_EQ(stack->navigationBar().barTintColor(), platform::Color::clear());

    auto back = root->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back);
    auto button = std::dynamic_pointer_cast<ui::Button>(back->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->bounds().size, (platform::Size{34, 44}));
    EXPECT_EQ(button->superview().get(), &stack->navigationBar());  // placed in the bar
    EXPECT_EQ(button->tintColor(), platform::Color::white());
    EXPECT_FALSE(root->navigationItem().rightBarButtonItem());
}

TEST_F(BaseVCTest, BackButtonPopsAndDoesNothingOnTheFirstScreen) {
    auto root = std::make_shared<BaseVC>();
    auto stack = ui::NavigationController::withRoot(root);
    window->setRootViewController(stack);
    window->layoutIfNeeded();
    // Sends the button's action directly, without a touch. The left bar item must already exist,
    // since neither it nor the button is checked for null here.
    auto tapBack = [](const std::shared_ptr<BaseVC>& screen) {
        auto button = std::dynamic_pointer_cast<ui::Button>(screen->navigationItem().leftBarButtonItem()->customView());
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    };
    // With only the root on the stack there is nothing to pop, and the depth must stay 1.
    tapBack(root);
    advance(0.5);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    auto second = std::make_shared<BaseVC>();
    stack->pushViewController(second, true);
    // Gives the animated push time to finish before the depth is counted and the next tap is sent.
    advance(0.5);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    tapBack(second);
    advance(0.5);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

}  // namespace

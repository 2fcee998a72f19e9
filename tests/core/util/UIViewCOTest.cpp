/*
 * Checks three helpers: building a view from the description named after its class, running a
 * callback when a view is tapped, and running a callback after a delay. Views are placed in the
 * fixture's window so that taps take the normal touch path, and delays pass only when a test
 * advances the time.
 */
#include <gtest/gtest.h>

#include "core/util/NSObjectBlock.h"
#include "core/util/UIViewCO.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Rect;

// A view class described by an interface description of its own name.
class ChapterHeaderView : public ui::View {
public:
    using View::View;
    // Filled in by the registered builder, which also has to add the label as a subview; the
    // constructor alone leaves it null.
    std::shared_ptr<ui::Label> titleLabel;
};

namespace {

class UIViewCOTest : public uitest::UITest {};

TEST_F(UIViewCOTest, CreateWithXibBuildsTheViewOfTheDescriptionNamedAfterTheClass) {
    EXPECT_EQ(createWithXib<ChapterHeaderView>(), nullptr) << "no description yet";
    ui::Nib::registerNib("ChapterHeaderView", [] {
        auto v = std::make_shared<ChapterHeaderView>(Rect{0, 0, 320, 44});
        v->titleLabel = ui::make<ui::Label>(Rect{10, 0, 300, 44});
        v->titleLabel->setText("章节");
        v->addSubview(v->titleLabel);
        return v;
    });
    auto a = createWithXib<ChapterHeaderView>();
    auto b = createWithXib<ChapterHeaderView>();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "each load builds a new view";
    EXPECT_EQ(a->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(a->titleLabel->text(), "章节");
    EXPECT_EQ(a->titleLabel->superview(), a);
    // Descriptions are registered globally, and the first expectation above needs this name to be
    // free if the test is repeated.
    ui::Nib::unregisterNib("ChapterHeaderView");
}

TEST_F(UIViewCOTest, ATapRunsTheCallbackWithTheView) {
    auto v = ui::make(Rect{0, 0, 200, 200});
    window->addSubview(v);
    ui::View* tapped = nullptr;
    addTagEvenBlock(*v, [&](ui::View& view) { tapped = &view; });
    window->tap({50, 50});
    EXPECT_EQ(tapped, v.get());
}

TEST_F(UIViewCOTest, TwoRegistrationsMakeOneTapRunTheSecondCallbackTwice) {
    auto v = ui::make(Rect{0, 0, 200, 200});
    window->addSubview(v);
    int first = 0, second = 0;
    addTagEvenBlock(*v, [&](ui::View&) { ++first; });
    addTagEvenBlock(*v, [&](ui::View&) { ++second; });
    // Each registration adds a recogniser, but the view keeps only the latest callback. One tap
    // therefore fires both recognisers and each runs the second callback: 0 and 2.
    EXPECT_EQ(v->gestureRecognizers().size(), 2u);
    window->tap({50, 50});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(UIViewCOTest, ATapOnAButtonInsideTriggersTheButtonNotTheCallback) {
    auto v = ui::make(Rect{0, 0, 200, 200});
    auto button = ui::make<ui::Button>(Rect{10, 10, 80, 40});
    v->addSubview(button);
    window->addSubview(v);
    int taps = 0, presses = 0;
    addTagEvenBlock(*v, [&](ui::View&) { ++taps; });
    button->addAction([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    // (30, 30) lies on the button, which spans (10, 10) to (90, 50); (150, 150) further down hits
    // only the view.
    window->tap({30, 30});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    // The view's delegate rule on its own: a touch that begins on a button is declined.
    ui::Touch onButton;
    onButton.view = button;
    ui::Touch onView;
    onView.view = v;
    // The single registration above makes this the recogniser that carries the rule.
    auto& recogniser = *v->gestureRecognizers().front();
    EXPECT_FALSE(recogniser.shouldReceive(onButton));
    EXPECT_TRUE(recogniser.shouldReceive(onView));
    window->tap({150, 150});
    EXPECT_EQ(taps, 1);
}

TEST_F(UIViewCOTest, PerformBlockRunsOnceAfterTheDelayAndKeepsTheReceiver) {
    int runs = 0;
    auto receiver = std::make_shared<int>(0);
    std::weak_ptr<int> weak = receiver;
    performBlock(receiver, [&] { ++runs; }, 5.0);
    // From here only the pending call holds the receiver, so the weak pointer shows when that call
    // lets go of it.
    receiver.reset();
    advance(4.9);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(weak.expired()) << "kept alive until the callback has run";
    // 4.9 + 0.2 = 5.1 s, just past the delay of 5 s.
    advance(0.2);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(weak.expired());
    advance(10);
    EXPECT_EQ(runs, 1);
    performBlock(nullptr, 1.0);  // a missing callback does nothing
    // Neither the finished call nor the one without a callback leaves a timer behind.
    EXPECT_EQ(platform::MainLoop::instance().pendingTimers(), 0u);
}

}  // namespace

/*
 * Checks touch handling for a container whose subview sticks out beyond its edge. The window is
 * asked which view a point hits: the subview gets touches on its whole area, and empty parts of
 * the container let them through to the view behind.
 */
#include <gtest/gtest.h>

#include "core/util/LargeTouchView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Rect;

namespace {

class LargeTouchViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        behind = ui::make(Rect{0, 0, 320, 568});
        container = ui::make<LargeTouchView>(Rect{0, 0, 100, 44});
        child = ui::make(Rect{0, 20, 60, 80});  // sticks out 56 points below the container
        container->addSubview(child);
        window->addSubview(behind);
        // Added after behind and so lying above it; otherwise a touch could not show that it
        // passed through.
        window->addSubview(container);
    }
    std::shared_ptr<ui::View> hit(ui::Point p) { return window->hitTest(p, nullptr); }
    std::shared_ptr<ui::View> behind, child;
    std::shared_ptr<LargeTouchView> container;
};

TEST_F(LargeTouchViewTest, TheStickingOutPartReachesTheSubviewAndTheEmptyAreaTheViewBehind) {
    EXPECT_EQ(hit({30, 80}), child);
    EXPECT_EQ(hit({30, 30}), child);
    EXPECT_EQ(hit({90, 10}), behind);
}

TEST_F(LargeTouchViewTest, ClippedHiddenOrTransparentTakesNoTouchAtAll) {
    const std::pair<const char*, std::function<void(ui::View&)>> cases[] = {
        {"clips", [](ui::View& v) { v.setClipsToBounds(true); }},
        {"hidden", [](ui::View& v) { v.setHidden(true); }},
        {"alpha 0", [](ui::View& v) { v.setAlpha(0); }},
    };
    for (auto& [what, change] : cases) {
        change(*container);
        EXPECT_EQ(hit({30, 30}), behind) << what;
        EXPECT_EQ(hit({30, 80}), behind) << what;
        // All cases change the same container, so each change is undone before the next.
        container->setClipsToBounds(false);
        container->setHidden(false);
        container->setAlpha(1);
    }
}

}  // namespace

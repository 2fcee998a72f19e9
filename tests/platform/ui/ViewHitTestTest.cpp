/*
 * Checks which view a touch reaches, how points convert between views, and how a view's parent
 * links and frame setters behave. The fixture nests a full-size back view, a panel and a child
 * inside the window, and each test changes that tree or builds small views of its own. Hit tests
 * take window points, so expected results come from adding up the frames: the child covers (30,
 * 110) to (80, 160) on screen.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::Point;
using ui::Rect;

namespace {

// The three views are new for each test, so a test may move or rotate them without putting them
// back.
class ViewHitTestTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        back = ui::make(Rect{0, 0, 320, 568});
        panel = ui::make(Rect{20, 100, 200, 100});
        child = ui::make(Rect{10, 10, 50, 50});
        window->addSubview(back);
        back->addSubview(panel);
        panel->addSubview(child);
    }
    std::shared_ptr<ui::View> hit(Point p) { return window->hitTest(p, nullptr); }
    std::shared_ptr<ui::View> back, panel, child;
};

// (35, 115) is (15, 15) in the panel and so (5, 5) in the child; (100, 150) is in the panel but
// right of the child.
TEST_F(ViewHitTestTest, FindsTheDeepestViewUnderThePoint) {
    EXPECT_EQ(hit({35, 115}), child);
    EXPECT_EQ(hit({100, 150}), panel);
    EXPECT_EQ(hit({300, 500}), back);
}

TEST_F(ViewHitTestTest, HiddenTransparentAndNonInteractiveViewsTakeNoTouchNorTheirSubviews) {
    struct Case {
        const char* what;
        std::function<void(ui::View&)> change;
    };
    const Case cases[] = {
        {"hidden", [](ui::View& v) { v.setHidden(true); }},
        {"alpha below 0.01", [](ui::View& v) { v.setAlpha(0.005); }},
        {"no interaction", [](ui::View& v) { v.setUserInteractionEnabled(false); }},
    };
    // One panel serves all the cases, so its three properties are put back each time; otherwise a
    // later case would pass because of an earlier change.
    for (const auto& c : cases) {
        c.change(*panel);
        EXPECT_EQ(hit({35, 115}), back) << c.what;
        EXPECT_EQ(hit({100, 150}), back) << c.what;
        panel->setHidden(false);
        panel->setAlpha(1);
        panel->setUserInteractionEnabled(true);
    }
    panel->setAlpha(0.01);
    EXPECT_EQ(hit({35, 115}), child) << "alpha 0.01 still takes touches";
}

TEST_F(ViewHitTestTest, ASubviewOutsideItsSuperviewsBoundsIsNotReachedThere) {
    // On screen the child now covers x 170 to 270 and y 180 to 280, while the panel ends at (220,
    // 200).
    child->setFrame({150, 80, 100, 100});  // sticks out below and to the right of the panel
    EXPECT_EQ(hit({180, 190}), child);     // inside the panel
    EXPECT_EQ(hit({180, 250}), back);      // outside the panel's bounds: clipped for touches
    panel->setClipsToBounds(true);
    EXPECT_EQ(hit({180, 190}), child);
}

TEST_F(ViewHitTestTest, LabelsAndImageViewsLetTouchesThroughUnlessTold) {
    auto label = ui::make<ui::Label>(Rect{100, 10, 80, 30});
    panel->addSubview(label);
    EXPECT_EQ(hit({130, 120}), panel);
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(hit({130, 120}), label);
}

TEST_F(ViewHitTestTest, TransformsAndBoundsOriginsMoveWhereSubviewsAre) {
    // Scrolling the panel's bounds moves its content up by 40 points.
    panel->setBounds({0, 40, 200, 100});
    // 115 less the panel's top of 100 is 15, plus the bounds origin of 40 gives 55.
    EXPECT_EQ(window->convertPointToView({35, 115}, panel.get()).y, 55);
    // The scrolled child spans y 70 to 120 on screen, so this point is over it but outside the
    // panel.
    EXPECT_EQ(hit({35, 85}), back);   // above the panel
    EXPECT_EQ(hit({35, 101}), child);  // the child's top part now sits at the panel's top
    panel->setBounds({0, 0, 200, 100});
    // Rotate the panel by 90°: its frame becomes 100 wide and 200 high around the same centre.
    panel->setTransform(ui::AffineTransform::rotation(M_PI / 2));
    EXPECT_NEAR(panel->frame().width(), 100, 1e-9);
    EXPECT_NEAR(panel->frame().height(), 200, 1e-9);
    // The child's centre is taken through the rotation to window coordinates and must come back
    // unchanged.
    Point inChild = child->convertPointToView({25, 25}, nullptr);
    EXPECT_EQ(hit(inChild), child);
    Point back1 = child->convertPointFromView(inChild, nullptr);
    EXPECT_NEAR(back1.x, 25, 1e-9);
    EXPECT_NEAR(back1.y, 25, 1e-9);
}

TEST_F(ViewHitTestTest, HierarchyOperationsKeepOrderAndBackPointers) {
    auto a = ui::make(Rect{0, 0, 10, 10}), b = ui::make(Rect{0, 0, 10, 10});
    panel->addSubview(a);
    panel->addSubview(b);
    EXPECT_EQ(panel->subviews().back(), b);
    panel->bringSubviewToFront(a.get());
    EXPECT_EQ(panel->subviews().back(), a);
    back->addSubview(a);  // moving a view takes it from its old superview
    EXPECT_EQ(a->superview(), back);
    // The child and b remain.
    EXPECT_EQ(panel->subviews().size(), 2u);
    a->setTag(7);
    EXPECT_EQ(window->viewWithTag(7), a);
    EXPECT_EQ(a->window(), window.get());
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->window(), nullptr);
    // A subview outliving its superview loses the back pointer.
    auto orphan = ui::make();
    {
        // This block holds the only owner of the parent, which dies at the brace while orphan
        // lives on.
        auto parent = ui::make();
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST_F(ViewHitTestTest, FrameShortcutsChangeOnlyTheirPart) {
    auto v = ui::make(Rect{10, 20, 30, 40});
    v->setWidth(50);
    EXPECT_EQ(v->frame(), Rect(10, 20, 50, 40));
    EXPECT_EQ(v->bottom(), 60);
    EXPECT_EQ(v->right(), 60);
    v->setOrigin({1, 2});
    v->setHeight(5);
    EXPECT_EQ(v->frame(), Rect(1, 2, 50, 5));
    v->setSize({7, 8});
    v->setX(3);
    v->setY(4);
    EXPECT_EQ(v->frame(), Rect(3, 4, 7, 8));
    // 3 + 7 / 2 = 6.5 and 4 + 8 / 2 = 8.
    EXPECT_EQ(v->center(), (Point{6.5, 8}));
}

}  // namespace

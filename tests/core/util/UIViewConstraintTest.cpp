/*
 * Checks the helpers that set a view's edges and size through layout constraints, the constraints
 * built from visual format strings, and the spacer put beside single navigation bar items. Edge
 * relations are kept by the superview and size constraints by the view itself, so the tests look
 * in different lists. Edge setters add a relation when there is none, whereas size setters only
 * replace existing ones. One test runs a layout pass to show that the constants lead to the
 * expected frames.
 */
#include <gtest/gtest.h>

#include "core/util/UINavigationItemMargin.h"
#include "core/util/UIViewConstraint.h"
#include "platform/ui/LayoutConstraint.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace {

class UIViewConstraintTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        super = ui::make(ui::Rect{0, 0, 320, 568});
        view = ui::make(ui::Rect{0, 0, 100, 50});
        // The edge setters store their relation in the superview, so the view must be added before
        // any of them is called.
        super->addSubview(view);
    }
    // Constraints of the container between the view and it on the edge.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> edge(A attribute) {
        // Compares attributes only, not items, which is enough while a single subview is
        // constrained by its edges. The result keeps the container's order, and tests rely on that
        // to tell older relations from newer ones.
        std::vector<std::shared_ptr<ui::LayoutConstraint>> out;
        for (auto& c : super->constraints())
            if (c->firstAttribute() == attribute && c->secondAttribute() == attribute) out.push_back(c);
        return out;
    }
    std::shared_ptr<ui::View> super, view;
};

TEST_F(UIViewConstraintTest, EdgeSettersAddTheRelationWithTheItemsInThePlatformsOrder) {
    struct Case {
        void (*setter)(ui::View&, double);
        A attribute;
        // The item order decides the sign. Leading and top read view = super + 12, trailing and
        // bottom read super = view + 12, so a positive constant is an inset on every side: in a
        // width of 320, a trailing 12 puts the right edge at 308.
        bool viewFirst;
    };
    const Case cases[] = {
        {setConstraintLeading, A::Leading, true},
        {setConstraintTrail, A::Trailing, false},
        {setConstraintTop, A::Top, true},
        {setConstraintBottom, A::Bottom, false},
    };
    for (auto& c : cases) {
        c.setter(*view, 12);
        auto found = edge(c.attribute);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->firstItem(), c.viewFirst ? view : super);
        EXPECT_EQ(found[0]->secondItem(), c.viewFirst ? super : view);
        EXPECT_EQ(found[0]->constant(), 12);
        EXPECT_EQ(found[0]->relation(), ui::LayoutRelation::Equal);
    }
    // The relations pile up over the loop; four at the end means that setting one edge leaves the
    // others alone.
    EXPECT_EQ(super->constraints().size(), 4u);
}

TEST_F(UIViewConstraintTest, SettingAnEdgeTwiceLeavesOneRelation) {
    setConstraintTop(*view, 10);
    setConstraintTop(*view, 64);
    auto found = edge(A::Top);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->constant(), 64);
}

TEST_F(UIViewConstraintTest, OnlyTheFirstMatchingEdgeConstraintIsRemoved) {
    // The constants 1, 2 and 3 identify the relations. The first match, 1, is removed, 2 stays
    // although it ties the same edge, and 3 is appended, which leaves 2 and 3.
    super->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Top, ui::LayoutRelation::Equal, super, A::Top, 1, 1));
    super->addConstraint(ui::LayoutConstraint::constraintWithItem(super, A::Top, ui::LayoutRelation::Equal, view, A::Top, 1, 2));
    setConstraintTop(*view, 3);
    auto found = edge(A::Top);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->constant(), 2);
    EXPECT_EQ(found[1]->constant(), 3);
}

TEST_F(UIViewConstraintTest, WithoutASuperviewEdgeSettersDoNothing) {
    auto lone = ui::make(ui::Rect{0, 0, 10, 10});
    // There is no container that could hold the relation.
    setConstraintLeading(*lone, 5);
    EXPECT_TRUE(lone->constraints().empty());
}

TEST_F(UIViewConstraintTest, SizeSettersReplaceEveryExistingSizeConstraintAndAddNoneOtherwise) {
    setConstraintHeight(*view, 40);
    EXPECT_TRUE(view->constraints().empty()) << "no height constraint to replace";
    auto h1 = ui::LayoutConstraint::constraintWithItem(view, A::Height, ui::LayoutRelation::Equal, nullptr,
                                                       A::NotAnAttribute, 1, 30);
    auto w1 = ui::LayoutConstraint::constraintWithItem(view, A::Width, ui::LayoutRelation::Equal, nullptr,
                                                       A::NotAnAttribute, 1, 100);
    view->addConstraint(h1);
    view->addConstraint(w1);
    setConstraintHeight(*view, 40);
    // The new height replaces h1 and goes to the end of the list, while the width constraint keeps
    // its place.
    ASSERT_EQ(view->constraints().size(), 2u);
    auto& h = view->constraints().back();
    EXPECT_EQ(h->firstAttribute(), A::Height);
    EXPECT_EQ(h->constant(), 40);
    EXPECT_FALSE(h->hasSecondItem());
    EXPECT_EQ(view->constraints().front(), w1);
    // A second width with another relation: unlike an edge setter, the size setter replaces all
    // matches, so both 100 and 10 become 77 and the count stays at two.
    view->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Width, ui::LayoutRelation::GreaterThanOrEqual,
                                                                 nullptr, A::NotAnAttribute, 1, 10));
    setConstraintWidth(*view, 77);
    int widths = 0;
    for (auto& c : view->constraints())
        if (c->firstAttribute() == A::Width) {
            ++widths;
            EXPECT_EQ(c->constant(), 77);
        }
    EXPECT_EQ(widths, 2);
}

TEST_F(UIViewConstraintTest, TheSettersPlaceAViewLaidOutByConstraintsInTheNextLayoutPass) {
    // Otherwise the view's old frame would itself be turned into constraints and compete with the
    // ones set here.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // setConstraintHeight needs an existing height to replace; without this one the view would get
    // no height.
    view->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Height, ui::LayoutRelation::Equal, nullptr,
                                                                 A::NotAnAttribute, 1, 30));
    setConstraintHeight(*view, 15);
    setConstraintBottom(*view, 0);
    setConstraintLeading(*view, 0);
    setConstraintTrail(*view, 0);
    super->layoutIfNeeded();
    // The bottom edge is at 568 and the height is 15, so y is 553; leading and trailing 0 stretch
    // the width to 320.
    EXPECT_EQ(view->frame(), (ui::Rect{0, 553, 320, 15}));
    // Replacing edges moves it again: half the screen up, reaching past the left edge.
    setConstraintBottom(*view, 284);
    // The right edge becomes 320 - 36 = 284, so the width is 284 + 284 = 568. The bottom edge is
    // 568 - 284 = 284, which puts y at 269.
    setConstraintLeading(*view, -284);
    setConstraintTrail(*view, 320 - 284);
    super->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (ui::Rect{-284, 269, 568, 15}));
}

TEST_F(UIViewConstraintTest, VisualFormatsBetweenViews) {
    auto a = ui::make(), b = ui::make();
    super->addSubview(a);
    super->addSubview(b);
    auto cs = ui::LayoutConstraint::constraintsWithVisualFormat("H:|-8-[a(==40@750)]-[b(>=m)]|", {{"m", 20}},
                                                                {{"a", a}, {"b", b}});
    // For each view the size constraint comes before the one that places it, and the closing bar
    // adds the last: two for a, two for b and one for the trailing edge.
    ASSERT_EQ(cs.size(), 5u);
    EXPECT_EQ(cs[0]->firstAttribute(), A::Width);
    EXPECT_EQ(cs[0]->priority(), 750);
    EXPECT_EQ(cs[1]->firstItem(), a);  // a.leading = super.leading + 8
    EXPECT_EQ(cs[1]->constant(), 8);
    EXPECT_EQ(cs[2]->relation(), ui::LayoutRelation::GreaterThanOrEqual);
    EXPECT_EQ(cs[3]->firstItem(), b);  // b.leading = a.trailing + 8 (standard)
    EXPECT_EQ(cs[3]->secondAttribute(), A::Trailing);
    EXPECT_EQ(cs[3]->constant(), 8);
    // No dash stands before the closing bar, so the gap is 0 and not the standard 8.
    EXPECT_EQ(cs[4]->firstItem(), super);
    EXPECT_EQ(cs[4]->constant(), 0);
    // A metric name that isn't supplied makes the whole result empty.
    EXPECT_TRUE(ui::LayoutConstraint::constraintsWithVisualFormat("[a(unknown)]", {}, {{"a", a}}).empty());
}

TEST_F(UIViewConstraintTest, SingleBarItemsGetTheMinusTenSpacer) {
    // Has to run before the setters below, since it is what makes them add the spacer.
    installNavigationItemMargin();
    ui::NavigationItem item;
    auto back = ui::BarButtonItem::withTitle("返回");
    item.setLeftBarButtonItem(back);
    ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
    EXPECT_EQ(item.leftBarButtonItems()[0]->systemItem(), ui::BarButtonItem::SystemItem::FixedSpace);
    EXPECT_EQ(item.leftBarButtonItems()[0]->width(), -10);
    EXPECT_EQ(item.leftBarButtonItems()[1], back);
    // Clearing the item still leaves the spacer, so the list has one entry and is not empty.
    item.setRightBarButtonItem(nullptr);
    ASSERT_EQ(item.rightBarButtonItems().size(), 1u);
    EXPECT_EQ(item.rightBarButtonItems()[0]->width(), -10);
    item.setRightBarButtonItems({back});  // the lists themselves are not affected
    EXPECT_EQ(item.rightBarButtonItems().size(), 1u);
}

}  // namespace

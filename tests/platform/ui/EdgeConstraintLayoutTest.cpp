// Layout passes turning edge and size constraints into frames; every other constraint stays data.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using A = ui::LayoutAttribute;
using R = ui::LayoutRelation;

namespace {

class EdgeConstraintLayoutTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        fresh();
    }
    // A new container filling the window, holding a view placed by constraints only.
    void fresh() {
        if (container) container->removeFromSuperview();
        container = ui::make(ui::Rect{0, 0, 320, 568});
        window->addSubview(container);
        view = ui::make(ui::Rect{30, 40, 100, 50});
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(view);
    }
    // An edge relation in the order the application's setters make it: the view first for leading
    // and top, the container first for trailing and bottom.
    void edge(A attribute, double constant) {
        bool viewFirst = attribute == A::Leading || attribute == A::Left || attribute == A::Top;
        container->addConstraint(ui::LayoutConstraint::constraintWithItem(
            viewFirst ? view : container, attribute, R::Equal, viewFirst ? container : view, attribute, 1, constant));
    }
    void size(A attribute, double constant) {
        view->addConstraint(
            ui::LayoutConstraint::constraintWithItem(view, attribute, R::Equal, nullptr, A::NotAnAttribute, 1, constant));
    }
    ui::Rect laidOut() {
        window->layoutIfNeeded();
        return view->frame();
    }

    std::shared_ptr<ui::View> container, view;
};

struct Fix {
    double leading = NAN, trailing = NAN, top = NAN, bottom = NAN, width = NAN, height = NAN;
    ui::Rect frame;
};

TEST_F(EdgeConstraintLayoutTest, EdgesAndSizesFixEachAxis) {
    const Fix cases[] = {
        {0, 0, NAN, 0, NAN, 15, {0, 553, 320, 15}},               // a strip along the bottom
        {10, 20, 5, 7, NAN, NAN, {10, 5, 290, 556}},              // four edges
        {NAN, 12, 64, NAN, 41, 45, {267, 64, 41, 45}},            // trailing with a width
        {8, NAN, NAN, NAN, NAN, NAN, {8, 40, 100, 50}},           // one edge moves, the size stays
        {NAN, NAN, NAN, NAN, 60, NAN, {50, 40, 60, 50}},          // a size alone keeps the centre
        {-284, 36, 284, 284, NAN, NAN, {-284, 284, 568, 0}},      // negative constants; no negative size
    };
    for (const auto& c : cases) {
        fresh();
        if (!std::isnan(c.leading)) edge(A::Leading, c.leading);
        if (!std::isnan(c.trailing)) edge(A::Trailing, c.trailing);
        if (!std::isnan(c.top)) edge(A::Top, c.top);
        if (!std::isnan(c.bottom)) edge(A::Bottom, c.bottom);
        if (!std::isnan(c.width)) size(A::Width, c.width);
        if (!std::isnan(c.height)) size(A::Height, c.height);
        EXPECT_EQ(laidOut(), c.frame) << c.frame.x() << "," << c.frame.y();
    }
}

TEST_F(EdgeConstraintLayoutTest, ARotatedViewKeepsItsTurnAndIsPlacedByItsCentre) {
    view->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    edge(A::Leading, -284);
    edge(A::Trailing, 320 - 284);
    edge(A::Bottom, 284);
    size(A::Height, 15);
    window->layoutIfNeeded();
    EXPECT_EQ(view->bounds().size, (ui::Size{568, 15}));
    EXPECT_DOUBLE_EQ(view->center().x, 0);
    EXPECT_DOUBLE_EQ(view->center().y, 284 - 7.5);
    ui::Rect shown = view->frame();
    EXPECT_NEAR(shown.width(), 15, 1e-9);
    EXPECT_NEAR(shown.height(), 568, 1e-9);
}

TEST_F(EdgeConstraintLayoutTest, ChangingAConstraintPlacesTheViewAgainInTheNextPass) {
    edge(A::Trailing, 0);
    edge(A::Top, 0);
    size(A::Width, 100);
    EXPECT_EQ(laidOut(), (ui::Rect{220, 0, 100, 50}));
    // The width is replaced on the view itself: the container's next pass moves the view.
    view->removeConstraint(view->constraints().front().get());
    size(A::Width, 159);
    EXPECT_EQ(laidOut(), (ui::Rect{161, 0, 159, 50}));
    // The container's size changes: the edges follow.
    container->setFrame({0, 0, 568, 320});
    EXPECT_EQ(laidOut(), (ui::Rect{409, 0, 159, 50}));
}

TEST_F(EdgeConstraintLayoutTest, OtherConstraintsAndAutoresizingViewsStayAsTheyAre) {
    auto sibling = ui::make(ui::Rect{0, 0, 10, 10});
    container->addSubview(sibling);
    container->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::CenterX, R::Equal, container, A::CenterX, 1, 0));
    container->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Top, R::GreaterThanOrEqual, container, A::Top, 1, 9));
    container->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Leading, R::Equal, container, A::Leading, 2, 9));
    container->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Leading, R::Equal, sibling, A::Trailing, 1, 9));
    container->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Top, R::Equal, container, A::Bottom, 1, 9));
    view->addConstraint(ui::LayoutConstraint::constraintWithItem(view, A::Width, R::LessThanOrEqual, nullptr, A::NotAnAttribute, 1, 9));
    EXPECT_EQ(laidOut(), (ui::Rect{30, 40, 100, 50}));
    EXPECT_EQ(container->constraints().size(), 5u);

    // A view that translates its autoresizing mask keeps its frame whatever its constraints say.
    view->setTranslatesAutoresizingMaskIntoConstraints(true);
    edge(A::Leading, 3);
    size(A::Height, 15);
    EXPECT_EQ(laidOut(), (ui::Rect{30, 40, 100, 50}));
}

}  // namespace

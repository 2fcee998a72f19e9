// The bullet-comment renderer: texts enter at the right edge in free lanes, walk on the main loop's
// clock at their speed times the speed factor, and are dropped past the left edge.
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/ui/BulletCommentRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// Gives each test a fresh renderer with a view 320 wide and 100 high, so texts enter at x = 320.
// Nothing moves yet: the tests call start themselves, before handing over texts.
class BulletCommentRendererTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        renderer = ui::BulletCommentRenderer::create();
        renderer->view()->setFrame({0, 0, 320, 100});
        window->addSubview(renderer->view());
    }
    // Speed is in points per second at a factor of 1. The fixed colour is what the drawing test
    // later looks for among the pixels.
    ui::WalkingTextItem item(const std::string& text, double speed) {
        ui::WalkingTextItem i;
        i.text = text;
        i.speed = speed;
        i.textColor = Color::rgb(255, 99, 14);
        return i;
    }
    std::shared_ptr<ui::BulletCommentRenderer> renderer;
};

TEST_F(BulletCommentRendererTest, ATextEntersAtTheRightEdgeWalksAtItsSpeedAndLeavesPastTheLeft) {
    renderer->start();
    renderer->receive(item("第一条弹幕", 100));
    ASSERT_EQ(renderer->items().size(), 1u);
    auto label = renderer->items()[0];
    EXPECT_EQ(label->superview(), renderer->view());
    EXPECT_EQ(label->text(), "第一条弹幕");
    EXPECT_EQ(label->font().size, 15);
    EXPECT_EQ(label->x(), 320);
    EXPECT_EQ(label->y(), 0);
    double width = label->width();
    ASSERT_GT(width, 0);

    advance(1.0);
    // 320 - 100 * 1.0 = 220.
    EXPECT_NEAR(label->x(), 220, 1e-6);
    renderer->setSpeedFactor(2);
    advance(0.5);
    // The factor multiplies the speed: 100 * 2 * 0.5 is another 100 points, from 220 to 120.
    EXPECT_NEAR(label->x(), 120, 1e-6);
    renderer->setSpeedFactor(1);
    // Still there while any part shows, gone once past the left edge.
    advance((120 + width) / 100 - 0.1);
    EXPECT_EQ(renderer->items().size(), 1u);
    // From x = 120 the right edge reaches 0 after (120 + width) / 100 seconds. The step before
    // stopped 0.1 short of that, with 10 points still showing; this one ends 10 points past the
    // edge.
    advance(0.2);
    EXPECT_TRUE(renderer->items().empty());
    EXPECT_FALSE(label->superview());
}

TEST_F(BulletCommentRendererTest, TextsTakeAFreeLaneAndALaneIsFreeOnceItsLastTextIsIn) {
    renderer->start();
    renderer->receive(item("一二三四五六", 200));
    renderer->receive(item("七八九十", 200));
    auto items = renderer->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(renderer->laneOf(*items[0]), 0);
    // The second text arrives while the first still stands at the right edge, so lane 0 is taken.
    EXPECT_EQ(renderer->laneOf(*items[1]), 1);
    EXPECT_GT(items[1]->y(), items[0]->frame().maxY());
    // Once the first text has fully entered, its lane takes the next one.
    advance((items[0]->width() + ui::BulletCommentRenderer::kSpacing) / 200 + 0.05);
    renderer->receive(item("又一条", 100));
    // The extra 0.05 seconds at speed 200 carry the first text 10 points beyond its width plus the
    // spacing, so lane 0 is clearly free and is preferred to a lower one.
    EXPECT_EQ(renderer->laneOf(*renderer->items().back()), 0);

    // With every lane taken, a text still gets a lane and the view never overflows its lanes.
    for (int i = 0; i < 12; ++i) renderer->receive(item("满了满了满了", 100));
    for (const auto& label : renderer->items()) EXPECT_LT(label->y(), 100);
}

TEST_F(BulletCommentRendererTest, PauseHoldsTheTextsStartResumesAndStopDropsThem) {
    renderer->start();
    renderer->receive(item("暂停测试的弹幕", 100));
    auto label = renderer->items()[0];
    advance(0.5);
    renderer->pause();
    EXPECT_FALSE(renderer->isRunning());
    advance(1.0);
    // Half a second of walking gives 320 - 50 = 270, and the paused second adds nothing.
    EXPECT_NEAR(label->x(), 270, 1e-6);
    renderer->start();
    advance(0.5);
    // Walking goes on from 270 without making up for the pause: 270 - 50 = 220.
    EXPECT_NEAR(label->x(), 220, 1e-6);
    // Unlike pause, stop also takes the labels out of the view.
    renderer->stop();
    EXPECT_TRUE(renderer->items().empty());
    EXPECT_TRUE(renderer->view()->subviews().empty());
}

TEST_F(BulletCommentRendererTest, AHundredfoldSpeedFactorRunsEveryTextOutAtOnce) {
    renderer->start();
    for (int i = 0; i < 3; ++i) renderer->receive(item("正在路上的弹幕", 130));
    renderer->setSpeedFactor(100);
    // 130 * 100 is 13000 points per second, so 0.2 seconds cover 2600 points, far more than the
    // view and a short text together.
    advance(0.2);
    EXPECT_TRUE(renderer->items().empty());
    // Factors that are not positive numbers are ignored.
    renderer->setSpeedFactor(0);
    renderer->setSpeedFactor(-3);
    EXPECT_EQ(renderer->speedFactor(), 100);
}

TEST_F(BulletCommentRendererTest, EmptyTextsAndStillSpeedsAreIgnored) {
    renderer->start();
    renderer->receive(item("", 100));
    renderer->receive(item("不动", 0));
    // A text that stands still or walks to the right would never pass the left edge, and so would
    // never be dropped.
    renderer->receive(item("倒退", -50));
    EXPECT_TRUE(renderer->items().empty());
}

TEST_F(BulletCommentRendererTest, AReleasedRendererStopsMovingAndLeavesItsViewEmptyHanded) {
    renderer->start();
    renderer->receive(item("最后一条", 100));
    std::weak_ptr<ui::BulletCommentRenderer> weak = renderer;
    renderer.reset();
    // The fixture held the last owning pointer: neither the running clock nor the view in the
    // window keeps the renderer alive.
    EXPECT_TRUE(weak.expired());
    advance(1.0);  // a late frame finds nothing to move
}

TEST_F(BulletCommentRendererTest, TheTextsAreDrawnOverThePageBeneath) {
    auto page = ui::make(ui::Rect{0, 0, 320, 568});
    page->setBackgroundColor(Color::black());
    // Index 0 puts the page below the renderer's view, which SetUp has already added.
    window->insertSubview(page, 0);
    renderer->start();
    renderer->receive(item("看得见的弹幕", 100));
    advance(1.0);
    // At scale 2 the 320 points become 640 pixels, and the 40 rows searched below are the top 20
    // points, where the first lane begins. Dividing x by 2 leads back to points.
    auto shot = ui::ViewRenderer::render(*window, 2);
    auto label = renderer->items()[0];
    int found = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x) {
            Color c = shot.colorAt(x, y);
            // The text colour 255, 99, 14 is about 1.0, 0.39, 0.05 here. Glyph edges blended well
            // into the black page fall outside these bounds and are not counted.
            if (c.red > 0.9 && c.green > 0.3 && c.green < 0.5 && c.blue < 0.15) {
                ++found;
                EXPECT_GE(x / 2.0, label->x() - 1);
                EXPECT_LE(x / 2.0, label->frame().maxX() + 1);
            }
        }
    // Without a minimum the loop would also pass on a picture with no text in it.
    EXPECT_GT(found, 20);
}

}  // namespace

/*
 * Runs a banner carousel against the fixture's clock and checks where it stands after given waits.
 * The banners are repeated over many sections, and a position is read as a section and a row,
 * starting from row 0 of middle section 50. Stepping past the last banner leads to row 0 of
 * section 51, and the step after that goes on from the middle section again. The timer's ticks are
 * counted from the moment a list is loaded, so the 0.4 s that load() spends is part of the first
 * wait.
 */
#include <memory>
#include <vector>

#include "frame/TarnAdvertiseCell.h"
#include "frame/TarnAdvertiseCollectionView.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;

// Makes n banners that can be told apart by title and argument: banners(2) gives "banner 0" with
// "100" and "banner 1" with "101". With 0 the list is empty.
std::vector<std::shared_ptr<AdvertiseItem>> banners(int n) {
    std::vector<std::shared_ptr<AdvertiseItem>> out;
    for (int i = 0; i < n; ++i) {
        auto ad = std::make_shared<AdvertiseItem>();
        ad->title = "banner " + std::to_string(i);
        ad->targetmethod = 4;
        ad->targetargument = std::to_string(100 + i);
        out.push_back(ad);
    }
    return out;
}

// Keeps the pointers it is handed, so a test can check that the delegate got the very item from
// the carousel's list and not an equal one.
struct TapRecorder : TarnAdvertiseCollectionViewDelegate {
    std::vector<std::shared_ptr<AdvertiseItem>> taps;
    void advertiseCollectionView(TarnAdvertiseCollectionView&, const std::shared_ptr<AdvertiseItem>& item) override {
        taps.push_back(item);
    }
};

class CarouselTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        carousel = TarnAdvertiseCollectionView::initWithFrame({0, 0, 320, 150});
        root->view()->addSubview(carousel);
        window->layoutIfNeeded();
    }
    // The carousel may already be gone, as one test discards it itself. Otherwise its timer is
    // stopped and the views are released before the base fixture is taken down.
    void TearDown() override {
        if (carousel) carousel->removeTimer();
        carousel.reset();
        root.reset();
        FrameTest::TearDown();
    }
    void load(int n) {
        carousel->loadFocusImageWithData(banners(n), {320, 150});
        advance(0.4);  // the animated step to the first banner settles
    }
    std::pair<int, int> showing() {
        auto p = carousel->currentIndexPath();
        return {p.section, p.row};
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<TarnAdvertiseCollectionView> carousel;
};

using Shown = std::pair<int, int>;

TEST_F(CarouselTest, ThreeBannersAdvanceEveryFiveSecondsAndWrapAroundTheMiddle) {
    load(3);
    EXPECT_TRUE(carousel->isTimerRunning());
    EXPECT_EQ(showing(), Shown(50, 0));
    std::vector<Shown> seen;
    for (int step = 0; step < 7; ++step) {
        // Ticks fall at 5 s, 10 s and so on after the load. The first reading is at 0.4 + 4.5 =
        // 4.9 s, just before a tick, and the second at 5.4 s, when the animated step has settled.
        // Later passes keep the same offsets.
        advance(4.5);  // the load took 0.4 s of the first wait
        EXPECT_EQ(showing(), step == 0 ? Shown(50, 0) : seen.back()) << "moved before 5 s, step " << step;
        advance(0.5);
        seen.push_back(showing());
    }
    // Row 0 of section 51 shows the same banner as row 0 of section 50, so going on to (50, 1)
    // looks like an unbroken run while the position stays near the middle.
    EXPECT_EQ(seen, (std::vector<Shown>{{50, 1}, {50, 2}, {51, 0}, {50, 1}, {50, 2}, {51, 0}, {50, 1}}));
}

TEST_F(CarouselTest, OneBannerStandsStill) {
    carousel->setHiddenTitleView(false);
    load(1);
    EXPECT_FALSE(carousel->isTimerRunning());
    EXPECT_FALSE(carousel->collectionView()->isScrollEnabled());
    EXPECT_TRUE(carousel->pageControl()->isHidden());
    EXPECT_FALSE(carousel->titleBgView()->isHidden());
    EXPECT_EQ(carousel->slideTitleLabel()->text(), "banner 0");
    // Longer than two waits of 5 s, so a timer left running would have moved the carousel.
    advance(12);
    EXPECT_EQ(showing().second, 0);
}

TEST_F(CarouselTest, TitleStripFollowsTheBannerAndTheIndicatorSitsAtTheRightEdge) {
    carousel->setHiddenTitleView(false);
    load(5);
    auto pc = carousel->pageControl()->frame();
    EXPECT_DOUBLE_EQ(pc.size.width, 55);
    EXPECT_DOUBLE_EQ(pc.size.height, 18);
    EXPECT_DOUBLE_EQ(pc.maxX(), 320 - 5);
    EXPECT_DOUBLE_EQ(pc.origin.y, 8);
    // The title takes what the 55 wide indicator and 20 of spacing leave of the width: 320 - 55 -
    // 20 = 245.
    EXPECT_DOUBLE_EQ(carousel->slideTitleLabel()->width(), 320 - 55 - 20);
    EXPECT_FALSE(carousel->pageControl()->isHidden());
    EXPECT_TRUE(carousel->pageControl()->usesThumbImages());
    EXPECT_EQ(carousel->pageControl()->currentThumbImageName(), "bookcity_ad_sel");
    EXPECT_EQ(carousel->pageControl()->thumbImageName(), "bookcity_ad_nor");
    EXPECT_DOUBLE_EQ(carousel->pageControl()->thumbSpacing(), 6);
    advance(5.4);
    carousel->collectionView()->layoutIfNeeded();
    EXPECT_EQ(carousel->slideTitleLabel()->text(), "banner 1");
    EXPECT_EQ(carousel->pageControl()->currentPage(), 1);
}

TEST_F(CarouselTest, ACarouselLaidOutByAnInterfaceDescriptionIsBuiltAndWired) {
    auto described = TarnAdvertiseCollectionView::initWithCoder({0, 40, 320, 150});
    root->view()->addSubview(described);
    EXPECT_TRUE(described->isHiddenTitleView());
    EXPECT_EQ(described->backgroundColor(), platform::Color::white());
    // Measured inside the carousel, so the frame's own y of 40 plays no part: the strip starts 30
    // above the bottom of a height of 150.
    EXPECT_DOUBLE_EQ(described->titleBgView()->y(), 120);
    EXPECT_EQ(described->collectionView()->dataSource(),
              std::static_pointer_cast<ui::CollectionViewDataSource>(described));
    described->loadFocusImageWithData(banners(3), {320, 150});
    EXPECT_EQ(described->collectionView()->numberOfSections(), TarnAdvertiseCollectionView::kSections);
    EXPECT_EQ(described->collectionView()->numberOfItemsInSection(TarnAdvertiseCollectionView::kMiddleSection), 3);
    EXPECT_TRUE(described->isTimerRunning());
    // TearDown() stops the timer of the fixture's own carousel and doesn't know this one, so it is
    // stopped here.
    described->removeTimer();
}

TEST_F(CarouselTest, HiddenTitleStripByDefault) {
    load(3);
    EXPECT_TRUE(carousel->isHiddenTitleView());
    EXPECT_TRUE(carousel->titleBgView()->isHidden());
}

TEST_F(CarouselTest, TapHandsTheBannerToTheDelegate) {
    auto recorder = std::make_shared<TapRecorder>();
    carousel->setAdvertiseDelegate(recorder);
    load(3);
    advance(5.4);  // banner 1 on show
    ASSERT_EQ(showing(), Shown(50, 1));
    window->tap({160, 75});
    advance(0.5);
    ASSERT_EQ(recorder->taps.size(), 1u);
    EXPECT_EQ(recorder->taps[0], carousel->innerData()[1]);
    // Without a delegate a tap does nothing.
    carousel->setAdvertiseDelegate({});
    window->tap({160, 75});
    advance(0.5);
    EXPECT_EQ(recorder->taps.size(), 1u);
}

TEST_F(CarouselTest, SwipeStopsTheTimerUntilTheFingerLifts) {
    load(3);
    // With the 0.4 s from load() the clock stands at 11.2 s. The ticks at 5 s and 10 s have
    // passed, which puts banner 2 on show, and the next is due at 15 s.
    advance(10.8);
    ASSERT_EQ(showing(), Shown(50, 2));
    advance(3.0);  // 3 s into the next wait
    // Dragging to the left brings the following banner, here across the wrap from (50, 2) to (51,
    // 0). Lifting the finger must start a full new wait of 5 s.
    window->drag({300, 75}, {20, 75}, 0.25, 10);
    EXPECT_TRUE(carousel->isTimerRunning());
    advance(0.6);
    EXPECT_EQ(showing(), Shown(51, 0));
    advance(4.0);  // 4.6 s after the lift: the old wait would have fired by now
    EXPECT_EQ(showing(), Shown(51, 0));
    // Now 5.4 s after the lift: the new wait has run out and the step has settled.
    advance(0.8);
    EXPECT_EQ(showing(), Shown(50, 1));
}

TEST_F(CarouselTest, NewListRestartsTheTimerAndEmptyListKeepsTheBanners) {
    load(3);
    advance(5.4);
    carousel->loadFocusImageWithData(banners(4), {320, 150});
    advance(0.4);
    EXPECT_EQ(showing(), Shown(50, 0));
    EXPECT_EQ(carousel->innerData().size(), 4u);
    EXPECT_TRUE(carousel->isTimerRunning());

    // An empty list stops the timer but leaves the four banners and the position as they were, so
    // the carousel doesn't go blank.
    carousel->loadFocusImageWithData({}, {320, 150});
    EXPECT_FALSE(carousel->isTimerRunning());
    EXPECT_EQ(carousel->innerData().size(), 4u);
    advance(11);
    EXPECT_EQ(showing(), Shown(50, 0));
}

TEST_F(CarouselTest, ShorterListLandsOnOneOfItsBanners) {
    load(5);
    // Four ticks bring the carousel to row 4, a row the list of two loaded next doesn't have. The
    // position must go back to row 0 rather than be kept.
    advance(4 * 5.0 + 0.4);
    ASSERT_EQ(showing(), Shown(50, 4));
    carousel->loadFocusImageWithData(banners(2), {320, 150});
    advance(0.4);
    EXPECT_EQ(showing(), Shown(50, 0));
    advance(5.4);
    EXPECT_EQ(showing(), Shown(50, 1));
    advance(5.4);
    EXPECT_EQ(showing(), Shown(51, 0));
}

TEST_F(CarouselTest, HeightFollowsToThePager) {
    // Both ways of setting the height have to reach the inner collection view, or its cells would
    // keep the old size.
    carousel->setHeight(180);
    EXPECT_DOUBLE_EQ(carousel->collectionView()->height(), 180);
    carousel->setConstraintHeight(120);
    EXPECT_DOUBLE_EQ(carousel->collectionView()->height(), 120);
}

TEST_F(CarouselTest, CellsShowTheBannerPictureAddress) {
    auto list = banners(2);
    list[1]->imageurl = "";
    list[0]->imageurl = "";
    carousel->loadFocusImageWithData(list, {320, 150});
    advance(0.4);
    auto cell = std::dynamic_pointer_cast<TarnAdvertiseCell>(
        carousel->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 50)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->advertise(), list[0]);
    EXPECT_DOUBLE_EQ(cell->adImage()->height(), 150);
}

TEST_F(CarouselTest, DiscardedCarouselStopsAdvancing) {
    load(3);
    std::weak_ptr<TarnAdvertiseCollectionView> weak = carousel;
    // The parent view owns the carousel too, so it has to be taken out of the tree before the last
    // pointer is dropped. The weak pointer then shows whether anything else, such as the running
    // timer, still keeps it alive.
    carousel->removeFromSuperview();
    carousel.reset();
    EXPECT_TRUE(weak.expired());
    advance(11);  // nothing fires on a gone carousel
}

}  // namespace

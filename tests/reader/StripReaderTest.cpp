// The strip and landscape readers: ratio reports, count changes around the current page, offsets
// and pages, steps, fling refresh, jumps at zoom, double taps, the last page and the spring.
#include <cmath>

#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "tests/reader/ReaderLayoutSupport.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

// Checks the geometry of the two continuous readers on a fixed 320 by 568 screen. Pages are
// stacked below a tall empty stretch, the spring, and changes above the current page are paid for
// out of that stretch so the page does not jump. Each test opens a reader through the fixture,
// disturbs it with a count, an image size, a scroll or a zoom, and compares offsets, page tops and
// content height. Animated moves need the main loop's clock advanced before their result is read.
constexpr double W = 320, H = 568;

// The owner's answer to the zoom question.
class ZoomOwner : public platform::ui::ScrollViewDelegate {
public:
    // Held weakly, so the owner does not keep the reader's content view alive; once that view is
    // gone the zoom question is answered with null.
    std::weak_ptr<platform::ui::View> content;
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView&) override { return content.lock(); }
};

class StripReaderTest : public ReaderStateTest {
protected:
    // The bounds are set before any reader is opened, because the expected page heights and steps
    // are all worked out from W and H.
    void SetUp() override {
        ReaderStateTest::SetUp();
        platform::Screen::setBounds(W, H);
    }
    void TearDown() override {
        platform::Screen::reset();
        ReaderStateTest::TearDown();
    }
    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Fills the chapters before the reader is made, and hands over the zoom owner before the first
    // scroll. The owner member keeps only the latest reader's owner, so a second open in one test
    // replaces it. The scroll is not animated, so the reader stands on the start page at return
    // without advancing the clock.
    template <class Reader>
    std::shared_ptr<Reader> open(const std::vector<long long>& counts, IndexPath start) {
        fillChapters(counts, start.section);
        auto reader = Reader::initWithIndexPath(start);
        owner = std::make_shared<ZoomOwner>();
        owner->content = reader->contentView();
        reader->setDelegate(owner);
        reader->scrollToItemAtIndexPath(start, 0, false);
        return reader;
    }

    std::shared_ptr<ZoomOwner> owner;
};

// P is the content width and a page's height is its ratio times P. The strip has 568 / 320 × 320 =
// 568 and the landscape reader 1.0 × 568 = 568, so fresh pages are equally tall in both. A step is
// a screen less an overlap: 568 - 100 = 468 for the strip, 320 - 10 = 310 for landscape.
TEST_F(StripReaderTest, FreshPagesAndStepsFollowTheReadersShape) {
    struct Kind {
        const char* name;
        double P, initialRatio, step;
    };
    const std::vector<Kind> kinds = {{"strip", W, H / W, H - 100}, {"landscape", H, 1.0, W - 10}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::shared_ptr<StripReaderView> reader;
        if (std::string(kind.name) == "strip") reader = open<VelkBarTypeReader>({4, 4}, {1, 0});
        else reader = open<VelkLandscapeReader>({4, 4}, {1, 0});
        EXPECT_DOUBLE_EQ(reader->springHeight(), 3000 * H);
        EXPECT_DOUBLE_EQ(reader->imageRatioWithIndexPath({0, 0}), kind.initialRatio);
        EXPECT_DOUBLE_EQ(reader->itemYWithIndexPath({1, 0}) - reader->itemYWithIndexPath({0, 3}), H);  // a page is H tall
        // The spring counts as content: 3000 screens plus the 8 pages of both chapters.
        EXPECT_DOUBLE_EQ(reader->contentSize().height, 3000 * H + 8 * H);
        EXPECT_DOUBLE_EQ(reader->contentSize().width, kind.P);
        // Offset 0 lies inside the spring, above every page, and still resolves to the first page.
        EXPECT_EQ(reader->indexPathWithOffsetY(0), (IndexPath{0, 0}));
        for (const auto& cell : reader->visibleCells()) {
            EXPECT_DOUBLE_EQ(cell->y(), reader->itemYWithIndexPath(cell->indexPath));
            EXPECT_DOUBLE_EQ(cell->height(), H);
        }
        // Starting at the second chapter's first page leaves room both ways, so neither step is
        // cut short by an end of the content.
        const double y = reader->contentOffset().y;
        reader->scrollLandscapeReaderToDownPage();
        advance(1.0);
        EXPECT_DOUBLE_EQ(reader->contentOffset().y - y, kind.step);
        reader->scrollLandscapeReaderToUpPage();
        advance(1.0);
        EXPECT_DOUBLE_EQ(reader->contentOffset().y, y);
        reader->scrollLandscapeReaderToTop();
        advance(1.0);
        EXPECT_EQ(reader->visibleIndexPath(), (IndexPath{0, 0}));
        reader->scrollLandscapeReaderToBottom();
        advance(1.0);
        EXPECT_EQ(reader->visibleIndexPath(), (IndexPath{1, 3}));
    }
}

TEST_F(StripReaderTest, RatioReportsMoveOnlyWhatLiesBelowTheCurrentPage) {
    // The strip reader on 320 × 568: 800 × 1200 reports 1.5 against 1.78, then 1.55 changes nothing.
    auto strip = open<VelkBarTypeReader>({3, 3}, {1, 1});
    // The page below the current one shrinks from 1.775 × 320 = 568 to 1.5 × 320 = 480. The
    // content loses those 88 points at its end, and the current page's top stays put.
    auto below = strip->cellForItemAtIndexPath({1, 2});
    ASSERT_TRUE(below);
    const double currentTop = strip->itemYWithIndexPath({1, 1});
    const double height = strip->contentSize().height;
    below->refreshImageSizeWithImageSize({800, 1200});
    EXPECT_DOUBLE_EQ(strip->imageRatioWithIndexPath({1, 2}), 1.5);
    EXPECT_DOUBLE_EQ(below->height(), 1.5 * W);
    EXPECT_DOUBLE_EQ(strip->itemYWithIndexPath({1, 1}), currentTop);
    EXPECT_DOUBLE_EQ(strip->contentSize().height - height, (1.5 - H / W) * W);
    // 1240 / 800 is only 0.05 away from the stored 1.5, too little for the reader to take it over.
    below->refreshImageSizeWithImageSize({800, 1240});
    EXPECT_DOUBLE_EQ(strip->imageRatioWithIndexPath({1, 2}), 1.5);

    // The landscape reader: a page above the current one grows 1.0 → 1.5.
    auto landscape = open<VelkLandscapeReader>({3, 3}, {1, 1});
    auto above = landscape->cellForItemAtIndexPath({1, 0});
    ASSERT_TRUE(above);
    const double spring = landscape->springHeight();
    const double top = landscape->itemYWithIndexPath({1, 1});
    const double total = landscape->contentSize().height;
    above->refreshImageSizeWithImageSize({600, 900});
    // The page above grows by 0.5 × 568 = 284 points, and the spring gives up the same amount.
    // That is why the current page's top and the total height both stay as they were.
    EXPECT_DOUBLE_EQ(landscape->springHeight(), spring - 0.5 * H);
    EXPECT_DOUBLE_EQ(landscape->itemYWithIndexPath({1, 1}), top);
    EXPECT_DOUBLE_EQ(landscape->contentSize().height, total);
    EXPECT_DOUBLE_EQ(above->y(), landscape->itemYWithIndexPath({1, 0}));
    EXPECT_DOUBLE_EQ(above->height(), 1.5 * H);
    EXPECT_EQ(landscape->indexPathWithOffsetY(landscape->contentOffset().y), (IndexPath{1, 1}));
}

TEST_F(StripReaderTest, CountChangesBeforeTheCurrentSectionLowerTheSpring) {
    struct Case {
        long long section;  // 1 → 40 pages; the current page is (2, 0)
        double springChange, heightChange;
    };
    // Growing from 1 to 40 pages adds 39 × 568 = 22152 points. In section 1, before the current
    // page, the spring shrinks by that much and the content height is unchanged. In section 2 the
    // new pages follow row 0, so like those of section 3 they lengthen the content instead.
    const std::vector<Case> cases = {{1, -39 * H, 0}, {2, 0, 39 * H}, {3, 0, 39 * H}};
    for (const auto& c : cases) {
        auto reader = open<VelkBarTypeReader>({1, 1, 1, 1}, {2, 0});
        const double spring = reader->springHeight(), height = reader->contentSize().height;
        const double top = reader->itemYWithIndexPath({2, 0});
        reader->changeItemCountInfoWithSection(c.section, 40);
        EXPECT_DOUBLE_EQ(reader->springHeight() - spring, c.springChange) << c.section;
        EXPECT_DOUBLE_EQ(reader->contentSize().height - height, c.heightChange) << c.section;
        EXPECT_DOUBLE_EQ(reader->itemYWithIndexPath({2, 0}), top);
        EXPECT_EQ(reader->numberOfItemsInSection(c.section), 40);
        // Cells already laid out must agree with the new page tops, or they would be drawn away
        // from their pages.
        for (const auto& cell : reader->visibleCells())
            EXPECT_DOUBLE_EQ(cell->y(), reader->itemYWithIndexPath(cell->indexPath));
    }
}

TEST_F(StripReaderTest, FlingsRefreshWhenTheRestIsNearlyWholeScreens) {
    struct Case {
        double screens;
        bool strip, landscape;  // whether each refreshes
    };
    // Distances are in screens from the current offset to where the fling will rest. A rest 0.03
    // past whole screens refreshes both readers, 0.08 past only the strip, and 0.9 neither. The
    // negative case shows that upward flings count too.
    const std::vector<Case> cases = {{3.03, true, true}, {3.08, true, false}, {0.9, false, false}, {-2.02, true, true}};
    for (const auto& c : cases) {
        for (bool isStrip : {true, false}) {
            std::shared_ptr<StripReaderView> reader;
            if (isStrip) reader = open<VelkBarTypeReader>({10, 10}, {1, 0});
            else reader = open<VelkLandscapeReader>({10, 10}, {1, 0});
            // A screen is measured along the scroll: 568 for the strip, 320 for the landscape
            // reader.
            const double V = isStrip ? H : W;
            // The finger let go half-way down page (1, 4).
            const double y = reader->itemYWithIndexPath({1, 4}) + 10;
            reader->setContentOffset({0, y}, false);
            // The target has to be in place before the scroll callback, since the outcome depends
            // on how far away it is.
            reader->setTargetContentOffset({0, y + c.screens * V});
            reader->myScrollViewDidScroll();
            // The reader was opened at (1, 0), so a visible path of (1, 4) can only come from the
            // refresh; without one the old path remains.
            const bool refreshed = reader->visibleIndexPath() == IndexPath{1, 4};
            EXPECT_EQ(refreshed, isStrip ? c.strip : c.landscape) << c.screens << (isStrip ? " strip" : " landscape");
            if (refreshed) {
                // A refresh lays out cells at least three pages ahead, also for the upward fling.
                EXPECT_TRUE(reader->cellForItemAtIndexPath({1, 7}));
            }
        }
    }
}

TEST_F(StripReaderTest, JumpsAndDoubleTapsAtZoom) {
    auto reader = open<VelkBarTypeReader>({10, 10}, {1, 2});
    reader->setZoomScale(2.0, false);
    // Page numbers count from 1, so 5 selects row 4.
    reader->changeToPageNum(5);
    advance(1.0);
    EXPECT_EQ(reader->visibleIndexPath(), (IndexPath{1, 4}));
    // Offsets are in zoomed points while page tops are unzoomed, hence the factor 2. The lookup by
    // offset takes the zoomed value and divides the zoom out itself.
    EXPECT_DOUBLE_EQ(reader->contentOffset().y, 2.0 * reader->itemYWithIndexPath({1, 4}));
    EXPECT_EQ(reader->indexPathWithOffsetY(reader->contentOffset().y), (IndexPath{1, 4}));

    struct Case {
        double zoom;
        double after;
    };
    // Above 1.0 a double tap goes back to 1.0; at 1.0 or below it goes to 2.0.
    const std::vector<Case> cases = {{1.5, 1.0}, {1.0, 2.0}, {0.8, 2.0}};
    for (const auto& c : cases) {
        reader->setZoomScale(c.zoom, false);
        // Each round returns to the same page, as the previous double tap left both zoom and
        // offset changed.
        reader->scrollToItemAtIndexPath({1, 2}, 0, false);
        const double o = reader->contentOffset().y;
        // The tap includes the scroll offset, so it lies 200 points below the top edge of the
        // view.
        const platform::Point tap{100, o + 200};  // in the reader's own coordinates
        reader->doubleTapReader(tap);
        advance(1.0);
        EXPECT_DOUBLE_EQ(reader->zoomScale(), c.after) << c.zoom;
        if (c.zoom <= 1.0) {
            // The rectangle (x/2, y/2 + o/2, W/2, H/2) fills the view.
            const platform::Rect rect{tap.x / 2, tap.y / 2 + o / 2, W / 2, H / 2};
            // With the tap at o + 200, the rectangle starts at (o + 200) / 2 + o / 2 = o + 100,
            // which at zoom 2 is an offset of 2o + 200. Across, 100 / 2 = 50 becomes 100.
            EXPECT_DOUBLE_EQ(reader->contentOffset().y, rect.origin.y * 2) << c.zoom;
            EXPECT_DOUBLE_EQ(reader->contentOffset().x, rect.origin.x * 2) << c.zoom;
        }
        // Checked at 1.0 only: the content point o + 200 lands at 2o + 400, which is 200 below the
        // new offset. From 0.8 the same tap names a different content point, (o + 200) / 0.8, so
        // the equality does not hold there.
        if (c.zoom == 1.0) {
            // The tapped content point is still under the finger.
            const double contentY = (o + 200) / 1.0;
            EXPECT_DOUBLE_EQ(contentY * 2 - reader->contentOffset().y, 200);
        }
    }
}

TEST_F(StripReaderTest, ADecelerationPastTheEndSelectsTheLastPage) {
    auto reader = open<VelkBarTypeReader>({3, 4}, {0, 1});
    // With the flag set, the end of the deceleration selects the last page of the last section,
    // although the offset still stands at (0, 1).
    reader->setLastPage(true);
    reader->myScrollViewDidEndDecelerating();
    EXPECT_EQ(reader->visibleIndexPath(), (IndexPath{1, 3}));
    EXPECT_TRUE(reader->cellForItemAtIndexPath({1, 3}));
    // With the flag cleared the offset decides again. The cell window follows it back: the last
    // page's cell is dropped and the neighbour above is laid out.
    reader->setLastPage(false);
    reader->setContentOffset({0, reader->itemYWithIndexPath({0, 2}) + 5}, false);
    reader->myScrollViewDidEndDraggingWithNoDecelerate();
    EXPECT_EQ(reader->visibleIndexPath(), (IndexPath{0, 2}));
    EXPECT_FALSE(reader->cellForItemAtIndexPath({1, 3}));
    EXPECT_TRUE(reader->cellForItemAtIndexPath({0, 1}));
}

TEST_F(StripReaderTest, ALowSpringIsRefilledWithoutMovingThePage) {
    auto reader = open<VelkLandscapeReader>({1, 1, 1}, {2, 0});
    const double onScreen = reader->contentOffset().y - reader->itemYWithIndexPath({2, 0});
    // 2950 new pages above the current one would take 2950 of the 3000 screens. The refill moves
    // the offset and the page tops together, so the page's distance from the view's top edge is
    // unchanged.
    reader->changeItemCountInfoWithSection(1, 2951);  // the spring would fall to 50 screens
    EXPECT_GE(reader->springHeight(), StripReaderView::kSpringLowScreens * H);
    EXPECT_DOUBLE_EQ(reader->contentOffset().y - reader->itemYWithIndexPath({2, 0}), onScreen);
    EXPECT_EQ(reader->indexPathWithOffsetY(reader->contentOffset().y), (IndexPath{2, 0}));
    // The pages now number 1 + 2951 + 1 = 2953, and a refill also shows in the content height.
    EXPECT_DOUBLE_EQ(reader->contentSize().height, reader->springHeight() + 2953 * H);
}

TEST_F(StripReaderTest, CellsThatLeaveTheWindowNoLongerReport) {
    auto reader = open<VelkBarTypeReader>({10}, {0, 0});
    auto cell = reader->cellForItemAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    // The test's own pointer keeps the cell alive after it leaves the window, so a late image size
    // can still be sent to it. With its delegate cleared, the ratio of 9 it would report never
    // reaches the table, which keeps the initial 568 / 320.
    reader->scrollToItemAtIndexPath({0, 8}, 0, false);
    EXPECT_FALSE(reader->cellForItemAtIndexPath({0, 3}));
    EXPECT_FALSE(cell->delegate.lock());
    cell->refreshImageSizeWithImageSize({100, 900});
    EXPECT_DOUBLE_EQ(reader->imageRatioWithIndexPath({0, 3}), H / W);
    reader->clearAllSubCells();
    EXPECT_TRUE(reader->visibleCells().empty());
}

TEST_F(StripReaderTest, RatioTablesGrowPastAThousandPagesAndFifteenHundredSections) {
    struct Case {
        std::vector<long long> counts;
        IndexPath start;
        long long growSection, growTo;  // a count change after the first page
        IndexPath far;                  // a page past the old table sizes; it reports 400 × 800
    };
    // The first case has 1600 sections and grows the last from 1 page to 3; the second grows one
    // section from 1200 pages to 1300. In both, the far page exists only after the growth.
    const std::vector<Case> cases = {
        {std::vector<long long>(1600, 1), {1550, 0}, 1599, 3, {1599, 2}},
        {{1, 1200, 1}, {1, 1100}, 1, 1300, {1, 1250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.section);
        auto reader = open<VelkBarTypeReader>(c.counts, c.start);
        reader->changeItemCountInfoWithSection(c.growSection, c.growTo);
        // Standing on the page just before the far one brings the far cell into the window. It
        // also keeps the report below the current page, so the content height must change and not
        // the page's top.
        const IndexPath above{c.far.section, c.far.row - 1};
        reader->scrollToItemAtIndexPath(above, 0, false);
        EXPECT_EQ(reader->indexPathWithOffsetY(reader->contentOffset().y), above);
        EXPECT_DOUBLE_EQ(reader->itemYWithIndexPath(c.far) - reader->itemYWithIndexPath(above), H);
        const double top = reader->itemYWithIndexPath(above);
        const double height = reader->contentSize().height;
        auto cell = reader->cellForItemAtIndexPath(c.far);
        ASSERT_TRUE(cell);
        cell->refreshImageSizeWithImageSize({400, 800});
        EXPECT_DOUBLE_EQ(reader->imageRatioWithIndexPath(c.far), 2.0);
        EXPECT_DOUBLE_EQ(reader->itemYWithIndexPath(above), top);
        // The far page goes from 568 to 2.0 × 320 = 640 points, a growth of 72.
        EXPECT_NEAR(reader->contentSize().height - height, 2.0 * W - H, 1e-6);  // sums near 10^6 points
        EXPECT_DOUBLE_EQ(cell->height(), 2.0 * W);
        // One point above the page's new bottom, 639 points down, must still belong to it;
        // measured with the old height of 568 this offset would lie past its end.
        EXPECT_EQ(reader->indexPathWithOffsetY(reader->itemYWithIndexPath(c.far) + 2.0 * W - 1), c.far);
    }
}

}  // namespace
}  // namespace readertest

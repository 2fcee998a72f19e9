// The portrait page reader: offsets and pages, count changes around the current chapter, the cell
// window, jumps, mirroring, far chapters and the spring.
#include <cmath>

#include "platform/device/Screen.h"
#include "platform/runtime/MainLoop.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/VelkProtraintReader.h"
#include "tests/reader/ReaderLayoutSupport.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

// Checks the portrait reader's arithmetic between pages, offsets and cells by driving a real
// reader and comparing its answers with hand-worked tables. Each test opens a reader over a list
// of chapter page counts, changes a count, jumps, turns or mirrors, and then reads back the page,
// offset, content width or cells. Pages lie side by side, one screen each, behind a stretch of
// blank width called the spring, so an expected x is the spring plus a number of screens. The
// counts pass from the fixture's chapters through this delegate into the reader. Animated moves
// need the main loop advanced before their final offset can be read.
class CountSource : public VelkPortraintReaderDelegate {
public:
    std::vector<long long> counts;
    long long numberOfSectionsInVelkProtraintReader(class VelkProtraintReader&) override {
        return static_cast<long long>(counts.size());
    }
    long long VelkProtraintReader(class VelkProtraintReader&, long long section) override {
        // The bounds-checked at() makes a section outside the table throw, so a bad index from the
        // reader fails the test instead of reading stray memory.
        return counts.at(static_cast<std::size_t>(section));
    }
};

class PortraitReaderTest : public ReaderStateTest {
protected:
    double W() const { return platform::Screen::bounds().width; }
    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // A reader over chapters of these counts, opened at `start` as the reading screen opens it.
    std::shared_ptr<VelkProtraintReader> open(const std::vector<long long>& counts, IndexPath start) {
        fillChapters(counts, start.section);
        auto reader = VelkProtraintReader::initWithIndexPath(start);
        source = std::make_shared<CountSource>();
        // Copied back from the fixture rather than from the argument, because filling the chapters
        // cuts those far from the start to one page. The reader must count the same pages as the
        // chapter list.
        source->counts = chapterCounts();
        reader->setPortraintDelegate(source);
        // The counts are loaded before the jump below, since the place of a page depends on the
        // counts of the sections before it.
        reader->reloadData();
        reader->scrollToItemAtIndexPath(start, 0, false);
        return reader;
    }

    static std::vector<IndexPath> cellPaths(const VelkProtraintReader& reader) {
        std::vector<IndexPath> paths;
        for (const auto& cell : reader.visibleCells()) paths.push_back(cell->indexPath);
        // Sorted so that comparisons depend on which pages have cells, not on the order the reader
        // keeps them in.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::shared_ptr<CountSource> source;
};

TEST_F(PortraitReaderTest, OffsetsAndPagesMapBothWays) {
    auto reader = open({2, 5}, {0, 0});
    const double spring = reader->springWidth();
    EXPECT_DOUBLE_EQ(spring, 1000 * W());
    struct Case {
        double x;
        IndexPath page;
    };
    // Offsets inside the spring fall to the first page. Past it, whole screens are counted off:
    // 2.5 screens is page index 2, and the two pages of section 0 leave item 0 of section 1. Six
    // screens leave item 4, the last page.
    const std::vector<Case> cases = {
        {0, {0, 0}},
        {spring - 1, {0, 0}},
        {spring, {0, 0}},
        {spring + 1.5 * W(), {0, 1}},
        {spring + 2 * W(), {1, 0}},
        {spring + 2.5 * W(), {1, 0}},
        {spring + 6 * W(), {1, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(reader->indexPathWithOffsetX(c.x), c.page) << c.x;
    for (long long s = 0; s < 2; ++s)
        for (long long i = 0; i < source->counts[s]; ++i) {
            const IndexPath page{int(s), int(i)};
            EXPECT_EQ(reader->indexPathWithOffsetX(reader->itemXWithIndexPath(page)), page);
        }
    EXPECT_DOUBLE_EQ(reader->itemXWithIndexPath({1, 0}), spring + 2 * W());
    EXPECT_DOUBLE_EQ(reader->contentSize().width, spring + 7 * W());
}

TEST_F(PortraitReaderTest, CountChangesKeepTheCurrentPageInPlace) {
    struct Case {
        long long section;  // changed from 1 to 30 pages; the current page is (2, 0)
        double springChange;
        double widthChange;
    };
    // Growth from 1 to 30 pages adds 29 screens. Before the current page the spring gives them up,
    // so (2, 0) goes from spring + 2 screens to (spring - 29) + 31, the same x, and the total
    // width stays. In the current section or after it, the content gets wider at its far end
    // instead.
    const std::vector<Case> cases = {{1, -29, 0}, {2, 0, 29}, {3, 0, 29}};
    for (const auto& c : cases) {
        auto reader = open({1, 1, 1, 1}, {2, 0});
        const double spring = reader->springWidth(), width = reader->contentSize().width;
        const double x = reader->itemXWithIndexPath({2, 0});
        reader->changeItemCountInfoWithSection(c.section, 30);
        EXPECT_DOUBLE_EQ(reader->springWidth() - spring, c.springChange * W()) << c.section;
        EXPECT_DOUBLE_EQ(reader->contentSize().width - width, c.widthChange * W()) << c.section;
        EXPECT_DOUBLE_EQ(reader->itemXWithIndexPath({2, 0}), x) << c.section;
        EXPECT_EQ(reader->numberOfItemsInSection(c.section), 30);
        EXPECT_EQ(reader->indexPathWithOffsetX(reader->contentOffset().x), (IndexPath{2, 0}));
    }
}

TEST_F(PortraitReaderTest, TheCellWindowHoldsOneBehindAndMaxBackNumAhead) {
    struct Case {
        long long maxBackNum;
        IndexPath current;
        std::vector<IndexPath> cells;
    };
    // Both sides of the window cross chapter borders and stop at the ends of the book. With 3
    // ahead, (0, 0) reaches into (1, 0). At (1, 4), the last page, only the one behind is added.
    const std::vector<Case> cases = {
        {3, {0, 0}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        {2, {0, 0}, {{0, 0}, {0, 1}, {0, 2}}},
        {3, {1, 0}, {{0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {2, {1, 0}, {{0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        {3, {1, 4}, {{1, 3}, {1, 4}}},
        {2, {1, 3}, {{1, 2}, {1, 3}, {1, 4}}},
    };
    for (const auto& c : cases) {
        auto reader = open({3, 5}, {0, 0});
        // Opening at (0, 0) already made cells under the default window. Clearing them leaves only
        // those that the new maxBackNum and the jump ask for.
        reader->clearAllSubCells();
        reader->maxBackNum = c.maxBackNum;
        reader->scrollToItemAtIndexPath(c.current, 0, false);
        EXPECT_EQ(cellPaths(*reader), c.cells) << c.maxBackNum << " " << c.current.section << "," << c.current.row;
    }
    // Moving on drops the cells that fall out of the window: 4 ahead or 2 behind.
    auto reader = open({3, 5}, {0, 2});
    EXPECT_EQ(cellPaths(*reader), (std::vector<IndexPath>{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    reader->scrollToItemAtIndexPath({1, 1}, 0, false);
    // Counted through the book, the jump goes from page index 2 to 4, so the window is 3 to 7. (0,
    // 1) and (0, 2) lie three and two behind and are dropped.
    EXPECT_EQ(cellPaths(*reader), (std::vector<IndexPath>{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    reader->scrollToItemAtIndexPath({0, 0}, 0, false);
    EXPECT_EQ(cellPaths(*reader), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
    ASSERT_TRUE(reader->cellForIndexPath({1, 0}));
    EXPECT_EQ(reader->cellForIndexPath({1, 0})->x(), reader->itemXWithIndexPath({1, 0}));
    EXPECT_FALSE(reader->cellForIndexPath({1, 1}));
    reader->clearAllSubCells();
    EXPECT_TRUE(reader->visibleCells().empty());
}

TEST_F(PortraitReaderTest, PageTurnsAndJumpsFollowTheHand) {
    auto reader = open({20, 20}, {1, 3});
    reader->scrollPortraintReaderToRightPage();
    // Checked before the clock moves: the current page changes as the turn starts, not when its
    // animation ends.
    EXPECT_EQ(reader->visibleCurrentIndexPath(), (IndexPath{1, 4}));
    advance(1.0);
    reader->scrollPortraintReaderToLeftPage();
    advance(1.0);
    EXPECT_EQ(reader->visibleCurrentIndexPath(), (IndexPath{1, 3}));
    struct Case {
        bool rightHand;
        long long pageNum;
        IndexPath target;
    };
    // Page numbers follow the reading direction while items run left to right. In a chapter of 20,
    // page n is item n - 1 for the right hand and item 20 - n for the left, so page 1 is item 0 or
    // item 19.
    const std::vector<Case> cases = {{true, 1, {1, 0}}, {true, 20, {1, 19}}, {false, 1, {1, 19}}, {false, 20, {1, 0}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(manager().readerSetup().setIsRightHand(c.rightHand));
        reader->scrollToItemAtIndexPath({1, 3}, 0, false);
        reader->changeToPageNum(c.pageNum);
        advance(1.0);
        EXPECT_EQ(reader->visibleCurrentIndexPath(), c.target) << c.rightHand << " " << c.pageNum;
        EXPECT_DOUBLE_EQ(reader->contentOffset().x, reader->itemXWithIndexPath(c.target));
        // The end of a scroll works out the page again; where the jump has already landed, it must
        // give the same one.
        reader->myScrollViewDidEndDecelerating();
        EXPECT_EQ(reader->visibleCurrentIndexPath(), c.target);
    }
}

TEST_F(PortraitReaderTest, MirroringTwiceRestoresPageAndTable) {
    // Five sections, the current page (2, 0) in a section of 8; far sections count 1.
    auto reader = open({4, 6, 8, 3, 9}, {2, 0});
    const std::vector<long long> before = {1, 6, 8, 3, 1};
    for (long long s = 0; s < 5; ++s) EXPECT_EQ(reader->numberOfItemsInSection(s), before[s]);
    reader->RightHandToLeftHand();
    // Sections and items are both reversed: section 2 of five maps to 4 - 2 = 2, and item 0 of
    // eight to 7 - 0 = 7.
    EXPECT_EQ(reader->visibleCurrentIndexPath(), (IndexPath{2, 7}));
    const std::vector<long long> mirrored = {1, 3, 8, 6, 1};
    for (long long s = 0; s < 5; ++s) EXPECT_EQ(reader->numberOfItemsInSection(s), mirrored[s]);
    EXPECT_DOUBLE_EQ(reader->contentOffset().x, reader->itemXWithIndexPath({2, 7}));
    for (const auto& cell : reader->visibleCells())
        EXPECT_DOUBLE_EQ(cell->x(), reader->itemXWithIndexPath(cell->indexPath));
    reader->LeftHandToRightHand();
    EXPECT_EQ(reader->visibleCurrentIndexPath(), (IndexPath{2, 0}));
    for (long long s = 0; s < 5; ++s) EXPECT_EQ(reader->numberOfItemsInSection(s), before[s]);
}

TEST_F(PortraitReaderTest, FarChaptersCountOnePage) {
    struct Case {
        std::vector<long long> counts;
        long long current;  // section
        std::vector<long long> after;
    };
    // Chapters more than one away from the current one count a single page. With the last of ten
    // current, eight count 1 and two keep 2, a sum of 12. An empty book must open too, its content
    // being the spring alone.
    const std::vector<Case> cases = {
        {{5, 6, 7}, 1, {5, 6, 7}},
        // Ten chapters, the current one first in the list (the newest, the last section).
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 9, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {{2, 2, 2, 2, 2}, 0, {2, 2, 1, 1, 1}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        auto reader = open(c.counts, {int(c.current), 0});
        EXPECT_EQ(chapterCounts(), c.after);
        long long sum = 0;
        for (auto n : c.after) sum += n;
        EXPECT_EQ(manager().bookInfo().sumTotalPages, sum);
        EXPECT_DOUBLE_EQ(reader->contentSize().width, reader->springWidth() + double(sum) * W());
    }
}

TEST_F(PortraitReaderTest, ALowSpringIsRefilledWithoutMovingThePage) {
    auto reader = open({1, 1, 1}, {2, 0});
    reader->scrollToItemAtIndexPath({2, 0}, 0, false);
    // A refill moves the page's own x, so the distance between offset and page is compared, not
    // the offset itself.
    const double onScreen = reader->contentOffset().x - reader->itemXWithIndexPath({2, 0});
    // Chapter 1 grows by 950 screens: the spring would fall to 50 screens.
    reader->changeItemCountInfoWithSection(1, 951);
    EXPECT_GE(reader->springWidth(), VelkProtraintReader::kSpringLowScreens * W());
    EXPECT_DOUBLE_EQ(reader->contentOffset().x - reader->itemXWithIndexPath({2, 0}), onScreen);
    EXPECT_EQ(reader->indexPathWithOffsetX(reader->contentOffset().x), (IndexPath{2, 0}));
    // The three chapters now hold 1 + 951 + 1 = 953 pages.
    EXPECT_DOUBLE_EQ(reader->contentSize().width, reader->springWidth() + 953 * W());
    for (const auto& cell : reader->visibleCells())
        EXPECT_DOUBLE_EQ(cell->x(), reader->itemXWithIndexPath(cell->indexPath));
}

// Turns across a chapter of no pages, through a chapter of 2,000 and at the end of a comic of
// 10,000 chapters: each right turn shows the next page there is, and the last page stays.
TEST_F(PortraitReaderTest, TurnsCrossEmptyLongAndManyChapters) {
    struct Case {
        std::vector<long long> counts;
        IndexPath start;
        std::vector<IndexPath> shown;  // after each right turn
    };
    // A chapter without pages takes no width, so the turn from (0, 2) lands straight on (2, 0).
    // The repeated last entry in each row is a turn with nothing further to show.
    const std::vector<Case> cases = {
        {{3, 0, 3}, {0, 2}, {{2, 0}, {2, 0}}},  // the third chapter is far: 1 page
        {{1, 2000, 1}, {1, 1997}, {{1, 1998}, {1, 1999}, {2, 0}, {2, 0}}},
        {std::vector<long long>(10000, 1), {9998, 0}, {{9999, 0}, {9999, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts.size());
        auto reader = open(c.counts, c.start);
        EXPECT_EQ(reader->numberOfSections(), static_cast<long long>(c.counts.size()));
        EXPECT_EQ(reader->visibleCurrentIndexPath(), c.start);
        for (const auto& expected : c.shown) {
            reader->scrollPortraintReaderToRightPage();
            advance(1.0);
            reader->myScrollViewDidEndDecelerating();
            EXPECT_EQ(reader->visibleCurrentIndexPath(), expected);
            // The remembered page and the one worked out from the offset must agree after each
            // turn, or a later scroll would start from the wrong place.
            EXPECT_EQ(reader->indexPathWithOffsetX(reader->contentOffset().x), expected);
        }
    }
}

TEST_F(PortraitReaderTest, CountTablesGrowPastFifteenHundredSections) {
    std::vector<long long> counts(1600, 1);
    auto reader = open(counts, {1599, 0});
    EXPECT_EQ(reader->numberOfSections(), 1600);
    reader->changeItemCountInfoWithSection(1599, 12);
    reader->scrollToItemAtIndexPath({1599, 11}, 0, false);
    // The 1,599 pages before the last section plus 11 within it put this page 1,610 screens past
    // the spring, so an error in the sum over the long table would show up as another page.
    EXPECT_EQ(reader->indexPathWithOffsetX(reader->contentOffset().x), (IndexPath{1599, 11}));
}

}  // namespace
}  // namespace readertest

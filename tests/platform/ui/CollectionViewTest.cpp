/*
 * Drives a collection view 320 points wide and 200 high through its data source and delegate, and
 * checks the frames, cells and calls that come out. One object plays both roles and logs the
 * questions put to it, so a test sees what was asked for and when. A test sets up the layout or
 * the item count first, then calls reloadData or an update method. Reading the log with take
 * empties it, so the next check covers just the calls made since.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/WaterfallLayout.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::IndexPath;
using ui::Rect;

namespace {

class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    int numberOfSectionsInCollectionView(ui::CollectionView&) override {
        log.push_back("sections");
        return 1;
    }
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int s) override {
        log.push_back("items " + std::to_string(s));
        return count;
    }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& c, IndexPath p) override {
        log.push_back("cell " + std::to_string(p.item()));
        auto cell = c.dequeueReusableCellWithReuseIdentifier("Cover", p);
        // The tag keeps the item number the cell was made for. After an insert it tells a cell
        // that was moved from one that was asked for again.
        cell->setTag(p.item());
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& c,
                                                                                               const std::string& kind,
                                                                                               IndexPath p) override {
        log.push_back(kind == ui::elementKindSectionHeader ? "header" : "footer");
        return c.dequeueReusableSupplementaryViewOfKind(kind, "Title", p);
    }
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, IndexPath p) override { selected.push_back(p.item()); }

    // With the fixture's settings, seven items make two full lines of three and one item alone on
    // a third line.
    int count = 7;
    std::vector<std::string> log;
    std::vector<int> selected;
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }
};

class CollectionViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        // The base class goes first, because window is used below and is not made here.
        UITest::SetUp();
        flow = std::make_shared<ui::CollectionViewFlowLayout>();
        flow->itemSize = {90, 90};
        flow->sectionInset = {10, 10, 10, 10};
        flow->headerReferenceSize = {0, 40};
        collection = ui::make<ui::CollectionView>(Rect{0, 0, 320, 200}, flow);
        collection->registerClassForCell<ui::CollectionViewCell>("Cover");
        // Just the header kind is registered. The footer in the waterfall test is checked through
        // its layout attributes, not through a view.
        collection->registerClassForSupplementaryView<ui::CollectionReusableView>(ui::elementKindSectionHeader, "Title");
        items = std::make_shared<Items>();
        collection->setDataSource(items);
        collection->setDelegate(items);
        window->addSubview(collection);
    }
    std::shared_ptr<ui::CollectionViewFlowLayout> flow;
    std::shared_ptr<ui::CollectionView> collection;
    std::shared_ptr<Items> items;
};

TEST_F(CollectionViewTest, TheFlowLayoutFillsLinesAndCentresALoneItem) {
    collection->reloadData();
    auto frame = [&](int i) { return collection->layoutAttributesForItemAtIndexPath({0, i})->frame; };
    // Inside the insets the line has 300 points. Three items take 270, and the other 30 become two
    // gaps of 15, so x runs 10, 115, 220. The header's 40 and the top inset of 10 put the first
    // line at y = 50.
    EXPECT_EQ(frame(0), Rect(10, 50, 90, 90));
    EXPECT_EQ(frame(1), Rect(115, 50, 90, 90));
    EXPECT_EQ(frame(2), Rect(220, 50, 90, 90));
    EXPECT_EQ(frame(3), Rect(10, 150, 90, 90));
    // Alone on its line, item 6 goes to (320 - 90) / 2 = 115. It ends at y = 340, and the bottom
    // inset makes the content 350 high.
    EXPECT_EQ(frame(6), Rect(115, 250, 90, 90));
    EXPECT_EQ(collection->contentSize(), (ui::Size{320, 350}));
    EXPECT_EQ(collection->indexPathForItemAtPoint({120, 160}), (IndexPath{0, 4}));
}

TEST_F(CollectionViewTest, TheFlowLayoutFillsTheRoomInsideTheContentInsets) {
    // Two 140-point items on a 320-point view with 12 points of content inset on each side: the
    // line holds 296 points, so the second item ends at the inset, not beyond the view.
    flow->itemSize = {140, 90};
    flow->sectionInset = {};
    flow->minimumInteritemSpacing = 12;
    flow->headerReferenceSize = {};
    collection->setContentInset({12, 12, 0, 12});
    collection->reloadData();
    auto frame = [&](int i) { return collection->layoutAttributesForItemAtIndexPath({0, i})->frame; };
    EXPECT_EQ(frame(0), Rect(0, 0, 140, 90));
    // Two items use 280 of the 296 points. The 16 left over become the gap, which is wider than
    // the minimum of 12, so the second item starts at 156.
    EXPECT_EQ(frame(1), Rect(156, 0, 140, 90));
    EXPECT_EQ(frame(2), Rect(0, 100, 140, 90));
    EXPECT_EQ(collection->contentSize().width, 296);
}

TEST_F(CollectionViewTest, CellsAndHeadersAreAskedForAsTheyComeIntoView) {
    collection->reloadData();
    // A reload asks for the counts and nothing else. The cells follow when visibleCells needs
    // them.
    EXPECT_EQ(items->take(), (std::vector<std::string>{"sections", "items 0"}));
    auto first = collection->visibleCells();
    EXPECT_EQ(items->take(), (std::vector<std::string>{"cell 0", "cell 1", "cell 2", "cell 3", "cell 4", "cell 5", "header"}));
    ASSERT_NE(collection->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0}), nullptr);
    // The view now covers y = 150 to 350. The first line ended at 140 and the header at 40, so
    // both drop out, while item 6, from 250 to 340, comes in.
    collection->setContentOffset({0, 150});
    EXPECT_EQ(items->take(), (std::vector<std::string>{"cell 6"}));
    auto six = collection->cellForItemAtIndexPath({0, 6});
    EXPECT_TRUE(std::find(first.begin(), first.begin() + 3, six) != first.begin() + 3) << "a cell of the first line, reused";
    EXPECT_EQ(collection->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0}), nullptr);
}

TEST_F(CollectionViewTest, InsertingAndReloadingAskOnlyForWhatChanged) {
    collection->reloadData();
    collection->visibleCells();
    items->take();
    // The count changes before the insert is announced, so the data source already answers 8 when
    // the collection asks.
    items->count = 8;
    collection->insertItemsAtIndexPaths({{0, 0}});
    std::vector<std::string> cells;
    for (auto& l : items->take())
        if (l.rfind("cell", 0) == 0) cells.push_back(l);
    EXPECT_EQ(cells, std::vector<std::string>{"cell 0"}) << "the others moved along";
    // The cell made for the old item 0 now stands at index 1 and still has its old tag, since the
    // data source was not asked to fill it again.
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 1})->tag(), 0);
    collection->reloadItemsAtIndexPaths({{0, 2}});
    cells.clear();
    for (auto& l : items->take())
        if (l.rfind("cell", 0) == 0) cells.push_back(l);
    EXPECT_EQ(cells, std::vector<std::string>{"cell 2"});
}

TEST_F(CollectionViewTest, ATapSelectsTheItem) {
    collection->reloadData();
    // Layout puts the cells in place before the tap. The point (150, 100) lies in item 1, which
    // spans x = 115 to 205 and y = 50 to 140.
    window->layoutIfNeeded();
    window->tap({150, 100});
    EXPECT_EQ(items->selected, std::vector<int>{1});
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}}));
}

TEST_F(CollectionViewTest, ScrollingToAnItemOfAHorizontalPager) {
    flow->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::Horizontal;
    flow->itemSize = {320, 200};
    flow->sectionInset = {};
    flow->headerReferenceSize = {};
    // Without insets or gaps each item is exactly one page wide, so item n starts at n * 320 and
    // item 3 at 960.
    flow->minimumLineSpacing = 0;
    collection->setPagingEnabled(true);
    collection->reloadData();
    EXPECT_EQ(collection->contentSize(), (ui::Size{320 * 7, 200}));
    collection->scrollToItemAtIndexPath({0, 3}, ui::CollectionView::ScrollPosition::Left, false);
    EXPECT_EQ(collection->contentOffset(), (ui::Point{960, 0}));
    // Items 2 and 4 touch the visible range at x = 960 and 1280, but a shared edge does not count
    // as visible.
    EXPECT_EQ(collection->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 3}}));
}

class Cards : public Items, public ui::WaterfallLayoutDelegate {
public:
    ui::Size collectionViewWaterfallSizeForItemAtIndexPath(ui::CollectionView&, ui::WaterfallLayout&, IndexPath p) override {
        // The table has four entries and is indexed by item, so count must not go above 4 when
        // this class is used.
        const ui::Size sizes[] = {{100, 200}, {100, 100}, {200, 100}, {100, 50}};
        return sizes[p.item()];
    }
};

TEST_F(CollectionViewTest, TheWaterfallPutsEachCardUnderTheShortestColumn) {
    auto waterfall = std::make_shared<ui::WaterfallLayout>();
    waterfall->columnCount = 2;
    waterfall->minimumColumnSpacing = 10;
    waterfall->minimumInteritemSpacing = 10;
    waterfall->sectionInset = {0, 5, 0, 15};
    waterfall->headerHeight = 170;
    waterfall->footerHeight = 30;
    auto cards = std::make_shared<Cards>();
    cards->count = 4;
    // The layout gets its sizes from its own delegate. The collection's delegate is still the one
    // from SetUp.
    waterfall->setDelegate(cards);
    collection->setDataSource(cards);
    collection->setCollectionViewLayout(waterfall);
    collection->reloadData();
    // Insets of 5 and 15 and a gap of 10 leave 290 points for two columns of 145. Heights scale
    // with the width: 100 by 200 becomes 145 by 290.
    EXPECT_EQ(waterfall->itemWidth(), 145);
    auto frame = [&](int i) { return collection->layoutAttributesForItemAtIndexPath({0, i})->frame; };
    EXPECT_EQ(frame(0), Rect(5, 170, 145, 290));
    EXPECT_EQ(frame(1), Rect(160, 170, 145, 145));
    // After two cards the columns end at 460 and 315, so card 2 goes right, at 315 + 10. Its
    // height, 100 * 145 / 200 = 72.5, comes out as 72. The right column then ends at 397, still
    // the shorter one, and takes card 3 as well.
    EXPECT_EQ(frame(2), Rect(160, 325, 145, 72));
    EXPECT_EQ(frame(3), Rect(160, 407, 145, 72));
    auto footer = waterfall->layoutAttributesForSupplementaryViewOfKind(ui::elementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer.has_value());
    EXPECT_EQ(footer->frame, Rect(0, 479, 320, 30)) << "under the longest column";
    EXPECT_EQ(collection->contentSize(), (ui::Size{320, 509}));
}

}  // namespace

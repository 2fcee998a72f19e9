// Content that shrinks below a list's offset (a reload, rows removed, a new content size) moves the
// offset back to the greatest one the content allows, with the content insets counted, so that the
// list never shows an empty screen; content that still reaches the offset leaves it alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::IndexPath;
using ui::Point;
using ui::Rect;

namespace {

constexpr double kRowHeight = 50, kViewHeight = 200;

// The number of rows the lists show and how often their delegates heard of a scroll.
struct ListState {
    int count = 0;
    int scrolls = 0;
};

class ScrollCounter : public ui::ScrollViewDelegate {
public:
    explicit ScrollCounter(ListState& state) : state(state) {}
    void scrollViewDidScroll(ui::ScrollView&) override { ++state.scrolls; }
    ListState& state;
};

// Rows of 50 points, as a table's data source.
class ShrinkingTableRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ShrinkingTableRows(ListState& state) : state(state) {}
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return state.count; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t, IndexPath p) override {
        return t.dequeueReusableCellWithIdentifier("Row", p);
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&, IndexPath) override { return kRowHeight; }
    void scrollViewDidScroll(ui::ScrollView&) override { ++state.scrolls; }
    ListState& state;
};

// Items a line wide and 50 points high, as a collection's data source.
class ShrinkingItems : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    explicit ShrinkingItems(ListState& state) : state(state) {}
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return state.count; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& c,
                                                                                 IndexPath p) override {
        return c.dequeueReusableCellWithReuseIdentifier("Item", p);
    }
    void scrollViewDidScroll(ui::ScrollView&) override { ++state.scrolls; }
    ListState& state;
};

enum class Kind { Scroll, TableReload, TableRowsRemoved, Collection };

std::string nameOf(Kind kind) {
    switch (kind) {
        case Kind::Scroll: return "scroll view";
        case Kind::TableReload: return "table reloaded";
        case Kind::TableRowsRemoved: return "table rows removed";
        case Kind::Collection: return "collection view";
    }
    return "";
}

struct Case {
    int rowsBefore, rowsAfter;
    double offset;
    double insetTop, insetBottom;
    double expected;
};

class ShrinkingContentTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        counter = std::make_shared<ScrollCounter>(state);
        tableRows = std::make_shared<ShrinkingTableRows>(state);
        items = std::make_shared<ShrinkingItems>(state);
    }

    // A list of the kind with `count` rows, at the offset, with the insets.
    std::shared_ptr<ui::ScrollView> makeList(Kind kind, const Case& c) {
        state.count = c.rowsBefore;
        std::shared_ptr<ui::ScrollView> list;
        const Rect frame{0, 0, 320, kViewHeight};
        if (kind == Kind::Scroll) {
            list = ui::make<ui::ScrollView>(frame);
            list->setContentSize({320, c.rowsBefore * kRowHeight});
            list->setDelegate(counter);
        } else if (kind == Kind::Collection) {
            auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
            flow->itemSize = {320, kRowHeight};
            flow->minimumLineSpacing = 0;
            auto collection = ui::make<ui::CollectionView>(frame, flow);
            collection->registerClassForCell<ui::CollectionViewCell>("Item");
            collection->setDataSource(items);
            collection->setDelegate(items);
            list = collection;
        } else {
            auto table = ui::make<ui::TableView>(frame);
            table->registerClass<ui::TableViewCell>("Row");
            table->setDataSource(tableRows);
            table->setDelegate(tableRows);
            list = table;
        }
        list->setContentInset({c.insetTop, 0, c.insetBottom, 0});
        window->addSubview(list);
        window->layoutIfNeeded();
        list->setContentOffset({0, c.offset});
        window->layoutIfNeeded();
        return list;
    }

    void shrink(Kind kind, ui::ScrollView& list, const Case& c) {
        state.count = c.rowsAfter;
        if (kind == Kind::Scroll) {
            list.setContentSize({320, c.rowsAfter * kRowHeight});
        } else if (kind == Kind::Collection) {
            static_cast<ui::CollectionView&>(list).reloadData();
        } else if (kind == Kind::TableReload) {
            static_cast<ui::TableView&>(list).reloadData();
        } else {
            std::vector<IndexPath> removed;
            for (int r = c.rowsAfter; r < c.rowsBefore; ++r) removed.push_back(IndexPath::forRow(r, 0));
            static_cast<ui::TableView&>(list).deleteRowsAtIndexPaths(removed);
        }
        window->layoutIfNeeded();
    }

    // How many rows' cells are on show inside the list's bounds.
    static std::size_t cellsOnShow(Kind kind, ui::ScrollView& list) {
        std::size_t shown = 0;
        for (const auto& cell : list.subviews()) {
            const bool isCell = kind == Kind::Collection ? dynamic_cast<ui::CollectionViewCell*>(cell.get()) != nullptr
                                                         : dynamic_cast<ui::TableViewCell*>(cell.get()) != nullptr;
            if (isCell && !cell->isHidden() && cell->frame().intersects(list.bounds())) ++shown;
        }
        return shown;
    }

    ListState state;
    std::shared_ptr<ScrollCounter> counter;
    std::shared_ptr<ShrinkingTableRows> tableRows;
    std::shared_ptr<ShrinkingItems> items;
};

TEST_F(ShrinkingContentTest, TheOffsetMovesToTheNearestOneTheShrunkContentAllows) {
    const Case cases[] = {
        // Shrunk below the whole screen: the content fits, the offset goes to the top.
        {20, 2, 800, 0, 0, 0},
        // Shrunk partly: the offset goes to the content's new end.
        {20, 10, 800, 0, 0, 300},
        // Not shrunk below the offset: it stays.
        {20, 10, 100, 0, 0, 100},
        {20, 20, 800, 0, 0, 800},
        // With insets: the end counts the bottom inset, the top the top inset.
        {20, 10, 800, 30, 20, 320},
        {20, 2, 800, 30, 20, -30},
        {20, 10, -30, 30, 20, -30},
    };
    for (Kind kind : {Kind::Scroll, Kind::TableReload, Kind::TableRowsRemoved, Kind::Collection}) {
        for (const auto& c : cases) {
            const std::string what = nameOf(kind) + ": " + std::to_string(c.rowsBefore) + " to " +
                                     std::to_string(c.rowsAfter) + " rows at " + std::to_string(c.offset) +
                                     " with insets " + std::to_string(c.insetTop) + "/" + std::to_string(c.insetBottom);
            auto list = makeList(kind, c);
            ASSERT_DOUBLE_EQ(list->contentOffset().y, c.offset) << what;
            const int scrollsBefore = state.scrolls;
            shrink(kind, *list, c);
            EXPECT_DOUBLE_EQ(list->contentOffset().y, c.expected) << what;
            EXPECT_DOUBLE_EQ(list->contentOffset().x, 0) << what;
            // The delegate hears of a moved offset as of any other.
            EXPECT_EQ(state.scrolls > scrollsBefore, c.expected != c.offset) << what;
            if (kind != Kind::Scroll) EXPECT_GT(cellsOnShow(kind, *list), 0u) << what;
            list->removeFromSuperview();
        }
    }
}

TEST_F(ShrinkingContentTest, ContentShrinkingUnderAFingerWaitsForTheFingerToLift) {
    Case c{20, 10, 800, 0, 0, 300};
    auto list = makeList(Kind::Scroll, c);
    const int finger = window->touchDown({160, 150});
    window->touchMove(finger, {160, 140});
    window->touchMove(finger, {160, 130});
    ASSERT_TRUE(list->isDragging());
    list->setContentSize({320, 10 * kRowHeight});
    EXPECT_GT(list->contentOffset().y, 300);
    advance(0.5);  // the finger rests before it lifts, so that nothing flings
    window->touchUp(finger);
    advance(1.0);
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 300);
}

}  // namespace

/*
 * Checks what a table view asks of its data source and delegate, and when: counts and heights on a
 * reload, cells only for rows in view. One object plays both roles, logs the questions about
 * counts, heights and cells, and answers from a list of row counts that the tests change. Cells
 * are fetched once the table is laid out or asked for them, so tests do that and empty the log
 * before the step they examine. A parameterised suite then renders the table and finds its
 * separator lines by colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using ui::IndexPath;
using ui::Rect;

namespace {

std::string at(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

// A list of sections of rows that records what the table asks.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(ui::TableView&) override {
        log.push_back("sections");
        return static_cast<int>(rows.size());
    }
    int tableViewNumberOfRowsInSection(ui::TableView&, int s) override {
        log.push_back("rows " + std::to_string(s));
        return rows[s];
    }
    // A dequeued cell may have served another row, so the label is written on each request;
    // shownRows() reads it back to tell which row a cell stands for.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t, IndexPath p) override {
        log.push_back("cell " + at(p));
        auto cell = t.dequeueReusableCellWithIdentifier("Row", p);
        cell->textLabel()->setText(at(p));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&, IndexPath p) override {
        log.push_back("height " + at(p));
        return 50;
    }
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, IndexPath) override { return true; }
    // Lowers the count before telling the table, which compares the new count with the rows
    // reported as deleted. The other way round the numbers would not add up and the table would
    // reload everything.
    void tableViewCommitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle, IndexPath p) override {
        --rows[p.section];
        t.deleteRowsAtIndexPaths({p}, ui::TableView::RowAnimation::Left);
    }
    std::string tableViewTitleForDeleteConfirmationButton(ui::TableView&, IndexPath) override { return "删除"; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, IndexPath p) override { selected.push_back(at(p)); }

    std::vector<int> rows{20};
    std::vector<std::string> log;
    std::vector<std::string> selected;
    // Empties the log as it returns it, so the next call shows only what was asked since.
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }
};

std::vector<std::string> range(const std::string& what, int section, int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(what + " " + std::to_string(section) + "." + std::to_string(r));
    return out;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TableViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Four rows of 50 points fill the height of 200 exactly, which is where the row numbers
        // expected below come from.
        table = ui::make<ui::TableView>(Rect{0, 0, 320, 200});
        table->registerClass<ui::TableViewCell>("Row");
        rows = std::make_shared<Rows>();
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
    }
    std::vector<std::string> shownRows() {
        std::vector<std::string> out;
        for (auto& c : table->visibleCells()) out.push_back(c->textLabel()->text());
        return out;
    }
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, AReloadAsksCountsAndEveryHeightThenCellsOnlyForVisibleRows) {
    table->reloadData();
    EXPECT_EQ(rows->take(), join({"sections", "rows 0"}, range("height", 0, 0, 19)));
    EXPECT_EQ(table->contentSize(), (ui::Size{320, 1000}));
    // This first look at the visible cells makes the table fetch them; the log emptied above held
    // no cell entry.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3"}));
    EXPECT_EQ(rows->take(), range("cell", 0, 0, 3));
    EXPECT_EQ(table->visibleCells().size(), 4u);
    EXPECT_TRUE(rows->take().empty()) << "asking again asks nothing";
}

TEST_F(TableViewTest, ScrollingAsksOnlyForRowsComingIntoViewAndReusesThoseThatLeft) {
    table->reloadData();
    auto first = table->visibleCells();
    rows->take();
    // An offset of 100 shows rows 2 to 5. Rows 2 and 3 keep their cells, so only 4 and 5 are asked
    // for, and that happens within this call.
    table->setContentOffset({0, 100});
    EXPECT_EQ(rows->take(), range("cell", 0, 4, 5));
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    // The cells of rows 4 and 5 are the cells rows 0 and 1 had.
    auto row4 = table->cellForRowAtIndexPath({0, 4});
    EXPECT_TRUE(row4 == first[0] || row4 == first[1]);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // A drag asks as the rows come in.
    window->drag({160, 150}, {160, 50}, 0.2, 4, true);
    EXPECT_EQ(table->contentOffset().y, 200);
    EXPECT_EQ(rows->take(), range("cell", 0, 6, 7));
}

TEST_F(TableViewTest, ReloadingSomeRowsAsksForThoseCellsOnly) {
    table->reloadData();
    table->visibleCells();
    rows->take();
    table->reloadRowsAtIndexPaths({{0, 1}, {0, 15}});
    auto log = rows->take();
    std::vector<std::string> cells;
    // Picks the entries that start with "cell", as the table may ask for counts and heights again
    // too. Row 15 is out of view, so no cell is requested for it.
    for (auto& l : log)
        if (l.rfind("cell", 0) == 0) cells.push_back(l);
    EXPECT_EQ(cells, std::vector<std::string>{"cell 0.1"});
}

TEST_F(TableViewTest, DeletingARowMovesTheCellsBelowAndAsksForTheRowThatComesIntoView) {
    table->reloadData();
    auto before = table->visibleCells();
    rows->take();
    // The data changes first, then the table is told. Old rows 2, 3 and 4 become 1, 2 and 3, and
    // old row 4 had no cell yet, so the log ends with a request for 0.3.
    rows->rows[0] = 19;
    table->deleteRowsAtIndexPaths({{0, 1}});
    auto log = rows->take();
    EXPECT_EQ(log.back(), "cell 0.3");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), before[2]) << "old row 2 is now row 1";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), Rect(0, 50, 320, 50));
    EXPECT_EQ(table->contentSize().height, 950);
}

TEST_F(TableViewTest, AnUpdateWhoseCountsDoNotAddUpReloadsEverything) {
    table->reloadData();
    table->visibleCells();
    rows->take();
    rows->rows[0] = 25;  // five rows more, but only one inserted
    // 20 rows and one insertion make 21, but the source says 25, so the table takes the source's
    // counts afresh: 25 × 50 = 1250.
    table->insertRowsAtIndexPaths({{0, 0}});
    EXPECT_EQ(table->numberOfRowsInSection(0), 25);
    EXPECT_EQ(table->contentSize().height, 1250);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3"}));
}

TEST_F(TableViewTest, ATapSelectsTheRowAndADragDoesNot) {
    table->reloadData();
    // Puts the cells in place so that the tap has a row to land on: y = 75 lies in row 1, which
    // spans 50 to 100.
    window->layoutIfNeeded();
    window->tap({100, 75});
    EXPECT_EQ(rows->selected, std::vector<std::string>{"0.1"});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    window->drag({100, 175}, {100, 125}, 0.2, 4, true);
    EXPECT_EQ(rows->selected.size(), 1u);
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

TEST_F(TableViewTest, InEditingModeTapsSelectOnlyWhenTheTableAllowsIt) {
    table->reloadData();
    table->setEditing(true);
    window->layoutIfNeeded();
    window->tap({100, 75});
    EXPECT_TRUE(rows->selected.empty()) << "editing: no selection by default";
    table->setAllowsSelectionDuringEditing(true);
    window->tap({100, 75});
    EXPECT_EQ(rows->selected, std::vector<std::string>{"0.1"});
    table->setEditing(false);
    window->tap({100, 125});
    // The list keeps each selection call in turn and isn't the current selection, so 0.1 stays in
    // front of 0.2.
    EXPECT_EQ(rows->selected, (std::vector<std::string>{"0.1", "0.2"}));
}

TEST_F(TableViewTest, SwipeToDeleteShowsTheButtonAndCommitsThroughTheDataSource) {
    table->reloadData();
    // The swipe hands back the title the delegate gives for the button. Tapping the button runs
    // the commit method of Rows, which lowers the count to 19 and deletes the row.
    EXPECT_EQ(table->swipeToDeleteRowAtIndexPath({0, 2}), std::optional<std::string>("删除"));
    table->tapDeleteConfirmationButton();
    EXPECT_EQ(table->numberOfRowsInSection(0), 19);
    table->setEditing(true);
    EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath({0, 2}).has_value()) << "no swipe while editing";
}

TEST_F(TableViewTest, SectionsHeadersAndScrollingToARow) {
    rows->rows = {3, 30};
    class WithHeaders : public Rows {
    public:
        double tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 30; }
        std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int s) override {
            log.push_back("header " + std::to_string(s));
            return ui::make<ui::View>();
        }
    };
    auto sections = std::make_shared<WithHeaders>();
    sections->rows = {3, 30};
    table->setDataSource(sections);
    table->setDelegate(sections);
    table->reloadData();
    // Section 0 takes a header of 30 and three rows of 50, up to 180; section 1's header ends at
    // 210, where its first row starts.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 210, 320, 50));
    table->layoutIfNeeded();
    EXPECT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_NE(table->headerViewForSection(1), nullptr) << "section 1's header starts at 180";
    // Row 10 starts at 210 + 10 × 50 = 710. Row 9 ends right there, and touching the edge doesn't
    // make it visible.
    table->scrollToRowAtIndexPath({1, 10}, ui::TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 710);
    EXPECT_EQ(table->headerViewForSection(0), nullptr) << "scrolled out of view";
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{1, 10}));
    // Row 29 starts at 1660, but the content is 1710 high and the view 200, so the offset stops at
    // 1510.
    table->scrollToRowAtIndexPath({1, 29}, ui::TableView::ScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y) << "kept inside the content";
}

// Separator lines as the table draws them, read from the pixels of the table rendered at two pixels
// per point: three rows of 50 points in a 320 × 200 table of row height 44.
struct SeparatorCase {
    std::string name;
    ui::TableView::SeparatorStyle style;
    std::optional<platform::Color> colour;      // the table's, else its default
    std::optional<platform::EdgeInsets> inset;  // the table's, else its default
    std::optional<platform::EdgeInsets> cellInset;
    bool emptyFooter = false;
    std::vector<int> linePixelRows;  // the pixel rows drawn in the separator colour at the right edge
    int firstLinePixel = 0;          // the leftmost pixel of the lines
};

std::ostream& operator<<(std::ostream& out, const SeparatorCase& c) { return out << c.name; }

bool sameColour(const platform::Color& a, const platform::Color& b) {
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

class TableSeparatorTest : public TableViewTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(TableSeparatorTest, EachRowHasAOnePixelLineAlongItsBottomFromTheInsetInTheSeparatorColour) {
    const SeparatorCase& c = GetParam();
    rows->rows = {3};
    table->setSeparatorStyle(c.style);
    if (c.colour) table->setSeparatorColor(*c.colour);
    if (c.inset) table->setSeparatorInset(*c.inset);
    if (c.emptyFooter) table->setTableFooterView(ui::make<ui::View>(Rect{}));
    table->reloadData();
    table->layoutIfNeeded();
    // Set after the layout, because the cells have to exist before they can be given insets of
    // their own.
    if (c.cellInset)
        for (auto& cell : table->visibleCells()) cell->setSeparatorInset(*c.cellInset);
    const platform::Color colour = c.colour.value_or(platform::Color::rgb(200, 199, 204));

    const platform::Image shot = ui::ViewRenderer::render(*table, 2);
    // Stops the test if the size is off, because the scan below reads pixel column 639, the right
    // edge of 320 points at two pixels each.
    ASSERT_EQ(shot.pixelWidth(), 640);
    std::vector<int> drawn;
    // Scans the whole right edge, so a line too many fails just as a missing one does. For style
    // none the expected list is empty, and this comparison is the whole check.
    for (int y = 0; y < shot.pixelHeight(); ++y)
        if (sameColour(shot.colorAt(639, y), colour)) drawn.push_back(y);
    EXPECT_EQ(drawn, c.linePixelRows);
    // Pins the inset to the pixel: 15 points give 30, so pixel 30 must have the line's colour and
    // pixel 29 must be white. With an inset of 0 there is no pixel before the line to look at.
    for (int y : c.linePixelRows) {
        EXPECT_TRUE(sameColour(shot.colorAt(c.firstLinePixel, y), colour)) << "pixel row " << y;
        if (c.firstLinePixel > 0)
            EXPECT_TRUE(sameColour(shot.colorAt(c.firstLinePixel - 1, y), platform::Color::white()))
                << "pixel row " << y << " left of the inset";
    }
}

const platform::Color kLineRed = platform::Color::rgb(235, 40, 40);
const auto kSingle = ui::TableView::SeparatorStyle::SingleLine;

// A row that ends at 50 points ends at pixel 100, so its line is pixel row 99; the empty row
// ending at 194 gives 387, and the next would end at 238, outside the table. An empty {} for a
// colour or inset keeps the default. The tests are called case0 to case3, because GoogleTest takes
// no spaces or commas in such names.
INSTANTIATE_TEST_SUITE_P(
    Lines, TableSeparatorTest,
    ::testing::Values(
        // With no footer view the lines go on under empty rows of the row height (150 + 44 = 194).
        SeparatorCase{"default single lines, grey from 15 points, on under empty rows", kSingle, {}, {}, {}, false,
                      {99, 199, 299, 387}, 30},
        SeparatorCase{"a colour and zero inset, an empty footer ends the lines at the last row", kSingle, kLineRed,
                      platform::EdgeInsets{0, 0, 0, 0}, {}, true, {99, 199, 299}, 0},
        SeparatorCase{"a row's own inset before the table's", kSingle, kLineRed, platform::EdgeInsets{0, 0, 0, 0},
                      platform::EdgeInsets{0, 60, 0, 0}, true, {99, 199, 299}, 120},
        SeparatorCase{"style none draws no line", ui::TableView::SeparatorStyle::None, kLineRed, {}, {}, false, {}, 0}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace

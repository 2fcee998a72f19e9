#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {

// A scrolling list of rows in sections, as the platform's table: on a reload it asks its data source
// for the sections and rows and its delegate for every height at once, then for cells only as rows
// come into view (when it lays out, when its offset changes, or when asked for visible cells), and
// puts cells that leave the view back for reuse under their identifier. Taps select rows; a swipe
// offers the delete button of editable rows.
class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
    enum class SeparatorStyle { None, SingleLine, SingleLineEtched };

    explicit TableView(const Rect& frame = {}, Style style = Style::Plain);

    Style style() const { return style_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // The delegate is also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> d);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h) { headerHeight_ = h; }
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h) { footerHeight_ = h; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle s) { separatorStyle_ = s; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& e) { separatorInset_ = e; }
    std::shared_ptr<View> tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooter_; }
    void setTableFooterView(std::shared_ptr<View> v);
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v) { backgroundView_ = std::move(v); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool a) { allowsMultiple_ = a; }
    // Taps select rows in editing mode too when this is on (off by default, as on the phone).
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // --- cells ---
    template <class T>
    void registerClass(const std::string& identifier) {
        pool_.registerMaker(identifier, [identifier] {
            auto c = std::make_shared<T>();
            c->setReuseIdentifier(identifier);
            return std::static_pointer_cast<TableViewCell>(c);
        });
    }
    void registerMaker(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> maker);
    // Cells from the interface description `nibName`.
    void registerNib(const std::string& nibName, const std::string& identifier);
    // A waiting cell of the identifier, or none (the caller makes one).
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // A waiting cell, else a new one of the registered class; none when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, IndexPath indexPath);

    // --- data ---
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation = RowAnimation::None);
    void reloadSections(const std::set<int>& sections, RowAnimation animation = RowAnimation::None);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation = RowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation = RowAnimation::None);
    void insertSections(const std::set<int>& sections, RowAnimation animation = RowAnimation::None);
    void deleteSections(const std::set<int>& sections, RowAnimation animation = RowAnimation::None);
    void beginUpdates() {}
    void endUpdates() {}
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // --- geometry and visibility ---
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(IndexPath path);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    std::shared_ptr<View> headerViewForSection(int section);
    void scrollToRowAtIndexPath(IndexPath path, ScrollPosition position, bool animated);

    // --- selection ---
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    void selectRowAtIndexPath(IndexPath path, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);

    // --- swipe to delete ---
    // A swipe on the row: shows its delete button when the row may be edited with the delete style
    // (not in editing mode); answers the button's title, or nothing when none shows.
    std::optional<std::string> swipeToDeleteRowAtIndexPath(IndexPath path);
    // A tap on the shown delete button: the data source commits the delete.
    void tapDeleteConfirmationButton();

    void layoutSubviews() override;
    // Below the last row of a plain table without a footer view, the lines of empty rows of the
    // table's row height down to the bottom of the view, as the phone draws them.
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    // A separator line one pixel high whose bottom lies at `bottom`, from `left` + the inset's left
    // to `left` + `width` less the inset's right, in the separator colour; nothing when the style is
    // none.
    void drawSeparatorLine(platform::GraphicsContext& context, double left, double bottom, double width,
                           const EdgeInsets& inset) const;
    // A tap on a cell (cells call it).
    void cellTapped(TableViewCell* cell);
    std::string className() const override { return "TableView"; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeChanged(Size oldSize) override;

private:
    struct SectionGeometry {
        double top = 0, headerHeight = 0, footerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        double bottom() const;
    };
    void ensureData();
    void loadData();
    void computeGeometry();
    void layoutVisible();
    void enqueue(IndexPath path, const std::shared_ptr<TableViewCell>& cell);
    void remapCells(const std::function<std::optional<IndexPath>(IndexPath)>& map);
    bool checkCounts(const std::vector<int>& expected);

    Style style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44, headerHeight_ = 22, footerHeight_ = 22, estimatedRowHeight_ = 0;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> tableHeader_, tableFooter_, backgroundView_;
    bool allowsSelection_ = true, allowsMultiple_ = false, editing_ = false;
    bool allowsSelectionDuringEditing_ = false;

    bool loaded_ = false;
    std::vector<int> counts_;
    std::vector<SectionGeometry> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<int, std::shared_ptr<View>> headers_, footers_;
    std::set<IndexPath> selected_;
    ReusePool<TableViewCell> pool_;
    std::optional<IndexPath> deleteConfirmation_;
    bool layingOut_ = false;
    double geometryWidth_ = -1;
};

}  // namespace platform::ui

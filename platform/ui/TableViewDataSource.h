#pragma once
#include <memory>
#include <string>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

class TableView;
class TableViewCell;
class View;

enum class TableViewCellEditingStyle { None, Delete, Insert };

// What a table asks for its rows. Only the rows per section and the cell are required.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::string tableViewTitleForHeaderInSection(TableView&, int section) { (void)section; return {}; }
    // Rows may be edited (swipe to delete) only when this answers true.
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) { return false; }
    virtual void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// What a table tells and asks its delegate, besides the scroll view's calls. A height of less than 0
// means "not answered": the table's own value applies.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual double tableViewHeightForHeaderInSection(TableView&, int section) { (void)section; return -1; }
    virtual double tableViewHeightForFooterInSection(TableView&, int section) { (void)section; return -1; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int section) { (void)section; return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int section) { (void)section; return nullptr; }
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void tableViewDidEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButton(TableView&, IndexPath) { return "Delete"; }
};

}  // namespace platform::ui

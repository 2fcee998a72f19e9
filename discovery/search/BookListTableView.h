#pragma once
// The table of comics shown by the comic list screen and the classification results: one 106-point
// row per reply dictionary, each filled into a BooksListItemView, with the hot marker on the comics
// of the cached hot list. The owner hands the rows in (resetDataSource / appendDataSource, then
// reloadData) and is told of taps through `target`; the table opens nothing itself.
#include <memory>

#include "discovery/search/BookListTableViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

class BookListTableView : public platform::ui::TableView,
                          public platform::ui::TableViewDataSource,
                          public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "reuseIdetify";
    static constexpr long kItemViewTag = 207;
    static constexpr double kRowHeight = 106;

    // The table with a clear empty footer view, so that no separators show below the last row.
    explicit BookListTableView(const platform::Rect& frame = {}, Style style = Style::Plain);

    std::shared_ptr<BookListTableViewDelegate> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<BookListTableViewDelegate> target) { target_ = std::move(target); }

    // Makes the table its own data source and delegate; a non-empty array replaces the rows, an
    // empty or missing one (or one that is no array) keeps them. No reload.
    void resetDataSource(const platform::Value& rows);
    // A non-empty array is added after the rows; anything else changes nothing. No reload.
    void appendDataSource(const platform::Value& rows);
    const platform::Value& curDataArray() const { return curDataArray_; }

    // The ids (texts) of the hottest comics; while none is held, the object cache's
    // "kHotComicsTop20Key" is read again on every call.
    const platform::Value& hotComicsList();

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                               platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath indexPath) override;

    std::string className() const override { return "BookListTableView"; }

private:
    bool isHot(const platform::Value& item);

    std::weak_ptr<BookListTableViewDelegate> target_;
    platform::Value curDataArray_ = platform::Value::array();
    platform::Value hotComicsList_ = platform::Value::array();
};

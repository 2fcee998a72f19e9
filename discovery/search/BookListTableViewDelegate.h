#pragma once
// What a comic list table tells its owner: a tapped row. The owner decides what the tap opens.
#include "platform/ui/UITypes.h"

class BookListTableView;

class BookListTableViewDelegate {
public:
    virtual ~BookListTableViewDelegate() = default;
    virtual void bookListTableView(BookListTableView& tableView, platform::ui::IndexPath didSelectedRowAtIndexPath) = 0;
};

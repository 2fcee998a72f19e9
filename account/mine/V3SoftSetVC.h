#pragma once
// The settings screen "软件设置": six reading switches with the meaning of their state ("阅读设置"),
// three switches of downloads and reminders and the row that shows and clears the caches ("操作设置").
// The cache row shows the size of the reader's page image cache, measured on the global queue; a
// tap asks before removing that folder and emptying the object cache. It reacts while the image
// cache holds anything or the object cache holds any entry, never while the size is measured.
#include <memory>
#include <vector>

#include "account/mine/SoftSetInfoModel.h"
#include "frame/BaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class TableView;
}

class V3SoftSetVC : public BaseVC,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public platform::ui::AlertViewDelegate {
public:
    ~V3SoftSetVC() override;

    void viewDidLoad() override;

    // The rows of both sections, as the screen shows them.
    static std::vector<std::vector<SoftSetInfoModel>> rows();
    // The cache size in megabytes; −1 while it is being measured.
    double spaceSize() const { return spaceSize_; }
    const std::vector<std::vector<SoftSetInfoModel>>& items() const { return items_; }

    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    std::string tableViewTitleForHeaderInSection(platform::ui::TableView&, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override;
    // The section's title in grey over the table's background.
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView&, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::AlertView> alertView;

private:
    void measureCache();
    void clearCache();
    void showSpaceSize();

    std::vector<std::vector<SoftSetInfoModel>> items_;
    double spaceSize_ = -1;
};

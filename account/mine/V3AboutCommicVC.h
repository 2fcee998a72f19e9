#pragma once
// The about screen "关于Pellivar": the application's icon and version, and the rows of the
// disclaimer, the about-us page and the store page to rate the application on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseVC.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class ImageView;
class Label;
class TableView;
}  // namespace platform::ui

class V3AboutCommicVC : public BaseVC,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate {
public:
    void viewDidLoad() override;

    // "v" and the application's version name, as the screen and the about-us page show it.
    static std::string versionText();
    // The store page of the rating row, when the configuration holds an http or https address.
    static std::optional<std::string> storePageAddress();

    const std::vector<std::string>& items() const { return items_; }

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> headerView;
    std::weak_ptr<platform::ui::ImageView> iconImage;
    std::weak_ptr<platform::ui::Label> versionLabel;

private:
    void buildHeader();
    std::vector<std::string> items_;
};

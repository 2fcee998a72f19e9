#pragma once
// The deliveries made for one comic ("投递详情"): who delivered which chapter, and when, with a
// button at the bottom that opens the page explaining how to deliver.
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DeliveryModel.h"
#include "frame/BaseVC.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class Button;
class TableView;
}  // namespace platform::ui

class DetailDeliveryVC : public BaseVC,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";

    void setBigBookId(const std::string& bigBookId) { bigBookId_ = bigBookId; }
    const std::string& bigBookId() const { return bigBookId_; }
    const std::vector<DeliveryModel>& dataArr() const { return dataArr_; }

    void viewDidLoad() override;
    // Asks the server for the deliveries again.
    void loadData();
    void deliveryStyleButtonTapped();

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Button> deliveryStyleButton;

private:
    std::string bigBookId_;
    std::vector<DeliveryModel> dataArr_;
};

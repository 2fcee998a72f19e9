#pragma once
// The mine tab: a header with the signed-in user's avatar and nickname (or the login prompt) over
// three rows (share the application, "求书&反馈", about), and the settings button in the shared
// navigation bar. The header opens the account page or the login screen, except in review mode,
// where it does nothing and loads no avatar. The header follows GlobalUserInfo each time the tab
// comes into view.
#include <memory>
#include <vector>

#include "account/mine/MineCellModel.h"
#include "frame/TabScreens.h"
#include "platform/ui/TableViewDataSource.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
class NavigationItem;
class TableView;
}  // namespace platform::ui

class V3MineVC : public BaseVC,
                 public TabScreen,
                 public platform::ui::TableViewDataSource,
                 public platform::ui::TableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setLeftNavigationBarItem() override;
    void setRightNavigationBarItem() override;
    void refreshNavigationV() override;

    void refreshUserLoginStatus();
    void headerTapped();
    // The text shared by the share row: the application's share text with the share link.
    static std::string shareText();
    static std::vector<std::vector<MineCellModel>> rows();

    int numberOfSectionsInTableView(platform::ui::TableView&) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    double tableViewHeightForFooterInSection(platform::ui::TableView&, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

    bool isLogin = false;
    std::vector<std::vector<MineCellModel>> items;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> headerView;
    std::weak_ptr<platform::ui::ImageView> iconImageView;
    std::weak_ptr<platform::ui::Label> nameLabel, loginLabel;
    std::weak_ptr<platform::ui::Button> headerButton;

private:
    void createUI();
    void createTableView();
    void createButtonAction();
    // The navigation item the bar shows: the tab bar's shared one, or this screen's own.
    platform::ui::NavigationItem& barItem();
};

#pragma once
// The downloaded chapters of one book (a comic at one source station): the book's name as title, an
// edit button on the navigation bar, a strip of three tabs (every chapter, the finished ones, the
// unfinished ones) with the chapter counts and a "查看空间" button, the chapter list of the selected
// tab below it, and in edit mode a bar of four bulk actions at the bottom. The space button shows
// for 2 s how much the downloads take and how much room is left.
#include <memory>
#include <string>

#include "frame/BaseVC.h"
#include "library/screens/DownloadTabView.h"
#include "library/screens/VDownloadTableViewController.h"

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class VDownloadDetailViewController : public BaseVC,
                                      public DownloadTabViewDelegate,
                                      public VDownloadTableViewControllerDelegate {
public:
    static constexpr double kNavigationBottom = 64;
    static constexpr double kStripHeight = 40;
    static constexpr double kOperationBarHeight = 54;
    static constexpr double kEditAnimationSeconds = 0.3;
    static constexpr double kSpaceOverlaySeconds = 2.0;

    VDownloadDetailViewController();
    ~VDownloadDetailViewController() override;

    // Set by the opener before the screen shows.
    long long bookID = 0;
    std::string bookName;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setRightNavigationBarItem() override;

    // Reloads the chapter counts in the tab titles.
    void refreshTab();
    // Toggles edit mode.
    void rightButtonTapped();
    // Shows the disk-space overlay for 2 s.
    void showSpaceButtonTapped();
    // The operation bar's actions.
    void allSelectDownloadBookPart();
    void pauseDownloadTask();
    void deleteDownloadBookPart();
    void startDownloadTask();

    void downloadTabViewDidSelectIndex(DownloadTabView& tabView, int index) override;
    void onPartSuccess() override;
    void onDeleteWithIsFinish(bool isFinish) override;
    void onPartsChanged() override;

    std::shared_ptr<VDownloadTableViewController> detailTableController;
    std::shared_ptr<DownloadTabView> menuTabView;
    std::shared_ptr<platform::ui::Button> editBtn;
    std::shared_ptr<platform::ui::View> operationView;
    std::shared_ptr<platform::ui::Button> allDeleteBtn;
    std::shared_ptr<platform::ui::Button> spaceBtn;
    std::shared_ptr<platform::ui::View> remainSpaceView;
    std::shared_ptr<platform::ui::Label> downloadedSpaceLabl;
    std::shared_ptr<platform::ui::Label> freeSpaceLabel;

private:
    void creatOperationView();
    std::shared_ptr<platform::ui::Button> operationButton(int index, const std::string& title,
                                                          void (VDownloadDetailViewController::*action)());
    std::weak_ptr<VDownloadDetailViewController> weakSelf();
};

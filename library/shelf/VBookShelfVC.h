#pragma once
// The first tab: the reader's bookshelf. Three segment buttons (history, collection, download) in
// the title view, a left button that switches between list and cover grid (and in edit mode
// removes everything) and a right button that enters and leaves edit mode, all on the tab bar
// controller's navigation item. It hosts the history and collection lists for its whole life and
// the download list once the download segment has something to show, and answers the lists: it
// opens comics, continues reading (or opens a comic's circle through CircleListJumpHelper) and follows advertisements.
#include <functional>
#include <memory>
#include <string>

#include "frame/BaseVC.h"
#include "frame/TabScreens.h"
#include "library/shelf/CollectionAndHistoryVCDelegate.h"

class CollectionAndHistoryVC;
namespace platform::ui {
class BarButtonItem;
class Button;
class Control;
class View;
class ViewController;
}  // namespace platform::ui

class VBookShelfVC : public BaseVC, public TabScreen, public CollectionAndHistoryVCDelegate {
public:
    static constexpr int kStatusHistory = 0;
    static constexpr int kStatusCollection = 1;
    static constexpr int kStatusDownload = 2;
    static constexpr const char* kAlertTitle = "Pellivar";
    static constexpr const char* kRemoveAllMessage = "您确定要移除所有漫画吗？";
    static constexpr const char* kMobileDataMessage = "当前为非WiFi网络，续读将消耗流量。是否续读？";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kNetworkErrorSeconds = 1.2;
    // Where the download list's view starts.
    static constexpr double kDownloadListTop = 64;

    // The download segment's content, made the first time the segment has comics to show. The
    // factory gets what the content reports: a finished bulk operation (acts as a tap on the right
    // button) and a screen to push.
    struct DownloadList {
        std::shared_ptr<platform::ui::ViewController> controller;
        std::function<void(bool show)> operationBarShow;
    };
    using OperationFinished = std::function<void()>;
    using Jump = std::function<void(const std::shared_ptr<platform::ui::ViewController>& screen)>;
    using DownloadListFactory = std::function<DownloadList(OperationFinished operationFinished, Jump jump)>;
    // Replaces the factory of the download list (empty: a plain stand-in screen).
    static void setDownloadListFactory(DownloadListFactory factory);

    ~VBookShelfVC() override;

    int selectedStatus = kStatusCollection;
    bool isEditMode = false;
    std::shared_ptr<platform::ui::View> customNavigationV;
    std::shared_ptr<platform::ui::Button> histroyBtn;
    std::shared_ptr<platform::ui::Button> collectBtn;
    std::shared_ptr<platform::ui::Button> downloadBtn;
    std::shared_ptr<platform::ui::Button> leftBtn;
    std::shared_ptr<platform::ui::Button> rightBtn;
    std::shared_ptr<CollectionAndHistoryVC> historyOrCollectVC;
    std::shared_ptr<platform::ui::ViewController> downloadVC;
    DownloadList downloadList;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshNavigationV() override;
    void setLeftNavigationBarItem() override;
    void setRightNavigationBarItem() override;

    void changeSlectedSegmentWithBtn(const std::shared_ptr<platform::ui::Button>& btn);
    void setupDownloadView();
    void leftButtonTapped(platform::ui::Control& sender);
    void rightButtonTapped(platform::ui::Control& sender);
    // The comic's chapter read, opened in the reader. The latest chapter's name the row showed is
    // not written back: it is the stored one, or older than one stored since the list was drawn.
    void continueReadBigBookID(const std::string& bigBookId, const std::string& bigBookName);
    void enterToBookReader(const std::string& bigBookId, const std::string& bigBookName);

    // ---- the lists' delegate ----
    void collectionAndHistoryVC(CollectionAndHistoryVC& vc,
                                const std::vector<std::shared_ptr<BookShelfBookItem>>& needRefreshNavStatusWithArray) override;
    int bookShelfStatusForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) override;
    bool bookShelfIsEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) override;
    void bookShelfNeedExitEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC& vc) override;
    void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::string& didSelectedComicWithBigbookId) override;
    void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::string& didTapContinueReadButtonWithBigbookId,
                                const std::string& bookName, const std::string& updatePartName) override;
    void collectionAndHistoryVC(CollectionAndHistoryVC& vc, const std::shared_ptr<AdvertiseItem>& didTapAd) override;

private:
    std::shared_ptr<VBookShelfVC> self();
    void setXibImage();
    void creatBtnAction();
    void setupHistoryOrCollectVC();
    void installTitleView();
    std::shared_ptr<platform::ui::Button> makeBarButton();
};

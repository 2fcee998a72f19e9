#pragma once
// The chapter download chooser: every chapter of one station book as a tile in a grid, the chapters
// already in the download tables marked and not pickable, sorting, picking one by one or all at
// once, the count or total size of the picks, a confirmation (and a second one on mobile data with
// the Wi-Fi-only setting on), then the picks handed to the download manager. It stays open after a
// hand-over so that more chapters can be added; a pick whose download row could not be stored (a
// full disk) stays picked to be asked for again, and the success message is shown only when every
// pick was stored. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/BookPart.h"
#include "frame/BaseVC.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewDataSource.h"

namespace platform::ui {
class Button;
class CollectionView;
class Label;
class View;
}  // namespace platform::ui

class VDetailDownloadVC : public BaseVC,
                          public platform::ui::CollectionViewDataSource,
                          public platform::ui::CollectionViewDelegateFlowLayout,
                          public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "ItemCell";
    static constexpr long kConfirmAlertTag = 100;
    static constexpr long kMobileDataAlertTag = 101;
    static constexpr const char* kAlertTitle = "Pellivar";
    static constexpr const char* kNothingPicked = "请选择需下载的章节！";
    static constexpr const char* kAlreadyQueued = "本章节已在下载队列中！";
    static constexpr const char* kQueuedToast = "添加下载任务成功！\n请在“书架-下载”中管理查看";
    static constexpr const char* kQueueFailedToast = "添加下载任务失败，请重试";

    // The chapters, copied, in the order the detail page lists them.
    explicit VDetailDownloadVC(std::vector<BookPart> dataArray);
    static std::shared_ptr<VDetailDownloadVC> initWithDataArray(std::vector<BookPart> dataArray);
    // The chooser from the detail page's parameters: {"bookPartList": [chapter dictionaries as
    // PushHelper::bookPartDictionary writes them], "bigBookId", "bookId", "bookName", "sourceName",
    // "updatePartName"}.
    static std::shared_ptr<VDetailDownloadVC> fromParameters(const platform::Value& params);
    ~VDetailDownloadVC() override;

    // Inputs, set before the screen is shown.
    long long bigBookId = 0;
    long long bookId = 0;
    std::string bookName;
    std::string sourceName;
    std::string updatePartName;

    // Outlets.
    std::shared_ptr<platform::ui::View> containerView;
    std::shared_ptr<platform::ui::Label> sourceLabel;
    std::shared_ptr<platform::ui::Button> sortButton;
    std::shared_ptr<platform::ui::CollectionView> collectionView;
    std::shared_ptr<platform::ui::Label> downloadLabel;
    std::shared_ptr<platform::ui::Button> chooseAll;
    std::shared_ptr<platform::ui::Button> startDownload;

    // State, read by tests and the host.
    const std::vector<std::shared_ptr<BookPart>>& dataArray() const { return dataArray_; }
    const std::vector<std::string>& allDownloadDataArray() const { return allDownloadDataArray_; }
    const std::vector<std::shared_ptr<BookPart>>& selectedPartsArray() const { return selectedPartsArray_; }
    long long selectedCount() const { return selectedCount_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Actions.
    void refreshDownloadedBooks();
    void sortData();
    void chooseAllClick();
    void startDownloadClick();
    void refreshOperationBar();
    void download();

    // The bar's text for picks of these sizes (megabytes) in pick order.
    static std::string operationBarText(const std::vector<float>& pickSizes);

    // --- grid ---
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                          platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;

    // --- alerts ---
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

private:
    void buildViews();
    bool isDownloading(const BookPart& part) const;
    bool isPicked(const std::shared_ptr<BookPart>& part) const;

    std::vector<std::shared_ptr<BookPart>> dataArray_;
    std::vector<std::string> allDownloadDataArray_;
    std::vector<std::shared_ptr<BookPart>> selectedPartsArray_;
    long long selectedCount_ = 0;
};

// Registers the chooser under ScreenKind::DetailDownload.
void registerDetailDownloadScreen();

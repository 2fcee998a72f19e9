#pragma once
// The sticker pack list the sticker panel opens with its download-more button: a back button and a
// table of the packs to download, first from the object cache ("RemoteStampList"), then from the
// pack list request. It covers the screen; the back button removes it. Downloads started here go
// on after it closes.
#include <memory>
#include <vector>

#include "core/net/TarnStampDownloadItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

class TarnStampDownloadView : public platform::ui::View,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kCacheKey = "RemoteStampList";
    static constexpr const char* kCellIdentifier = "TarnStampDownloadViewCell";
    static constexpr const char* kLoadFailedText = "加载数据失败，请稍后再试";

    // A list sized to the screen, loading its packs.
    static std::shared_ptr<TarnStampDownloadView> init();

    std::shared_ptr<platform::ui::Button> backToStampViewButton() const { return backToStampViewButton_.lock(); }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_.lock(); }
    const std::vector<std::shared_ptr<TarnStampDownloadItem>>& dataList() const { return dataList_; }

    void loadRemoteStampList();

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                               platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

    TarnStampDownloadView();

private:
    void build();

    std::weak_ptr<platform::ui::Button> backToStampViewButton_;
    std::weak_ptr<platform::ui::TableView> tableView_;
    std::vector<std::shared_ptr<TarnStampDownloadItem>> dataList_;
};

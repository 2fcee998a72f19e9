#pragma once
// One chapter of the chapter download list: its name, the finished and total page counts, a progress
// bar and an operation button whose picture follows the chapter's download status (0, 3 pause; 1, 2,
// 4, 5 pending; 6 start). The cell keeps its row's values as texts, as the list copied them in. In
// edit mode a selection circle shows on the left. Built by the interface description
// "VDownloadDetailCell".
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {
class Button;
class Label;
class ProgressView;
}  // namespace platform::ui

class VDownloadDetailCell;

class VDownloadDetailCellDelegate {
public:
    virtual ~VDownloadDetailCellDelegate() = default;
    virtual void onTapOperDownloadTask(VDownloadDetailCell& cell, long status) = 0;
};

class VDownloadDetailCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VDownloadDetailCell";
    static constexpr const char* kNoNetworkMessage = "网络错误,请稍后再试";
    static constexpr double kNoNetworkMessageSeconds = 2.0;
    static constexpr const char* kAlertTitle = "Pellivar";
    static constexpr const char* kMobileDataMessage = "当前为非WiFi网络，继续下载将消耗流量。是否继续下载？";
    static constexpr double kRowHeight = 70;

    VDownloadDetailCell();
    // Registers the interface description once.
    static void registerNib();

    // The cell's appearance (the description's set-up).
    void awakeFromNib();

    // --- the row's values as texts ---
    std::string bookId, partId, partNumber, pageTotal;
    std::string partUrl, partVersion, partName, partSize;
    std::int64_t finishPage = 0;
    platform::ui::IndexPath indexpath{0, 0};
    void setDelegate(std::weak_ptr<VDownloadDetailCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Each acts only when the text differs from the one stored.
    void setStates(const std::string& states);
    void setProgress(const std::string& progress);
    void setDownloadDetailInfo(const std::string& info);
    const std::string& states() const { return states_; }
    const std::string& progress() const { return progress_; }
    const std::string& downloadDetailInfo() const { return downloadDetailInfo_; }

    // Fills (true) or clears the selection circle.
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    // Shows or hides the selection circle.
    void setSelectionCircleVisible(bool visible);

    // The operation button's tap: the no-network message, the mobile-data question, or the delegate.
    void onTapOperBtn();
    void handleTap(long status);

    std::shared_ptr<platform::ui::Label> lblPartNumber, lblDownloadDetailInfo;
    std::shared_ptr<platform::ui::Button> btnOper;
    std::shared_ptr<platform::ui::ProgressView> progressShow;
    std::shared_ptr<platform::ui::View> selectV;

    void layoutSubviews() override;
    std::string className() const override { return "VDownloadDetailCell"; }

private:
    std::weak_ptr<VDownloadDetailCellDelegate> delegate_;
    std::string states_, progress_, downloadDetailInfo_;
    bool checked_ = false;
};

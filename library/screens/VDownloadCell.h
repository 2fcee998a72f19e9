#pragma once
// A row of the download list: one comic's cover, name, finished-chapter count, progress bar and
// state button; in edit mode an overlay and a check mark over it.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
class ProgressView;
class View;
}  // namespace platform::ui

class VDownloadCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VDownloadCell";

    VDownloadCell();
    // Registers the row's interface description (once).
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> book_img;
    std::shared_ptr<platform::ui::Label> lblBookName;
    std::shared_ptr<platform::ui::Label> lbldownloadBrief;        // the state text
    std::shared_ptr<platform::ui::Label> lblfinishDownloadBrief;  // the finished count
    std::shared_ptr<platform::ui::View> cover;                    // the edit-mode overlay
    std::shared_ptr<platform::ui::Button> checkBtn;
    std::shared_ptr<platform::ui::Button> statusBtn;
    std::shared_ptr<platform::ui::ProgressView> downloadProgress;

    // The state button's action.
    std::function<void()> operationBtnBlock;

    const std::string& bookID() const { return bookID_; }
    void setBookID(const std::string& id) { bookID_ = id; }
    const std::string& bookName() const { return bookName_; }
    void setBookName(const std::string& name);
    const std::string& downloadBriefInfo() const { return downloadBriefInfo_; }
    void setDownloadBriefInfo(const std::string& text);
    const std::string& finishDownloadBriefInfo() const { return finishDownloadBriefInfo_; }
    void setFinishDownloadBriefInfo(const std::string& text);
    bool checked() const { return checked_; }
    // "shelf_checked" or "shelf_unchecked" on the check mark.
    void setChecked(bool checked);
    bool showCoverAndCheckButton() const { return showCover_; }
    // Shows or hides the overlay and the check mark together.
    void setShowCoverAndCheckButton(bool show);

    void operationBtnClick();

    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;
    std::string className() const override { return "VDownloadCell"; }

private:
    std::string bookID_, bookName_, downloadBriefInfo_, finishDownloadBriefInfo_;
    bool checked_ = false;
    bool showCover_ = false;
};

#pragma once
// One row of the sticker pack list: the pack's icon, title and description, and its download
// button, progress bar or delete button as the pack's state says (not downloaded, downloading,
// downloaded). A download belongs to its pack, not to the row: a row bound to a pack whose
// download runs shows its progress, and a download goes on when its row is reused or gone.
#include <memory>

#include "core/net/TarnStampDownloadItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableViewCell.h"

class TarnStampDownloadViewCell : public platform::ui::TableViewCell {
public:
    static constexpr double kRowHeight = 70;

    TarnStampDownloadViewCell();

    void setItem(const std::shared_ptr<TarnStampDownloadItem>& item);
    const std::shared_ptr<TarnStampDownloadItem>& item() const { return item_; }

    std::shared_ptr<platform::ui::ImageView> iconView() const { return iconView_; }
    std::shared_ptr<platform::ui::Label> mainTitle() const { return mainTitle_; }
    std::shared_ptr<platform::ui::Label> subTitle() const { return subTitle_; }
    std::shared_ptr<platform::ui::Button> downloadButton() const { return downloadButton_; }
    std::shared_ptr<platform::ui::Button> deleteButton() const { return deleteButton_; }
    std::shared_ptr<platform::ui::ProgressView> progressView() const { return progressView_; }

    void layoutSubviews() override;

private:
    void createButtonAction();
    void download();
    void deletePack();
    // Shows the buttons and the bar as the pack's state says, and follows its running download.
    void showState();

    std::shared_ptr<TarnStampDownloadItem> item_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::shared_ptr<platform::ui::Label> mainTitle_;
    std::shared_ptr<platform::ui::Label> subTitle_;
    std::shared_ptr<platform::ui::Button> downloadButton_;
    std::shared_ptr<platform::ui::Button> deleteButton_;
    std::shared_ptr<platform::ui::ProgressView> progressView_;
    bool actionsMade_ = false;
};

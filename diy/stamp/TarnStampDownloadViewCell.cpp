/*
 * Shows one sticker pack with the control its state allows: download, delete or a progress bar.
 * setItem() fills the row and calls showState(), which works out afresh what to show from the
 * pack's paths, its running download and the downloaded packs' records. Both button actions and
 * the end of a download come back to showState(), so the row keeps no state flag that could
 * disagree with those sources. A cell can be given another pack at any time, so the download's
 * callbacks check which one it shows.
 */
#include "diy/stamp/TarnStampDownloadViewCell.h"

#include "core/util/UIControlBlock.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/net/ImageViewWebCache.h"

namespace ui = platform::ui;

TarnStampDownloadViewCell::TarnStampDownloadViewCell() : ui::TableViewCell(Style::Default) {
    setSelectionStyle(SelectionStyle::None);
    iconView_ = ui::make<ui::ImageView>(ui::Rect{12, 10, 50, 50});
    mainTitle_ = ui::make<ui::Label>(ui::Rect{74, 12, 160, 22});
    mainTitle_->setFont(platform::Font::systemFontOfSize(16));
    subTitle_ = ui::make<ui::Label>(ui::Rect{74, 38, 160, 18});
    subTitle_->setFont(platform::Font::systemFontOfSize(12));
    subTitle_->setTextColor(platform::Color::rgb(153, 153, 153));
    // The x of 0 here and for the delete button and bar is provisional: layoutSubviews() aligns
    // them to the right edge.
    downloadButton_ = ui::make<ui::Button>(ui::Rect{0, 20, 60, 30});
    downloadButton_->setTitle("下载", ui::ControlStates::Normal);
    downloadButton_->setTitleColor(platform::Color::rgb(161, 199, 24), ui::ControlStates::Normal);
    deleteButton_ = ui::make<ui::Button>(ui::Rect{0, 20, 60, 30});
    deleteButton_->setTitle("删除", ui::ControlStates::Normal);
    deleteButton_->setTitleColor(platform::Color::rgb(230, 80, 90), ui::ControlStates::Normal);
    progressView_ = ui::make<ui::ProgressView>(ui::Rect{0, 34, 70, 2});
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             iconView_, mainTitle_, subTitle_, downloadButton_, deleteButton_, progressView_}) {
        contentView()->addSubview(view);
    }
    // All three stay hidden until showState() knows the pack's state.
    downloadButton_->setHidden(true);
    deleteButton_->setHidden(true);
    progressView_->setHidden(true);
}

void TarnStampDownloadViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // With a content view 320 wide, right is 308: the 60-wide buttons start at 248, the 70-wide
    // bar at 238, and the texts get 308 - 80 - 74 = 154.
    const double right = contentView()->width() - 12;
    downloadButton_->setX(right - downloadButton_->width());
    deleteButton_->setX(right - deleteButton_->width());
    progressView_->setX(right - progressView_->width());
    // The 80 covers the widest control, the 70-wide bar, and a gap of 10; a very narrow row gives
    // 0 instead of a negative width.
    const double textWidth = std::max(0.0, right - 80 - mainTitle_->x());
    mainTitle_->setWidth(textWidth);
    subTitle_->setWidth(textWidth);
}

// Called from setItem() and not from the constructor, because shared_from_this() needs an owner
// first; the flag keeps a reused row from registering its handlers again.
void TarnStampDownloadViewCell::createButtonAction() {
    if (actionsMade_) return;
    actionsMade_ = true;
    // The buttons belong to the row: their callbacks hold it weakly.
    std::weak_ptr<TarnStampDownloadViewCell> weak = std::static_pointer_cast<TarnStampDownloadViewCell>(shared_from_this());
    handleControlEvent(*downloadButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto cell = weak.lock()) cell->download();
    });
    handleControlEvent(*deleteButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto cell = weak.lock()) cell->deletePack();
    });
}

void TarnStampDownloadViewCell::setItem(const std::shared_ptr<TarnStampDownloadItem>& item) {
    createButtonAction();
    item_ = item;
    // Without an item the texts and picture stay as they were, and both button actions return
    // early.
    if (!item_) return;
    platform::net::setImageWithURL(iconView_, item_->icon, platform::Image::named("circle_ad_placeholder"));
    mainTitle_->setText(item_->mainTitle);
    subTitle_->setText(item_->subTitle);
    showState();
}

// For a pack with a place on disk exactly one control shows: the bar while a download runs, else
// delete when it is recorded as downloaded, else download. A recorded pack being downloaded again
// therefore shows the bar.
void TarnStampDownloadViewCell::showState() {
    const bool hasPlace = item_ && stamp::packPathsFor(*item_).has_value();
    auto running = item_ ? stamp::StampPackDownload::running(item_->icon) : nullptr;
    // hasPlace comes first because it is true only with an item, which makes reading item_->icon
    // valid.
    const bool downloaded =
        hasPlace && TarnStampDownloadStatusTool::sharedStampDownloadStatus().isDownloadedByIconUrl(item_->icon);
    // A pack without an icon or archive address has no place on disk: no button at all.
    downloadButton_->setHidden(!hasPlace || running || downloaded);
    deleteButton_->setHidden(!hasPlace || running || !downloaded);
    progressView_->setHidden(!running);
    if (!running) return;
    // A row that appears in mid-download starts at the last known fraction, without waiting for
    // the next report.
    progressView_->setProgress(running->lastFraction());
    // The row follows the pack's download while it shows that pack.
    std::weak_ptr<TarnStampDownloadViewCell> weak = std::static_pointer_cast<TarnStampDownloadViewCell>(shared_from_this());
    // Copied, because item_ may change before a callback runs: if the row has moved from pack A to
    // pack B, A's progress no longer matches and is ignored.
    const std::string icon = item_->icon;
    running->setProgressHandler([weak, icon](double fraction) {
        auto cell = weak.lock();
        if (cell && cell->item_ && cell->item_->icon == icon) cell->progressView_->setProgress(fraction);
    });
    running->setCompletion([weak, icon](const std::string&) {
        auto cell = weak.lock();
        // The pack is unpacked and recorded, or its folder is gone: the row shows which.
        if (cell && cell->item_ && cell->item_->icon == icon) cell->showState();
    });
}

void TarnStampDownloadViewCell::download() {
    if (!item_) return;
    // When start() returns false the row is left as it is; otherwise showState() looks up the
    // running download and attaches the callbacks.
    if (!stamp::StampPackDownload::start(*item_, {})) return;
    // Clears a fraction left from an earlier download in this row before the bar can be shown.
    progressView_->setProgress(0);
    showState();
}

void TarnStampDownloadViewCell::deletePack() {
    if (!item_) return;
    // The row shows what the records hold either way: a pack not deleted stays downloaded.
    (void)stamp::StampPackDownload::deletePack(*item_);
    showState();
}

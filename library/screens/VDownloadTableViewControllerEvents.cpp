// The chapter list's answers to its cells' operation buttons and to the download manager's events.
#include <nlohmann/json.hpp>

#include "catalogue/PushHelper.h"
#include "core/store/BookPart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/ViewUtils.h"
#include "core/util/ValuePath.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/screens/DownloadEventIds.h"
#include "library/screens/VDownloadTableViewController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

void VDownloadTableViewController::onTapOperDownloadTask(VDownloadDetailCell& cell, long status) {
    const int index = cell.indexpath.row;
    if (index < 0 || index >= static_cast<int>(downloadDataArr_.size())) return;
    const auto row = downloadDataArr_[static_cast<std::size_t>(index)];
    const long long bookId = leadingInteger(cell.bookId);
    const long long partId = leadingInteger(cell.partId);
    DPartModel part;
    part.bookID = bookId;
    part.partID = partId;
    part.partUrl = std::make_shared<const std::string>(cell.partUrl.empty() ? "null" : cell.partUrl);
    part.partVersion = std::make_shared<const std::string>(cell.partVersion.empty() ? "1" : cell.partVersion);

    auto& manager = DEradazManager::getInstance();
    const int before = storedStatus(partId);
    // A change the tables could not keep (a full disk) leaves the chapter as they hold it, and the
    // row with it; the screen says it failed.
    const char* failed = nullptr;
    switch (status) {
        case PartDownloadStatus::Queued:
            if (!manager.pauseUrlsDownloadByBookID(bookId, partId)) failed = DEradazManager::kPauseFailedMessage;
            showOperationResult(*row, before, PartDownloadStatus::PausedBeforeList);
            break;
        case PartDownloadStatus::PausedBeforeList:
        case PartDownloadStatus::ListFailed:
            if (!manager.downloadPartsByBookID(bookId, {part})) failed = DEradazManager::kStartFailedMessage;
            showOperationResult(*row, before, PartDownloadStatus::Queued);
            break;
        case PartDownloadStatus::Downloading:
            if (!manager.pauseTasksByBookID(bookId, partId)) failed = DEradazManager::kPauseFailedMessage;
            showOperationResult(*row, before, PartDownloadStatus::Paused);
            break;
        case PartDownloadStatus::Paused:
        case PartDownloadStatus::EndedWithFailures:
            // Resumed and its failed pages retried in one step: the screen's word is the step's.
            if (!manager.resumeTasksByBookID(bookId, part)) failed = DEradazManager::kStartFailedMessage;
            showOperationResult(*row, before, PartDownloadStatus::Downloading);
            break;
        case PartDownloadStatus::Finished:
            jumpToBookReaderWithCell(cell);
            break;
        default:
            break;
    }
    // A toast, which leaves the rows to be tapped again at once.
    if (failed) ViewUtils::showToast(failed);
    if (table_) table_->reloadData();
}

void VDownloadTableViewController::jumpToBookReaderWithCell(const VDownloadDetailCell& cell) {
    BookPart part;
    part.part_id = cell.partId;
    part.partnumber = leadingInteger(cell.partNumber);
    part.partsize = static_cast<float>(leadingReal(cell.partSize));
    part.totalpage = leadingInteger(cell.pageTotal);
    part.partName = cell.partName;
    part.partVersion = cell.partVersion.empty() ? std::string("1") : cell.partVersion;

    const long long bigBookId = DBOperator_bigbook_source_info::queryBigBookIdWithBookId(bookID_);
    if (bigBookId < 1) return;
    long long page = 1;
    if (DBOperator_read_history::isReadHistoryExistWithBookId(bookID_)) {
        if (auto history = DBOperator_read_history::getRecentReadHistoryWithBookID(bookID_)) {
            if (leadingInteger(strValue(*history, "part_number", "")) == part.partnumber)
                page = leadingInteger(strValue(*history, "page_number", ""));
        }
    }
    // The latest chapter's name stays as stored: reading it here to write it back would only turn a
    // row without one into the text "未获取到最近更新".
    PushHelper::push2BookReaderWithNav(shared_from_this(), std::to_string(bigBookId), std::to_string(bookID_), bookName_,
                                       part, page, true, true, part.partVersion, std::nullopt, std::nullopt);
}

std::optional<DPartModel> VDownloadTableViewController::storedRow(long long partId) const {
    auto parts = DBOperator_part_download_table::queryDownloadPartsByBookID(bookID_);
    std::erase_if(parts, [partId](const DPartModel& part) { return part.partID != partId; });
    if (parts.empty()) return std::nullopt;
    DEradazManager::getInstance().showUnrecordedEnds(parts);
    return parts.front();
}

int VDownloadTableViewController::storedStatus(long long partId) const {
    const auto row = storedRow(partId);
    return row ? row->status : -1;
}

void VDownloadTableViewController::showOperationResult(DPartModel& row, int before, int changed) const {
    const int after = storedStatus(row.partID);
    // Nothing stored: the chapter is as it was, and so is its row, as the tables hold it.
    row.status = after == before && after != changed && after >= 0 ? after : changed;
}

std::string VDownloadTableViewController::partKey(const DPartModel& part) const {
    return DEradazCommon::partFullIDByBookID(bookID_, part.partID);
}

std::shared_ptr<DPartModel> VDownloadTableViewController::rowForPartEvent(const platform::Notification& notification) const {
    const auto id = downloadevents::userInfoText(notification, DEradazCommon::kUserInfoKeyPartFullID);
    if (!id || !downloadevents::decimalFields(*id, 2)) return nullptr;
    for (const auto& row : downloadDataArr_)
        if (partKey(*row) == *id) return row;
    return nullptr;
}

void VDownloadTableViewController::onAllTaskPause(const platform::Notification&) {
    for (const auto& row : downloadDataArr_) {
        if (row->status == PartDownloadStatus::Queued) row->status = PartDownloadStatus::PausedBeforeList;
        else if (row->status == PartDownloadStatus::Downloading) row->status = PartDownloadStatus::Paused;
    }
    if (table_) table_->reloadData();
}

void VDownloadTableViewController::onPartsChanged(const platform::Notification&) {
    // A control's change of chapters has committed, from this screen or another (the reader's
    // resume-all as it closes, the mobile-data alert, a pre-read queued once the reader has
    // closed): the rows as stored, and the host's counts.
    requestNewPage();
    if (auto delegate = delegate_.lock()) delegate->onPartsChanged();
}

void VDownloadTableViewController::onPartUrlFail(const platform::Notification& notification) {
    auto row = rowForPartEvent(notification);
    if (!row) return;
    row->status = PartDownloadStatus::ListFailed;
    if (table_) table_->reloadData();
}

void VDownloadTableViewController::onPartFail(const platform::Notification& notification) {
    auto row = rowForPartEvent(notification);
    if (!row) return;
    row->status = PartDownloadStatus::EndedWithFailures;
    if (table_) table_->reloadData();
}

void VDownloadTableViewController::onPartSuccess(const platform::Notification& notification) {
    const auto id = downloadevents::userInfoText(notification, DEradazCommon::kUserInfoKeyPartFullID);
    const auto fields = id ? downloadevents::decimalFields(*id, 2) : std::nullopt;
    if (!fields) return;
    // The finished list takes a chapter of its book that has just finished at its next load.
    if (detailType_ == kTypeFinished && (*fields)[0] == bookID_) {
        notifyPartSuccess();
        return;
    }
    auto row = rowForPartEvent(notification);
    if (!row) return;
    row->status = PartDownloadStatus::Finished;
    notifyPartSuccess();
}

void VDownloadTableViewController::notifyPartSuccess() {
    if (auto delegate = delegate_.lock()) delegate->onPartSuccess();
    if (table_) table_->reloadData();
}

void VDownloadTableViewController::onPageSuccess(const platform::Notification& notification) {
    const auto id = downloadevents::userInfoText(notification, DEradazCommon::kUserInfoKeyDownloadID);
    const auto fields = id ? downloadevents::decimalFields(*id, 3) : std::nullopt;
    if (!fields) return;
    const long long book = (*fields)[0];
    const long long chapter = (*fields)[1];
    for (const auto& row : downloadDataArr_) {
        if (row->bookID != book || row->partID != chapter) continue;
        // The page count is the stored page list's: a row read before its chapter's list was
        // stored holds the count the chapter list gave when it was queued.
        if (auto stored = storedRow(chapter); stored && stored->totalPage > 0) row->totalPage = stored->totalPage;
        row->finishPage = std::min(row->finishPage + 1, row->totalPage);
        if (row->finishPage == row->totalPage) row->status = PartDownloadStatus::Finished;
        if (auto cell = cellForPartID(row->partID)) configCell(*cell, row);
        return;
    }
}

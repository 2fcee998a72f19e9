// The reading-state manager's progress: the reading position written to the database, the count
// of chapters opened and the pre-read of the chapters ahead.
#include <algorithm>
#include <cstdio>

#include "core/net/NetHTTPServer.h"
#include "core/store/Book.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DPartModel.h"
#include "core/store/ReadHistoryWriter.h"
#include "core/util/Tool.h"
#include "core/util/ViewUtils.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"
#include "reader/state/ReaderDownloadManager.h"

using platform::Value;

void CurrentBookReadManager::queueHistoryWrite() {
    const auto& info = *bookInfo_;
    if (!info.bookPartId || info.bookPartId->empty() || !info.currentBookPart) return;
    const auto bookId = platform::decimalValue(info.currentBookId.value_or(""));
    if (!bookId) return;
    // Only a chapter the reader shows: one of this reading's list (the writer passes over one whose
    // pages are not at hand).
    const auto& list = info.bookPartList;
    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& part) {
        return part && part->part_id == info.currentBookPart->part_id;
    });
    if (!listed) return;
    ReadHistoryWriter::shared().write(ReadPosition{*bookId, info.bigBookId, *info.currentBookPart, info.currentPageNumber});
}

void CurrentBookReadManager::updateReadHistory() { queueHistoryWrite(); }

void CurrentBookReadManager::pageListArrivedForBookPart(const BookPart& part) {
    if (part.part_id && part.part_id == bookInfo_->bookPartId) queueHistoryWrite();
}

void CurrentBookReadManager::addToUserHasReadBookPartsWithBookPart(const std::shared_ptr<BookPart>& part) {
    if (!part) return;
    bool known = false;
    for (const auto& read : userHasReadBookParts_) known = known || read->part_id == part->part_id;
    if (!known) userHasReadBookParts_.push_back(part);
    if (!Tool::isPrefetchDownload() || preReadStatus_ != kPreReadUnanswered || isCurrentPartLastPart() ||
        bookInfo_->isPureLocalReader() || userHasReadBookParts_.size() != static_cast<std::size_t>(kChaptersBeforeOffer))
        return;
    if (auto d = delegate.lock()) d->currentManagerAndPreReadEradaZize(*this, preReadBookPartsSize());
}

double CurrentBookReadManager::preReadBookPartsSize() const {
    double size = 0;
    for (const auto& part : bookInfo_->bookPartList) {
        if (part->part_id == bookInfo_->bookPartId) break;
        if (!isFinished(*part)) size += part->partsize;
    }
    return size;
}

namespace {

// Said once the reader has closed, when an accepted pre-read could not be started: the detail reply
// failed, or the chapters could not all be queued (a full disk).
constexpr const char* kPreReadFailedMessage = "预读失败，请稍后再试";
constexpr const char* kPreReadNotQueuedMessage = "预读章节未能全部加入下载，请重试";

DPartModel preReadModel(const BookPart& part, long long bookId, const std::optional<std::string>& version) {
    DPartModel model;
    model.bookID = bookId;
    model.partID = platform::decimalValue(part.part_id.value_or("")).value_or(0);
    model.partNumber = part.partnumber;
    char size[64];
    std::snprintf(size, sizeof size, "%.2f", static_cast<double>(part.partsize));
    model.totalSize = size;
    model.totalPage = part.totalpage;
    model.partName = part.partName.value_or("");
    model.partUrl = std::make_shared<const std::string>(part.partUrl && !part.partUrl->empty() ? *part.partUrl : "null");
    model.partVersion = std::make_shared<const std::string>(version && !version->empty() ? *version : "1");
    return model;
}

}  // namespace

void CurrentBookReadManager::preReadBookPartFunction() {
    if (isCurrentPartLastPart()) return;
    const std::string bookText = bookInfo_->currentBookId.value_or("");
    const auto bookId = platform::decimalValue(bookText);
    if (!bookId) {
        platform::Log::line("CurrentBookReadManager: no pre-read for a book without a decimal id");
        return;
    }
    std::vector<DPartModel> parts;
    for (const auto& part : bookInfo_->bookPartList) {
        if (part->part_id == bookInfo_->bookPartId) break;
        // A chapter without a decimal id names no download row.
        if (!platform::decimalValue(part->part_id.value_or(""))) continue;
        if (!isFinished(*part)) parts.push_back(preReadModel(*part, *bookId, readerSetup_->partVersion));
    }
    const unsigned long long reading = readingCounter_;
    const long long book = *bookId;
    NetHTTPServer::requestWithURLString(
        "comicsdetail", Value{{"bookid", bookText}}, "GET", NetHTTPServer::kEncryptOptionPlain,
        [reading, book, parts](const Value& result, const std::optional<std::string>&) {
            // The person accepted the pre-read and the reader has closed: a pre-read that can't be
            // started is said, since nothing else shows it.
            if (!result.is_object() || result.empty()) return ViewUtils::showToast(kPreReadFailedMessage);
            const auto found = result.find("comicsdetail");
            if (found == result.end() || !found->is_array() || found->empty())
                return ViewUtils::showToast(kPreReadFailedMessage);
            // A copy of the answer for the download's names; a row not kept leaves the stored one,
            // and the download screens then name the book as they did.
            if (auto station = Book::bookWithDictionary(found->front()))
                (void)DBOperator_book_info::tryUpdateBookInfo(*station);
            if (!ReaderDownloadManager::getInstance()->downloadPartsByBookID(book, parts))
                ViewUtils::showToast(kPreReadNotQueuedMessage);
            auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
            // A reading opened since the pre-read was asked for keeps its state.
            if (manager.readingCounter() == reading) manager.bookInfo().clearBookInfo();
        });
}

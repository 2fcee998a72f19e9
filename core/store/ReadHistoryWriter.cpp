#include "core/store/ReadHistoryWriter.h"

#include <algorithm>

#include "core/store/ChapterPages.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/SerialQueue.h"

ReadHistoryWriter& ReadHistoryWriter::shared() {
    static ReadHistoryWriter writer;
    return writer;
}

ReadHistoryWriter::ReadHistoryWriter() : queue_(std::make_unique<platform::SerialQueue>(kQueueName)) {}

ReadHistoryWriter::~ReadHistoryWriter() = default;

void ReadHistoryWriter::write(ReadPosition position) {
    std::shared_ptr<Pending> pending = pending_;
    {
        std::lock_guard lock(pending->mutex);
        auto waiting = std::find_if(pending->waiting.begin(), pending->waiting.end(),
                                    [&](const ReadPosition& p) { return p.bookId == position.bookId; });
        const bool replaced = waiting != pending->waiting.end();
        // The book's waiting position gives way to this one, which goes last, as it came last: the
        // task queued for the one it replaces writes one position less.
        if (replaced) pending->waiting.erase(waiting);
        pending->waiting.push_back(std::move(position));
        if (replaced) return;
    }
    queue_->async([pending] {
        ReadPosition next;
        {
            std::lock_guard taken(pending->mutex);
            if (pending->waiting.empty()) return;
            next = std::move(pending->waiting.front());
            pending->waiting.pop_front();
            pending->runningBigBookId = next.bigBookId;
            pending->runningForgotten = false;
        }
        (void)writeAtHand(std::move(next), [&pending] {
            std::lock_guard asked(pending->mutex);
            return !pending->runningForgotten;
        });
        std::lock_guard done(pending->mutex);
        pending->runningBigBookId = 0;
    });
}

void ReadHistoryWriter::drain() { queue_->drain(); }

void ReadHistoryWriter::forget(long long bigBookId) {
    std::lock_guard lock(pending_->mutex);
    // The tasks queued for the dropped positions write one position less each, as for a replaced one.
    std::erase_if(pending_->waiting, [&](const ReadPosition& p) { return p.bigBookId == bigBookId; });
    if (pending_->runningBigBookId == bigBookId) pending_->runningForgotten = true;
}

bool ReadHistoryWriter::writeAtHand(ReadPosition position) { return writeAtHand(std::move(position), {}); }

bool ReadHistoryWriter::writeNow(const ReadPosition& p) { return writeNow(p, {}); }

bool ReadHistoryWriter::writeAtHand(ReadPosition position, const std::function<bool()>& stillWanted) {
    // The count stored with the position is the one at hand now (the files of a download, the
    // entries of the cached page list), whatever the chapter object held when it was copied, and
    // the page lies within it.
    const auto count = ChapterPages::countAtHand(std::to_string(position.bookId), position.part.part_id.value_or(""));
    if (!count) return false;
    position.part.totalpage = *count;
    position.part.totalpageStandsIn = false;
    position.pageNumber = position.part.pageWithinChapter(position.pageNumber);
    if (writeNow(position, stillWanted)) return true;
    platform::Log::line("ReadHistoryWriter: the reading position was not written");
    return false;
}

bool ReadHistoryWriter::writeNow(const ReadPosition& p, const std::function<bool()>& stillWanted) {
    if (!p.part.part_id || !platform::decimalValue(*p.part.part_id)) return false;
    return DB::instance().inTransaction([&] {
        // A position whose comic's records were removed since it was given is not written.
        if (stillWanted && !stillWanted()) return true;
        const bool written = DBOperator_read_history::isReadHistoryExistWithBookId(p.bookId)
                                 ? DBOperator_read_history::updateReadHistoryWithBookID(p.bookId, p.part, p.pageNumber)
                                 : DBOperator_read_history::insertReadHistoryWithBookID(p.bookId, p.part, p.pageNumber);
        return written && DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(p.part, p.bigBookId, p.bookId) &&
               DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(p.bigBookId, p.part.partName);
    });
}

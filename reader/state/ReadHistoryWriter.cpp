/*
 * Passes reading positions from the caller to a serial queue through a single waiting slot.
 * `write` fills the slot and queues a task only if none is due; the task empties the slot, fits
 * the position to the pages at hand and stores it with `writeNow`. The slot is shared by both
 * sides and guarded by its mutex.
 */
#include "reader/state/ReadHistoryWriter.h"

#include "core/store/ChapterPages.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/SerialQueue.h"

ReadHistoryWriter::ReadHistoryWriter() : queue_(std::make_unique<platform::SerialQueue>(kQueueName)) {}

// Defined here because `SerialQueue` is only forward-declared in the header, and destroying the
// `unique_ptr` needs the complete type.
ReadHistoryWriter::~ReadHistoryWriter() = default;

void ReadHistoryWriter::write(ReadPosition position) {
    std::shared_ptr<Pending> pending = pending_;
    std::lock_guard lock(pending->mutex);
    pending->waiting = std::move(position);
    // If pages 3, 4 and 5 arrive before the task runs, page 3 queues it, 4 and 5 only replace the
    // waiting position, and page 5 alone is written.
    if (pending->scheduled) return;
    pending->scheduled = true;
    queue_->async([pending] {
        std::optional<ReadPosition> next;
        {
            std::lock_guard taken(pending->mutex);
            next = std::move(pending->waiting);
            pending->waiting.reset();
            // Cleared under the same lock that takes the position: a later `write` queues a new
            // task, so no position is left in the slot without one.
            pending->scheduled = false;
        }
        if (!next) return;
        // The count stored with the position is the one at hand now (the files of a download, the
        // entries of the cached page list), whatever the chapter object held when it was copied,
        // and the page lies within it.
        const auto count = ChapterPages::countAtHand(std::to_string(next->bookId), next->part.part_id.value_or(""));
        if (!count) return;
        next->part.totalpage = *count;
        next->part.totalpageStandsIn = false;
        next->pageNumber = next->part.pageWithinChapter(next->pageNumber);
        if (!writeNow(*next)) platform::Log::line("ReadHistoryWriter: the reading position was not written");
    });
}

void ReadHistoryWriter::drain() { queue_->drain(); }

bool ReadHistoryWriter::writeNow(const ReadPosition& p) {
    if (!p.part.part_id || !platform::decimalValue(*p.part.part_id)) return false;
    return DB::instance().inTransaction([&] {
        const bool written = DBOperator_read_history::isReadHistoryExistWithBookId(p.bookId)
                                 ? DBOperator_read_history::updateReadHistoryWithBookID(p.bookId, p.part, p.pageNumber)
                                 : DBOperator_read_history::insertReadHistoryWithBookID(p.bookId, p.part, p.pageNumber);
        // The chain stops at the first statement that fails, and its false becomes the
        // transaction's result.
        return written && DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(p.part, p.bigBookId, p.bookId) &&
               DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(p.bigBookId, p.part.partName);
    });
}

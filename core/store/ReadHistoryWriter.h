#pragma once
// The one writer of the chapter read. A comic's chapter read is kept in three places: its
// bigbook_readpart row is the record (the chapter 继续阅读 and the shelf's buttons open, and the
// station book it belongs to), the station book's read_history row holds the page within that
// chapter and the chapter's count, and bigbook_info.readpart_name is a copy of the chapter's name
// for the shelf's history (and for earlier versions, which read it). Every way into the reader and
// the reading itself hand their positions to this writer, which writes the three in one
// transaction, so that no start finds one chapter in one place and another in the next.
//
// Writes run off the main thread, on one serial queue, in the order they were given. At most one
// write per station book waits behind the one running: a newer position of the book replaces its
// waiting one and is written where it came in the order. A position whose chapter's pages are not
// at hand (not downloaded, no page list cached) was never shown and is passed over; that is checked
// on the queue, so that the main thread never waits for the database. A position is stored with the chapter's count at hand there (the
// files of a download, the entries of the cached page list: what the reader shows, never the count
// a chapter list gives), and its page within that count.
//
// Removing a comic's reading records (the shelf's removal of a comic then in neither list) forgets
// the comic in the same transaction: its waiting positions are dropped, and the one being written, if
// it has not written yet, writes nothing. So no position given before the removal brings the records
// back.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/store/BookPart.h"

namespace platform {
class SerialQueue;
}

// A position copied on the main thread: no chapter object of the reading crosses threads.
struct ReadPosition {
    long long bookId = 0;
    long long bigBookId = 0;
    BookPart part;
    long long pageNumber = 0;
};

class ReadHistoryWriter {
public:
    static constexpr const char* kQueueName = "CurrentBookReadManager_HistoryQueue";

    // The process's writer, which the entries to the reader and the reading share.
    static ReadHistoryWriter& shared();

    ReadHistoryWriter();
    ~ReadHistoryWriter();  // waits for the writes already queued
    ReadHistoryWriter(const ReadHistoryWriter&) = delete;
    ReadHistoryWriter& operator=(const ReadHistoryWriter&) = delete;

    void write(ReadPosition position);
    // Waits until every position given so far is written.
    void drain();
    // Drops the comic's positions given so far. Called inside the transaction that deletes its
    // reading records: a write of the comic already running either committed before that
    // transaction, whose deletion then removes it, or finds it forgotten and writes nothing. Never
    // waits for the queue.
    void forget(long long bigBookId);

    // The position with its chapter's count at hand and its page within it, written now; false when
    // the chapter's pages are not at hand (nothing is written then) or the write failed.
    [[nodiscard]] static bool writeAtHand(ReadPosition position);
    // The three records of the position in one transaction; false when a statement failed or the
    // chapter id is not a decimal number (nothing is written then).
    [[nodiscard]] static bool writeNow(const ReadPosition& position);

private:
    struct Pending {
        std::mutex mutex;
        std::deque<ReadPosition> waiting;  // one per station book, in the order given
        long long runningBigBookId = 0;   // the comic of the position being written, or 0
        bool runningForgotten = false;     // its comic was forgotten since it was taken
    };
    // As writeAtHand and writeNow; `stillWanted` is asked inside the transaction, before anything
    // is written, and nothing is written when it answers false.
    static bool writeAtHand(ReadPosition position, const std::function<bool()>& stillWanted);
    static bool writeNow(const ReadPosition& position, const std::function<bool()>& stillWanted);
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    std::unique_ptr<platform::SerialQueue> queue_;
};

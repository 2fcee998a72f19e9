#pragma once
// Writes reading positions off the main thread, on one serial queue, in the order they were
// given. Each write stores the three records of a position in one transaction: the station book's
// read_history row, the comic's last read chapter (bigbook_readpart) and that chapter's name in
// bigbook_info, so that no reader ever sees one position's chapter with another's page. At most one
// write waits behind the one running: a newer position replaces the waiting one. A position whose
// chapter's pages are not at hand (not downloaded, no page list cached) was never shown and is
// passed over; that is checked on the queue, so that the main thread never waits for the database.
// A position is stored with the chapter's count at hand there, and its page within that count.
#include <memory>
#include <mutex>
#include <optional>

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

    ReadHistoryWriter();
    ~ReadHistoryWriter();  // waits for the writes already queued
    ReadHistoryWriter(const ReadHistoryWriter&) = delete;
    ReadHistoryWriter& operator=(const ReadHistoryWriter&) = delete;

    void write(ReadPosition position);
    // Waits until every position given so far is written.
    void drain();

    // The three records of the position in one transaction; false when a statement failed or the
    // chapter id is not a decimal number (nothing is written then).
    [[nodiscard]] static bool writeNow(const ReadPosition& position);

private:
    struct Pending {
        std::mutex mutex;
        std::optional<ReadPosition> waiting;
        bool scheduled = false;
    };
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    std::unique_ptr<platform::SerialQueue> queue_;
};

#pragma once
// The reader's download manager as tests register it: records every call and does nothing else,
// answering `stored` (a test sets it false for a disk with no room). Calls may come from any thread.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "reader/state/ReaderDownloadManager.h"

class RecordingReaderDownloadManager : public ReaderDownloadManager {
public:
    struct Call {
        std::string name;  // "downloadPartsByBookID", "pauseAllDownloadTask", "resumeAllDownloadTask"
        long long bookId = 0;
        std::vector<DPartModel> parts;
    };

    std::atomic<bool> stored{true};

    bool downloadPartsByBookID(long long bookId, const std::vector<DPartModel>& parts) override {
        record({"downloadPartsByBookID", bookId, parts});
        return stored;
    }
    bool pauseAllDownloadTask() override {
        record({"pauseAllDownloadTask", 0, {}});
        return stored;
    }
    bool resumeAllDownloadTask() override {
        record({"resumeAllDownloadTask", 0, {}});
        return stored;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    void record(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

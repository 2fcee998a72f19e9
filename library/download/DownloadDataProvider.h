#pragma once
// A small process-wide service of the download screens: removes chapter and comic downloads on its
// serial queue "DownloadDataProviderQueue", and loads one comic's chapter rows by
// kind ("Downloading", "CompliteDownload", anything else for all).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/DPartModel.h"
#include "platform/runtime/SerialQueue.h"

class DownloadDataProvider {
public:
    static constexpr const char* kQueueName = "DownloadDataProviderQueue";
    static constexpr const char* kKeyDownloading = "Downloading";
    static constexpr const char* kKeyCompliteDownload = "CompliteDownload";
    // What a download screen says when a removal could not be stored: its rows stay as they were.
    static constexpr const char* kRemovalFailedMessage = "删除失败，请重试";
    static constexpr double kRemovalFailedSeconds = 1.0;

    static DownloadDataProvider& instance();

    // The two lists are paired by index; each pair (comic id, chapter id) is one chapter download,
    // and the pairs are removed together through the download manager: every one or, when their
    // rows can't be deleted, none. Ids are integers or decimal texts; a pair with another id is
    // skipped. Lists that are not lists, are empty or differ in length remove nothing. The
    // completion, if any, always runs once on the main loop after every removal queued before it,
    // told whether the removal was stored (true when there was nothing to remove).
    void removeDownloadByBookidNumbers(const nlohmann::json& bookIds, const nlohmann::json& partIds,
                                       std::function<void(bool removed)> complication);
    // Removes the comics' downloads together, as one step of the download manager (every chapter's
    // rows and the comics' rows, or none), after every removal queued before it; the completion, if
    // any, runs once on the main loop, told whether the removal was stored.
    void removeDownloadsOfBooks(const std::vector<long long>& bookIds, std::function<void(bool removed)> complication);
    // The comic's chapter rows of that kind, delivered to the completion on the main loop.
    void getDownloadPartsWithType(const std::string& key, long long bookID,
                                  std::function<void(std::vector<DPartModel>)> completion);
    // The same rows, now: "Downloading" the unfinished chapters, "CompliteDownload" the finished
    // ones, any other key every chapter.
    std::vector<DPartModel> getDownloadDataByKey(const std::string& key, long long bookID);

    // Tests: waits until every removal queued so far has run.
    void drain();

    DownloadDataProvider(const DownloadDataProvider&) = delete;
    DownloadDataProvider& operator=(const DownloadDataProvider&) = delete;

private:
    DownloadDataProvider();
    platform::SerialQueue queue_;
};

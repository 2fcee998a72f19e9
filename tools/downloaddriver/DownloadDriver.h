#pragma once
// Runs the download engine headless, as the application would between its launch and its end:
// the home folder, the API server and the sealed channel, the download services, and the steps of
// a DriverScript. When the background session holds results of an earlier process at start, the
// driver is launched in the background for them first, as the system would relaunch the
// application, and says when the completion handler was called.
//
// It prints one line per event on standard output, flushed at once so that a killed driver leaves
// whole lines:
//   page stored 200001_20000100001_3     chapter finished 200001_20000100001
//   chapter failed …                     page list failed …
//   events handler called                idle / still busy after N s
//   throughput: N pages in S s, P pages/second
//   resident: B bytes after N pages stored     (the process's resident size, at 30 and 300 pages)
// The throughput counts the pages stored from the first queued chapter's hand-over to the engine
// to the last chapter that finished.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"
#include "tools/downloaddriver/DriverScript.h"

class ApiConnection;
class AppDelegate;

class DownloadDriver {
public:
    DownloadDriver();
    ~DownloadDriver();
    DownloadDriver(const DownloadDriver&) = delete;
    DownloadDriver& operator=(const DownloadDriver&) = delete;

    // Home folder, server, sealed channel, services, and the relaunch for waiting events. False,
    // with the cause printed on standard error, when one of them fails.
    bool start(const DriverScript& script);
    // Runs one step; false when it failed (a wait that did not end, a file not written).
    bool run(const DriverStep& step);
    // Lets background work end and takes the services down.
    void shutDown();

private:
    void queue(long long book, const std::vector<long long>& parts);
    bool waitUntilIdle(double seconds);
    bool writeStoredUrls(const std::string& file);
    [[noreturn]] void suspend();
    void observe(const char* name, const char* label);
    void line(const std::string& text);
    void printThroughput();
    void printResidentAt(long long pages);
    bool idle() const;

    std::unique_ptr<ApiConnection> api_;
    std::shared_ptr<AppDelegate> delegate_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
    // Main loop only: the events are delivered there.
    std::optional<std::chrono::steady_clock::time_point> queuedAt_;
    std::optional<std::chrono::steady_clock::time_point> lastFinishAt_;
    long long pagesStored_ = 0;
    long long pagesAtLastFinish_ = 0;
};

#pragma once
// A background session against the stand-in server on loopback: a delegate that records what it
// hears, page routes whose bodies tell which transfer they belong to, and a count of the requests
// the server serves at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/BackgroundSession.h"
#include "tools/apiserver/ApiServer.h"

namespace bgtest {

using platform::net::BackgroundDownloadTask;
using platform::net::BackgroundSession;
using platform::net::HttpError;
using platform::net::HttpErrorKind;
using platform::net::HttpRequest;

// The body served for transfer `i`: its number, then bytes that depend on it, about 40 KB.
inline std::string pageBody(int i) {
    std::string body = "page " + std::to_string(i) + "\n";
    body.reserve(40000 + 977 * i);
    for (int k = 0; static_cast<int>(body.size()) < 40000 + 977 * i; ++k) body.push_back(static_cast<char>('a' + (k * 7 + i) % 26));
    return body;
}

struct Delivered {
    std::uint64_t identifier = 0;
    std::string description;
    std::string body;
    std::filesystem::path location;
    long status = 0;
    bool inMemory = false;  // handed over in memory rather than read from `location`
    std::string fileBytes;  // what `location` held during the callback
};

struct Completed {
    std::uint64_t identifier = 0;
    std::string description;
    std::optional<HttpError> error;
};

class Recorder : public platform::net::BackgroundSessionDelegate {
public:
    std::vector<Delivered> delivered;
    std::vector<Completed> completed;
    std::vector<std::string> order;  // "finish <id>", "complete <id>", "all events"
    bool takesBodies = false;        // takes bodies still in memory (else every body is read from its file)

    void didFinishDownloadingToURL(BackgroundSession&, const std::shared_ptr<BackgroundDownloadTask>& task,
                                   const std::filesystem::path& location) override {
        record(task, location, fileText(location), false);
    }
    void didFinishDownloading(BackgroundSession& session, const std::shared_ptr<BackgroundDownloadTask>& task,
                              const std::filesystem::path& location, std::string body) override {
        if (!takesBodies) return BackgroundSessionDelegate::didFinishDownloading(session, task, location, std::move(body));
        record(task, location, std::move(body), true);
    }
    void didCompleteWithError(BackgroundSession&, const std::shared_ptr<BackgroundDownloadTask>& task,
                              const std::optional<HttpError>& error) override {
        completed.push_back({task->taskIdentifier(), task->taskDescription(), error});
        order.push_back("complete " + std::to_string(task->taskIdentifier()));
    }
    void didFinishEventsForBackgroundURLSession(BackgroundSession&) override {
        order.push_back("all events");
        pendingAtAllEvents.push_back(BackgroundSession::pendingEventIdentifiers().size());
    }
    // How many journals still held results to hand back, each time all events were told.
    std::vector<std::size_t> pendingAtAllEvents;

    int allEvents() const { return static_cast<int>(std::count(order.begin(), order.end(), "all events")); }

private:
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void record(const std::shared_ptr<BackgroundDownloadTask>& task, const std::filesystem::path& location,
                std::string body, bool inMemory) {
        auto response = task->response();
        delivered.push_back({task->taskIdentifier(), task->taskDescription(), std::move(body), location,
                             response ? response->status : 0, inMemory, fileText(location)});
        order.push_back("finish " + std::to_string(task->taskIdentifier()));
    }
};

// Requests the server serves at once, and the most it served at once.
struct Concurrency {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
};

// Installs "/bg/page" (query "i": the transfer's number; "hold": milliseconds the server keeps the
// request before it answers) and "/bg/slow" (answers after a minute, or when the server stops).
inline void installRoutes(apiserver::ApiServer& server, const std::shared_ptr<Concurrency>& concurrency) {
    server.actions().addRoute("", "/bg/page", [concurrency](const apiserver::ApiRequest& request) {
        const int now = ++concurrency->now;
        int most = concurrency->most.load();
        while (now > most && !concurrency->most.compare_exchange_weak(most, now)) {
        }
        const int hold = std::atoi(request.param("hold").c_str());
        if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
        --concurrency->now;
        apiserver::ServerReply reply = apiserver::ServerReply::text(pageBody(std::atoi(request.param("i").c_str())));
        reply.contentType = "application/octet-stream";
        return reply;
    });
    server.actions().addRoute("", "/bg/slow", [](const apiserver::ApiRequest&) {
        apiserver::ServerReply reply = apiserver::ServerReply::text("late");
        reply.delaySeconds = 60;
        return reply;
    });
}

// Every file of a folder, read whole, concatenated.
inline std::string allFileText(const std::filesystem::path& folder) {
    std::string text;
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return text;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        text += bytes.str();
    }
    return text;
}

// Journal entries of a folder whose state is "finished".
inline int finishedEntries(const std::filesystem::path& journal) {
    int count = 0;
    std::error_code ec;
    if (!std::filesystem::exists(journal, ec)) return 0;
    for (const auto& item : std::filesystem::directory_iterator(journal, ec)) {
        if (item.path().extension() != ".json") continue;
        std::ifstream in(item.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("\"state\": \"finished\"") != std::string::npos) ++count;
    }
    return count;
}

// Waits in real time, without running the main loop (the application is suspended), until `done`.
inline bool waitSuspended(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace bgtest

/*
 * Replaces start-up's download, update-check and guest-login services with recorders that do no
 * work of their own. A test sets the public answers, such as pendingPages and books, before
 * start-up runs and reads the counters afterwards. The counters only grow, so a test needing fresh
 * numbers takes a new object.
 */
#pragma once
// Start-up's services as tests register them: each counts what it was asked and answers what the
// test set.
#include <cstddef>
#include <vector>

#include "frame/StartupServices.h"

class RecordingStartupDownloads : public StartupDownloads {
public:
    std::size_t pendingPages = 0;
    int createCalls = 0;
    int startCalls = 0;
    // Shared by both background calls: one of each gives 2, and the count does not tell them
    // apart.
    int backgroundCalls = 0;
    int reconnectCalls = 0;
    void createDownloadServices() override { ++createCalls; }
    void tryExecuteUrlsTaskWhenInterBackground() override { ++backgroundCalls; }
    void tryExecuteTaskWhenInterBackground() override { ++backgroundCalls; }
    void reconnectBackgroundSession() override { ++reconnectCalls; }
    std::size_t downloadingPageCount() override { return pendingPages; }
    void startAllUnfinishedTasks() override { ++startCalls; }
};

class RecordingStartupUpdateCheck : public StartupUpdateCheck {
public:
    platform::Value books = platform::Value::array();
    int queryCalls = 0;
    std::vector<platform::Value> updateCalls;  // each list passed on
    platform::Value queryNeedUpdateBooks() override {
        ++queryCalls;
        return books;
    }
    void updateComicInfoWithBooks(const platform::Value& list) override { updateCalls.push_back(list); }
};

class RecordingStartupGuestLogin : public StartupGuestLogin {
public:
    int calls = 0;
    void autoLogin() override { ++calls; }
};

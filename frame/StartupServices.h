#pragma once
// What start-up reaches in later parts of the application, through small interfaces that those
// parts fill in: the download engine (resuming unfinished downloads), the update check of collected
// comics, and the guest sign-in of review mode. Until a part registers its implementation, one that
// does nothing answers (no pages waiting, no comics to check). Main thread only.
#include <memory>

#include "platform/foundation/Value.h"

class StartupDownloads {
public:
    virtual ~StartupDownloads() = default;
    // Creates the background transfer module, the download manager and its file helper.
    virtual void createDownloadServices() {}
    // Number of pages still waiting to be downloaded.
    virtual std::size_t downloadingPageCount() = 0;
    virtual void startAllUnfinishedTasks() = 0;
    // Before suspension: starts queued chapter and page downloads up to the background limit.
    virtual void tryExecuteUrlsTaskWhenInterBackground() {}
    virtual void tryExecuteTaskWhenInterBackground() {}
    // After a relaunch for background transfers: reconnects to the background session.
    virtual void reconnectBackgroundSession() {}
};

class StartupUpdateCheck {
public:
    virtual ~StartupUpdateCheck() = default;
    // The request entries of the collected comics' station books (an array).
    virtual platform::Value queryNeedUpdateBooks() = 0;
    virtual void updateComicInfoWithBooks(const platform::Value& books) = 0;
};

class StartupGuestLogin {
public:
    virtual ~StartupGuestLogin() = default;
    // Signs a generated guest account in while nobody is signed in and the application runs in
    // review mode.
    virtual void autoLogin() = 0;
};

class StartupServices {
public:
    StartupServices() = delete;
    static void setDownloads(std::shared_ptr<StartupDownloads> downloads);
    static void setUpdateCheck(std::shared_ptr<StartupUpdateCheck> check);
    static void setGuestLogin(std::shared_ptr<StartupGuestLogin> login);
    // The registered implementation, else one that does nothing.
    static std::shared_ptr<StartupDownloads> downloads();
    static std::shared_ptr<StartupUpdateCheck> updateCheck();
    static std::shared_ptr<StartupGuestLogin> guestLogin();
    // Back to the ones that do nothing (tests).
    static void resetForTesting();
};

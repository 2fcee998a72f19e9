#pragma once
// The download manager's state under its lock: the four queues and what goes with them. Private to
// the manager's own source files.
#include <deque>
#include <map>
#include <utility>
#include <memory>
#include <set>
#include <string>

#include "library/download/DEradazManager.h"

struct DEradazManager::Queues {
    std::deque<std::shared_ptr<DUrlsTask>> urlReady;
    std::deque<std::shared_ptr<DUrlsTask>> urlDownloading;
    std::deque<std::shared_ptr<DPageTask>> pageReady;
    std::deque<std::shared_ptr<DPageTask>> pageDownloading;
    // Tasks whose results the manager takes.
    std::set<std::shared_ptr<DTask>> observed;
    // The sealed channel's exchange is running: page-list tasks wait for it.
    bool exchangeRunning = false;
    long long downloadingBookId = 0;
    // Chapters that ended failed while their status could not be stored: the stored status then,
    // and the failed one the lists show instead.
    struct UnrecordedEnd {
        int stored = 0;
        int failed = 0;
    };
    std::map<std::pair<long long, long long>, UnrecordedEnd> unrecordedEnds;
    std::string toastText;
    // The mobile-data alert while it is shown (main loop only).
    std::weak_ptr<platform::ui::AlertView> mobileDataAlert;
};

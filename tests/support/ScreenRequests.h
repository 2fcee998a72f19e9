#pragma once
// What the screen under test sent the stand-in server: the requests of the screen's own paths that
// arrived since a mark, and of those, where a test names it, only the ones whose parameters make
// them the screen's. The server's count over every path also holds what earlier screens and the
// process's background work (log uploads, pictures) sent; a loaded machine delivers those at any
// time, so a test that says a screen "sends nothing" or "sends three" counts this instead.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Replies.h"
#include "tools/apiserver/ServerScript.h"

namespace testsupport {

class ScreenRequests {
public:
    // Keeps the requests that are the screen's, by their parameters.
    using Filter = std::function<bool(const apiserver::ApiRequest&)>;

    // Marks the server's counts of `paths` now; only requests arriving after count.
    ScreenRequests(const apiserver::ServerScript& script, std::vector<std::string> paths, Filter mine = nullptr)
        : script_(script), paths_(std::move(paths)), mine_(std::move(mine)) {
        for (const auto& path : paths_) marks_.push_back(script_.requestCount(path));
    }

    // The screen's requests that arrived since the mark: the paths in the order given, each path's
    // in the order they arrived (as many as the server keeps).
    std::vector<apiserver::ApiRequest> requests() const {
        std::vector<apiserver::ApiRequest> out;
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            const int arrived = script_.requestCount(paths_[i]) - marks_[i];
            if (arrived <= 0) continue;
            const auto kept = script_.requests(paths_[i]);
            const auto take = std::min<std::size_t>(kept.size(), static_cast<std::size_t>(arrived));
            for (auto it = kept.end() - static_cast<std::ptrdiff_t>(take); it != kept.end(); ++it) {
                if (!mine_ || mine_(*it)) out.push_back(*it);
            }
        }
        return out;
    }

    // How many arrived since the mark (with a filter, of those it keeps).
    int count() const {
        if (mine_) return static_cast<int>(requests().size());
        int n = 0;
        for (std::size_t i = 0; i < paths_.size(); ++i) n += script_.requestCount(paths_[i]) - marks_[i];
        return n;
    }

    // The count once what the screen set going has had `atLeast` seconds to start and every request
    // the process started has been answered, so has arrived: a request sent in that time is counted
    // however long a loaded machine takes to deliver it. -1 when a request is still in flight after
    // `bound` seconds.
    int settledCount(double atLeast = 0.3, double bound = 60) {
        if (!settleReplies(atLeast, bound)) return -1;
        return count();
    }

    // Runs the main loop until at least `n` of the screen's requests have arrived; false when they
    // have not after `bound` seconds.
    bool awaitCount(int n, double bound = 10) const {
        return platform::MainLoop::instance().runUntil([&] { return count() >= n; }, bound);
    }

private:
    const apiserver::ServerScript& script_;
    std::vector<std::string> paths_;
    Filter mine_;
    std::vector<int> marks_;
};

}  // namespace testsupport

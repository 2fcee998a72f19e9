#pragma once
// A thread-safe list of listeners of one kind of change, for the platform's own services: added
// and removed by id, and called outside the list's lock with a snapshot taken when the change is
// announced (so a listener may be removed while others run; removal waits for nothing).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    std::uint64_t add(Listener listener) {
        std::lock_guard lock(mutex_);
        const std::uint64_t id = next_++;
        listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
        return id;
    }

    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        listeners_.erase(id);
    }

    void notify(Args... args) const {
        std::vector<std::shared_ptr<Listener>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot.reserve(listeners_.size());
            for (const auto& [id, listener] : listeners_) snapshot.push_back(listener);
        }
        for (const auto& listener : snapshot) (*listener)(args...);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
    std::uint64_t next_ = 1;
};

}  // namespace platform

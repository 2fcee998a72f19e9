/*
 * Hands each posted notification to the observers registered under its name. Both posts end in the
 * one taking a Notification, which notes the name in the history and then delivers on the spot or
 * through the main loop. One mutex guards the entries, the history and the id counter; it is let
 * go before a handler runs, so a handler may add or remove observers or post again.
 */
#include "platform/runtime/NotificationCenter.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/MainLoop.h"

namespace platform {

NotificationCenter::Token::~Token() {
    if (centre_ && !alive_.expired()) centre_->remove(id_);
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter centre;
    return centre;
}

std::unique_ptr<NotificationCenter::Token> NotificationCenter::addObserver(const std::string& name, Handler handler) {
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    // Shared, so that a delivery under way can still call the handler while its entry is being
    // erased.
    entries_.push_back(Entry{id, name, std::make_shared<Handler>(std::move(handler))});
    return std::make_unique<Token>(this, alive_, id);
}

void NotificationCenter::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const std::string& name, std::any object, const nlohmann::json* userInfo) {
    Notification n;
    n.name = name;
    n.object = std::move(object);
    // Copied, because delivery may come after the caller's object is gone.
    if (userInfo) n.userInfo = std::make_shared<const nlohmann::json>(*userInfo);
    post(std::move(n));
}

void NotificationCenter::post(Notification notification) {
    {
        std::lock_guard lock(mutex_);
        history_.push_back(notification.name);
    }
    if (MainLoop::instance().isMainThread()) {
        deliver(notification);
    } else {
        MainLoop::instance().post([this, n = std::move(notification)] { deliver(n); });
    }
}

void NotificationCenter::deliver(const Notification& n) {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) {
            if (e.name == n.name) targets.emplace_back(e.id, e.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        bool stillObserving;
        {
            // Looked up again before each call: if the first handler destroys the second one's
            // token, the second is skipped.
            std::lock_guard lock(mutex_);
            stillObserving = std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        if (stillObserving) (*handler)(n);
    }
}

std::vector<std::string> NotificationCenter::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

void NotificationCenter::clearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

}  // namespace platform

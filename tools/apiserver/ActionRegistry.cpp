/*
 * Keeps handlers in three maps under one lock, shared by lookups and exclusive for changes.
 * Lookups return copies, so a handler runs without the lock and may outlive its removal or
 * replacement.
 */
#include "tools/apiserver/ActionRegistry.h"

#include <mutex>

namespace apiserver {

void ActionRegistry::add(ActionKind kind, const std::string& action, ActionHandler handler) {
    std::unique_lock lock(mutex_);
    // Assignment replaces an earlier handler of the same kind and name.
    actions_[{kind, action}] = std::move(handler);
}

void ActionRegistry::remove(ActionKind kind, const std::string& action) {
    std::unique_lock lock(mutex_);
    actions_.erase({kind, action});
}

ActionHandler ActionRegistry::find(ActionKind kind, const std::string& action) const {
    std::shared_lock lock(mutex_);
    auto it = actions_.find({kind, action});
    return it == actions_.end() ? ActionHandler{} : it->second;
}

void ActionRegistry::addRoute(const std::string& method, const std::string& path, RouteHandler handler) {
    std::unique_lock lock(mutex_);
    routes_[{method, path}] = std::move(handler);
}

void ActionRegistry::addRoutePrefix(const std::string& method, const std::string& prefix, RouteHandler handler) {
    std::unique_lock lock(mutex_);
    prefixRoutes_[{method, prefix}] = std::move(handler);
}

RouteHandler ActionRegistry::findRoute(const std::string& method, const std::string& path) const {
    std::shared_lock lock(mutex_);
    if (auto it = routes_.find({method, path}); it != routes_.end()) return it->second;
    // The path's own route for any method comes second, still ahead of every prefix.
    if (auto it = routes_.find({std::string{}, path}); it != routes_.end()) return it->second;
    const RouteHandler* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [key, handler] : prefixRoutes_) {
        const auto& [routeMethod, prefix] = key;
        // "/images/page/" (13) beats "/images/" (8). On equal length the later entry wins: the
        // empty method sorts first, so a route naming the method takes precedence.
        if ((routeMethod.empty() || routeMethod == method) && path.starts_with(prefix) && prefix.size() >= bestLength) {
            best = &handler;
            bestLength = prefix.size();
        }
    }
    return best ? *best : RouteHandler{};
}

}  // namespace apiserver

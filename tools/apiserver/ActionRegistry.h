#pragma once
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>

#include "tools/apiserver/ApiReply.h"
#include "tools/apiserver/ApiRequest.h"
#include "tools/apiserver/ServerReply.h"

namespace apiserver {

// Plain actions live under "comic/", sealed ones under "comic_v2/".
enum class ActionKind { Plain, Sealed };

// Answers one action: gets the decoded request (for a sealed action with its body opened and the
// caller's session) and returns the reply envelope (sealed by the server when the action is).
using ActionHandler = std::function<ApiReply(const ApiRequest&)>;
// Answers one path completely, ahead of the actions: the key exchange, the log services, pictures.
using RouteHandler = std::function<ServerReply(const ApiRequest&)>;

// The handlers by action name and by path. Safe from any thread.
class ActionRegistry {
public:
    void add(ActionKind kind, const std::string& action, ActionHandler handler);
    void remove(ActionKind kind, const std::string& action);
    // The handler, or an empty function.
    ActionHandler find(ActionKind kind, const std::string& action) const;

    // A route for one path ("/api/LogApi/Put"); an empty method matches every method.
    void addRoute(const std::string& method, const std::string& path, RouteHandler handler);
    // A route for every path that starts with `prefix` ("/images/page/") and has no route of its
    // own; the longest matching prefix wins.
    void addRoutePrefix(const std::string& method, const std::string& prefix, RouteHandler handler);
    RouteHandler findRoute(const std::string& method, const std::string& path) const;

private:
    mutable std::shared_mutex mutex_;
    std::map<std::pair<ActionKind, std::string>, ActionHandler> actions_;
    std::map<std::pair<std::string, std::string>, RouteHandler> routes_;
    std::map<std::pair<std::string, std::string>, RouteHandler> prefixRoutes_;
};

}  // namespace apiserver

#include "platform/sdk/ShareSDK.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "platform/runtime/MainLoop.h"

namespace platform {
namespace {

struct ShareState {
    std::mutex mutex;
    std::vector<int> cancelled;
    std::string appKey;
    std::vector<ShareSDK::Connection> connections;
    bool exchangeData = false;
    std::vector<std::string> handed;
    std::vector<ShareSDK::ShareRequest> requests;
    ShareSDK::ShareResult waiting;  // the result callback of the sheet on show
};

ShareState& state() {
    static ShareState instance;
    return instance;
}

void connect(ShareSDK::Connection c) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.connections.push_back(std::move(c));
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "QQ" followed by the decimal application key written as eight upper-case hexadecimal digits.
std::string qqHexScheme(const std::string& key) {
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "QQ%08llX", std::stoull(key));
    return buf;
}

}  // namespace

void ShareSDK::cancelAuthorize(int platformType) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.cancelled.push_back(platformType);
}

std::vector<int> ShareSDK::cancelledPlatforms() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.cancelled;
}

void ShareSDK::registerApp(const std::string& appKey) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.appKey = appKey;
}

std::string ShareSDK::registeredAppKey() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.appKey;
}

void ShareSDK::connectSinaWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri) {
    connect({kTypeSinaWeibo, appKey, appSecret, redirectUri});
}

void ShareSDK::connectQZone(const std::string& appKey, const std::string& appSecret) {
    connect({kTypeQZone, appKey, appSecret, {}});
}

void ShareSDK::connectQQ(const std::string& appKey) { connect({kTypeQQFriend, appKey, {}, {}}); }

void ShareSDK::connectWeChatSession(const std::string& appId, const std::string& appSecret) {
    connect({kTypeWeChatSession, appId, appSecret, {}});
}

void ShareSDK::connectWeChatTimeline(const std::string& appId, const std::string& appSecret) {
    connect({kTypeWeChatTimeline, appId, appSecret, {}});
}

void ShareSDK::setAllowExchangeDataEnabled(bool enabled) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.exchangeData = enabled;
}

bool ShareSDK::isExchangeDataEnabled() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.exchangeData;
}

std::vector<ShareSDK::Connection> ShareSDK::connections() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.connections;
}

bool ShareSDK::handleOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    (void)sourceApplication;
    (void)annotation;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.handed.push_back(url);
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = lower(url.substr(0, colon));
    for (const auto& c : s.connections) {
        if (c.appKey.empty()) continue;
        std::vector<std::string> schemes;
        switch (c.platformType) {
            case kTypeSinaWeibo: schemes = {"wb" + c.appKey}; break;
            case kTypeQZone:
            case kTypeQQFriend: schemes = {"tencent" + c.appKey, qqHexScheme(c.appKey)}; break;
            case kTypeWeChatSession:
            case kTypeWeChatTimeline: schemes = {c.appKey}; break;
            default: break;
        }
        for (const auto& candidate : schemes)
            if (!candidate.empty() && lower(candidate) == scheme) return true;
    }
    return false;
}

std::vector<std::string> ShareSDK::handedURLs() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.handed;
}

void ShareSDK::showShareActionSheet(ShareRequest request, ShareResult result) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.requests.push_back(std::move(request));
    s.waiting = std::move(result);
}

std::vector<ShareSDK::ShareRequest> ShareSDK::shareRequests() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.requests;
}

bool ShareSDK::answerShare(int platformType, int state_, std::optional<Error> error) {
    ShareResult result;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.waiting) return false;
        result = std::move(s.waiting);
        s.waiting = nullptr;
    }
    MainLoop::instance().post([result = std::move(result), platformType, state_, error = std::move(error)] {
        result(platformType, state_, Value::object(), error, true);
    });
    return true;
}

void ShareSDK::resetForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.cancelled.clear();
    s.appKey.clear();
    s.connections.clear();
    s.exchangeData = false;
    s.handed.clear();
    s.requests.clear();
    s.waiting = nullptr;
}

}  // namespace platform

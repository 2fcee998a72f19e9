/*
 * Simulates sharing and login over one mutex-guarded state. A share stores its callback until
 * answerShare takes it out and queues it on the main loop. A login is answered from a stored
 * authorisation, from the configured answer, or by a POST to the authorisation service whose reply
 * is then stored. Callbacks are not run while the mutex is held, so they may call back into the
 * SDK.
 */
#include "platform/sdk/ShareSDK.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/foundation/JsonParse.h"
#include "platform/net/HttpClient.h"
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
    // Only one callback waits at a time: showing another sheet replaces it, and the replaced one
    // is not called. Empty means no sheet is waiting for an answer.
    ShareSDK::ShareResult waiting;  // the result callback of the sheet on show
    ShareSDK::SharePresenter presenter;
    // Login: the authorisation service, the configured answers and the authorisations held.
    std::string authorizeUrl;
    // A platform without an entry gets the default answer, which is to cancel.
    std::map<int, ShareSDK::AuthorizeAnswer> answers;
    struct Authorization {
        std::string token;
        ShareSDK::PlatformUser user;
    };
    // Filled by getUserInfo after a valid reply, with a non-empty token and uid; emptied by
    // cancelAuthorize.
    std::map<int, Authorization> authorized;
};

ShareState& shareState() {
    static ShareState instance;
    return instance;
}

void connect(ShareSDK::Connection c) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.connections.push_back(std::move(c));
}

std::string lower(std::string text) {
    // The cast to unsigned char is required, since tolower is undefined for negative values other
    // than EOF.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "QQ" followed by the decimal application key written as eight upper-case hexadecimal digits.
std::string qqHexScheme(const std::string& key) {
    // Anything but one to ten decimal digits gives an empty scheme. The check also keeps
    // std::stoull from throwing and the text within the buffer: ten digits need at most nine
    // hexadecimal ones.
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return {};
    char buf[16];
    // Pads with zeros to eight digits: key "255" gives "QQ000000FF".
    std::snprintf(buf, sizeof buf, "QQ%08llX", std::stoull(key));
    return buf;
}

}  // namespace

void ShareSDK::cancelAuthorize(int platformType) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    // Logged even when the platform holds no authorisation, so the list shows requests rather than
    // removals.
    s.cancelled.push_back(platformType);
    if (platformType == kTypeAny) s.authorized.clear();
    else s.authorized.erase(platformType);
}

std::vector<int> ShareSDK::cancelledPlatforms() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    return s.cancelled;
}

void ShareSDK::registerApp(const std::string& appKey) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.appKey = appKey;
}

std::string ShareSDK::registeredAppKey() {
    auto& s = shareState();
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
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.exchangeData = enabled;
}

bool ShareSDK::isExchangeDataEnabled() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    return s.exchangeData;
}

std::vector<ShareSDK::Connection> ShareSDK::connections() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    return s.connections;
}

bool ShareSDK::handleOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    (void)sourceApplication;
    (void)annotation;
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    // Recorded before any check, so handedURLs also lists URLs that are answered with false.
    s.handed.push_back(url);
    auto colon = url.find(':');
    // Without a colon, or with nothing before it, there is no scheme to compare.
    if (colon == std::string::npos || colon == 0) return false;
    // URL schemes ignore case, so both sides are lowered before comparing.
    std::string scheme = lower(url.substr(0, colon));
    for (const auto& c : s.connections) {
        // An empty key would reduce the expected scheme to a bare prefix such as "wb" and match
        // URLs that belong to no connection.
        if (c.appKey.empty()) continue;
        std::vector<std::string> schemes;
        switch (c.platformType) {
            case kTypeSinaWeibo: schemes = {"wb" + c.appKey}; break;
            case kTypeQZone:
            // Either form is accepted: a connection with key "255" matches "tencent255:" and
            // "QQ000000FF:".
            case kTypeQQFriend: schemes = {"tencent" + c.appKey, qqHexScheme(c.appKey)}; break;
            case kTypeWeChatSession:
            case kTypeWeChatTimeline: schemes = {c.appKey}; break;
            default: break;
        }
        // qqHexScheme yields an empty candidate for a key it cannot convert; that one is skipped
        // and the "tencent" form still counts.
        for (const auto& candidate : schemes)
            if (!candidate.empty() && lower(candidate) == scheme) return true;
    }
    return false;
}

std::vector<std::string> ShareSDK::handedURLs() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    return s.handed;
}

void ShareSDK::showShareActionSheet(ShareRequest request, ShareResult result) {
    auto& s = shareState();
    SharePresenter presenter;
    {
        std::lock_guard lock(s.mutex);
        // Copied here because the request itself is moved into the presenter task below.
        s.requests.push_back(request);
        s.waiting = std::move(result);
        presenter = s.presenter;
    }
    // Without a presenter the request stays recorded and its callback still waits for answerShare.
    if (presenter)
        MainLoop::instance().post([presenter = std::move(presenter), request = std::move(request)] { presenter(request); });
}

void ShareSDK::setSharePresenter(SharePresenter presenter) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.presenter = std::move(presenter);
}

std::vector<ShareSDK::ShareRequest> ShareSDK::shareRequests() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    return s.requests;
}

bool ShareSDK::answerShare(int platformType, int state_, std::optional<Error> error) {
    ShareResult result;
    {
        auto& s = shareState();
        std::lock_guard lock(s.mutex);
        if (!s.waiting) return false;
        // Taking the callback out closes the sheet: a second answer finds nothing waiting and
        // returns false. The explicit null is needed because a moved-from std::function is left in
        // an unspecified state.
        result = std::move(s.waiting);
        s.waiting = nullptr;
    }
    MainLoop::instance().post([result = std::move(result), platformType, state_, error = std::move(error)] {
        // The status dictionary is empty and the end flag is true, so each sheet gets a single,
        // final answer.
        result(platformType, state_, Value::object(), error, true);
    });
    return true;
}

namespace {

// Queues a login result decided without the service. Success follows from whether a user is given,
// so callers pass either a user or an error.
void answerUser(ShareSDK::UserInfoResult result, std::optional<ShareSDK::PlatformUser> user,
                std::optional<ShareSDK::Error> error) {
    if (!result) return;
    MainLoop::instance().post([result = std::move(result), user = std::move(user), error = std::move(error)] {
        result(user.has_value(), user, error);
    });
}

// Reads a field that may arrive as text or as an integer: 12345 and "12345" both give "12345". A
// missing key or another type gives empty text, which getUserInfo treats as absent.
std::string textOf(const Value& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return {};
}

}  // namespace

// Tries the stored authorisation first, then the configured answer, then the service. The lock
// covers only the reading of the state; the address and answer are copied so that the request
// starts without it.
void ShareSDK::getUserInfo(int platformType, UserInfoResult result) {
    auto& s = shareState();
    std::string url;
    AuthorizeAnswer answer;
    {
        std::lock_guard lock(s.mutex);
        // A stored authorisation wins over the configured answer, so a changed answer has no
        // effect until cancelAuthorize removes the entry.
        if (auto it = s.authorized.find(platformType); it != s.authorized.end()) {
            answerUser(std::move(result), it->second.user, std::nullopt);
            return;
        }
        url = s.authorizeUrl;
        if (auto it = s.answers.find(platformType); it != s.answers.end()) answer = it->second;
    }
    // Checked before the address, so an unconfigured platform reports cancelled, not refused, even
    // when no service address is set.
    if (answer.kind == AuthorizeAnswer::Kind::Cancel) {
        answerUser(std::move(result), std::nullopt, Error{kErrorCancelled, "cancelled"});
        return;
    }
    if (answer.kind == AuthorizeAnswer::Kind::Refuse || url.empty()) {
        answerUser(std::move(result), std::nullopt, Error{kErrorRefused, "authorisation refused"});
        return;
    }
    net::HttpRequest request(url, "POST");
    request.maxResponseBytes = kMaxReplyBytes;
    request.setHeader("Content-Type", "application/json");
    request.body = Value{{"platformType", platformType}, {"account", answer.account}}.dump();
    // Holds its own copy of the callback, because both the reply handler and the transfer-error
    // handler need to report failures.
    auto fail = [result](const std::string& why) {
        if (result) result(false, std::nullopt, Error{kErrorFailed, why});
    };
    net::HttpClient::shared().start(
        std::move(request),
        [platformType, result, fail](const net::HttpResponse& response) {
            Value reply = parseJson(response.body);
            // The order matters: the reply must be known to be an object before "user" is looked
            // up in it. Any status other than 200 fails, whatever the body holds.
            if (response.status != 200 || reply.is_discarded() || !reply.is_object() || !reply.contains("user") ||
                !reply["user"].is_object()) {
                fail("authorisation failed (" + std::to_string(response.status) + ")");
                return;
            }
            const Value& u = reply["user"];
            PlatformUser user;
            user.uid = textOf(u, "uid");
            user.nickname = textOf(u, "nickname");
            // A missing or non-integer gender leaves the default 2, unknown.
            if (auto g = u.find("gender"); g != u.end() && g->is_number_integer()) user.gender = g->get<int>();
            user.profileImage = textOf(u, "profileImage");
            if (auto raw = u.find("rawData"); raw != u.end() && raw->is_object()) user.rawData = *raw;
            // The token sits beside "user" in the reply, not inside it.
            const std::string token = textOf(reply, "token");
            // Both are required before storing, so credential never returns an empty token for an
            // authorised platform.
            if (user.uid.empty() || token.empty()) {
                fail("authorisation failed (no user)");
                return;
            }
            {
                auto& st = shareState();
                // The inner block releases the mutex before the callback runs. The callback can
                // therefore call credential and find the new token; with the lock still held that
                // call would deadlock.
                std::lock_guard lock(st.mutex);
                st.authorized[platformType] = {token, user};
            }
            if (result) result(true, user, std::nullopt);
        },
        [fail](const net::HttpError&) { fail("authorisation failed (transfer)"); });
}

std::optional<std::string> ShareSDK::credential(int platformType) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    auto it = s.authorized.find(platformType);
    if (it == s.authorized.end()) return std::nullopt;
    return it->second.token;
}

void ShareSDK::setAuthorizeUrl(const std::string& url) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.authorizeUrl = url;
}

void ShareSDK::setAuthorizeAnswer(int platformType, AuthorizeAnswer answer) {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.answers[platformType] = std::move(answer);
}

// Returns the state to its initial values, dropping a waiting share callback without calling it.
void ShareSDK::resetForTesting() {
    auto& s = shareState();
    std::lock_guard lock(s.mutex);
    s.cancelled.clear();
    s.appKey.clear();
    s.connections.clear();
    s.exchangeData = false;
    s.handed.clear();
    s.requests.clear();
    s.waiting = nullptr;
    s.presenter = nullptr;
    s.authorizeUrl.clear();
    s.answers.clear();
    s.authorized.clear();
}

}  // namespace platform

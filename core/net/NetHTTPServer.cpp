// Sending API requests and reading their replies.
#include "core/net/NetHTTPServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>

#include "core/log/LoggerManager.h"
#include "core/net/APITest.h"
#include "core/net/BodyEnvelope.h"
#include "core/net/EncryptionManager.h"
#include "core/util/URLEscaping.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"

namespace {

using platform::Value;
using platform::net::HttpClient;
using platform::net::HttpError;
using platform::net::HttpRequest;
using platform::net::HttpResult;

std::atomic<double> requestTimeoutOverride{-1.0};

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isAbsoluteAddress(const std::string& urlString) {
    return urlString.starts_with("http://") || urlString.starts_with("https://");
}

// The query as log lines show it: "key=value" pairs as given, unescaped.
std::string unescapedQueryText(const Value& query) {
    std::string out;
    for (const auto& [key, value] : query.items()) {
        if (!out.empty()) out += '&';
        out += key + "=" + textOfValue(value).value_or(value.is_null() ? "" : value.dump(-1, ' ', false, Value::error_handler_t::replace));
    }
    return out;
}

// The key, initialisation vector and token an encrypted call is sent with, read once per call.
struct SealingValues {
    std::optional<std::string> key;
    std::optional<std::string> iv;
    std::optional<std::string> token;

    static SealingValues stored() {
        return {EncryptionManager::aesKey(), EncryptionManager::aesIv(), EncryptionManager::token()};
    }
};

// What one sent call needs when its reply comes back.
struct SentCall {
    NetQueuedCall call;
    int encryptOption = 0;
    // The reply is opened with the key the request was sealed with.
    std::string key;
    std::string iv;
    // The address and its query, for the log line of a failed reply.
    std::string address;
    Value query;

    // The address with its query as logged: unescaped, without the token. Built only for a log
    // line, not on every call.
    std::string loggedAddress() const {
        Value logged = query;
        if (logged.is_object()) logged.erase("token");
        const std::string text = unescapedQueryText(logged);
        return address + (text.empty() ? "" : "?" + text);
    }
};

// The calls whose callers wait for an answer, by a number given in order. Shared with every mark,
// so that a mark dropped late in the process's exit still finds it.
struct AwaitedCalls {
    std::mutex mutex;
    std::map<std::uint64_t, std::string> actions;
    std::uint64_t next = 0;

    static const std::shared_ptr<AwaitedCalls>& shared() {
        static const auto calls = std::make_shared<AwaitedCalls>();
        return calls;
    }
};

// One call's place in the list, held by its completion (and every copy of it).
class AwaitedMark {
public:
    explicit AwaitedMark(std::string action) : calls_(AwaitedCalls::shared()) {
        std::lock_guard lock(calls_->mutex);
        id_ = calls_->next++;
        calls_->actions.emplace(id_, std::move(action));
    }
    ~AwaitedMark() {
        std::lock_guard lock(calls_->mutex);
        calls_->actions.erase(id_);
    }
    AwaitedMark(const AwaitedMark&) = delete;
    AwaitedMark& operator=(const AwaitedMark&) = delete;

private:
    std::shared_ptr<AwaitedCalls> calls_;
    std::uint64_t id_ = 0;
};

// The completion with the call's mark: the call counts as awaited until the last copy is gone. The
// mark names the action or address without its query, which may hold a token.
NetCompleteBlock awaitedBlock(const std::string& urlString, NetCompleteBlock block) {
    return [mark = std::make_shared<AwaitedMark>(urlString.substr(0, urlString.find('?'))), block = std::move(block)](
               const Value& result, const std::optional<std::string>& error) {
        if (block) block(result, error);
    };
}

// Hands a call to the key exchange on the main loop (a synchronous send may answer elsewhere).
void onMainLoop(std::function<void()> task) {
    auto& loop = platform::MainLoop::instance();
    if (loop.isMainThread()) task();
    else loop.post(std::move(task));
}

void answer(const NetCompleteBlock& block, const Value& result, const std::optional<std::string>& error) {
    if (block) block(result, error);
}

void logFailedReply(const SentCall& sent, const std::string& codeText, const std::string& message) {
    LoggerManager::logP(LoggerManager::DDLog("网络请求错误——URL: " + sent.loggedAddress() + " 错误代码: " + codeText +
                                             " 返回错误信息：" + message));
}

// What a reply says, read off the main loop: the envelope's code and message and, for code 200, the
// result ("info", opened when the call was sealed; nothing when a sealed "info" does not open).
struct ReadReply {
    std::int32_t code = 0;
    std::string codeText;  // "code" in its text form, "(null)" when there is none
    std::string message;
    std::optional<Value> result;
};

std::mutex replyReadHookMutex;
std::function<void()> replyReadHook;

// Parses the body (depth-limited: a reply nested too deeply reads as not JSON) and moves "info" out
// of the envelope rather than copying it.
ReadReply readReply(const SentCall& sent, std::string_view body) {
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(replyReadHookMutex);
            hook = replyReadHook;
        }
        if (hook) hook();
    }
    Value envelope = platform::parseJson(body);
    if (!envelope.is_object()) envelope = Value::object();
    ReadReply reply;
    reply.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(intValue(envelope, "code")));
    reply.codeText = strValue(envelope, "code").value_or("(null)");
    reply.message = strValue(envelope, "code_msg", NetHTTPServer::kDefaultErrorText);
    if (reply.code != NetHTTPServer::kCodeSuccess) return reply;

    auto found = envelope.find("info");
    Value info = found != envelope.end() ? std::move(*found) : Value();
    if (sent.encryptOption == NetHTTPServer::kEncryptOptionPlain) reply.result = std::move(info);
    else if (info.is_null()) reply.result = Value("");
    else if (info.is_string()) reply.result = aesDecrypt(info.get_ref<const std::string&>(), sent.key, sent.iv);
    return reply;
}

// Acts on a read reply: on the main loop for asynchronous calls, on the calling thread for
// synchronous ones.
void handleReply(const SentCall& sent, const ReadReply& reply) {
    if (reply.code == NetHTTPServer::kCodeKeyExpired || reply.code == NetHTTPServer::kCodeTokenExpired) {
        const bool keyExpired = reply.code == NetHTTPServer::kCodeKeyExpired;
        NetQueuedCall call = sent.call;
        onMainLoop([call = std::move(call), keyExpired]() mutable {
            if (keyExpired) EncryptionManager::clearCachedAesInfo();
            else EncryptionManager::clearCachedToken();
            // A call that keeps coming back expired ends with the exchange's failure text.
            if (call.replays >= NetHTTPServer::kMaxReplays) {
                answer(call.block, nullptr,
                       std::string(keyExpired ? EncryptionManager::kKeyFailureText : EncryptionManager::kTokenFailureText));
                return;
            }
            ++call.replays;
            if (keyExpired) EncryptionManager::getEncryptionAESKeyWithQueuedCall(std::move(call));
            else EncryptionManager::getNetworkTokenWithQueuedCall(std::move(call));
        });
        return;
    }

    if (reply.code == NetHTTPServer::kCodeSuccess) {
        if (!reply.result) {
            // A sealed "info" that does not open: one answer, as for any broken reply.
            logFailedReply(sent, reply.codeText, NetHTTPServer::kDefaultErrorText);
            answer(sent.call.block, nullptr, std::string(NetHTTPServer::kDefaultErrorText));
            return;
        }
        answer(sent.call.block, *reply.result, std::nullopt);
        return;
    }

    logFailedReply(sent, reply.codeText, reply.message);
    answer(sent.call.block, nullptr, reply.message);
}

void handleFailure(const SentCall& sent, const HttpError& error) {
    answer(sent.call.block, nullptr,
           error.description.empty() ? std::string(NetHTTPServer::kDefaultErrorText) : error.description);
}

// Sends a call after the checks: builds address, query and body and starts the request.
NetHTTPServer::RequestHandle send(NetQueuedCall call, const std::string& httpMethod, int encryptOption, int runType,
                                  const SealingValues& sealing) {
    const bool plain = encryptOption == NetHTTPServer::kEncryptOptionPlain;
    std::string address = call.urlString;
    if (!isAbsoluteAddress(address)) {
        address = plain ? NetHTTPServer::unEncryptionUrlWithUrlString(address)
                        : NetHTTPServer::encryptionUrlWithUrlString(address, encryptOption);
    }
    const std::string method = upperCased(httpMethod);

    Value query;
    std::optional<std::string> token;
    if (method == "GET") {
        query = NetHTTPServer::addCommomParamsWithDic(call.parameters);
    } else {
        query = NetHTTPServer::addCommomParamsWithDic(nullptr);
        if (!plain) token = sealing.token;
    }
    if (token) query["token"] = *token;
    const std::string queryText = NetHTTPServer::getParamsStrByDict(query);

    // The query is escaped value by value already; only the address before it is escaped whole.
    HttpRequest request(URLWholeEncodedString(address) + (queryText.empty() ? "" : "?" + queryText), httpMethod);
    request.timeoutSeconds = NetHTTPServer::requestTimeout();
    request.maxResponseBytes = NetHTTPServer::kMaxReplyBytes;
    request.setHeader("User-Agent", NetHTTPServer::userAgent());
    if (method == "POST" && !call.parameters.is_null()) {
        const std::string json = platform::jsonText(call.parameters, 2);
        request.body = plain ? json : aesEncrypt(json, sealing.key.value_or(""), sealing.iv.value_or(""));
    }

    SentCall sent{std::move(call), encryptOption, sealing.key.value_or(""), sealing.iv.value_or(""), address,
                  std::move(query)};
    if (runType == NetHTTPServer::kRunTypeSync) {
        auto result = HttpClient::shared().sendSynchronously(std::move(request));
        if (result.error) handleFailure(sent, *result.error);
        else handleReply(sent, readReply(sent, result.response.body));
        return nullptr;
    }
    auto shared = std::make_shared<SentCall>(std::move(sent));
    // The reply is parsed (and opened) off the main loop; the main loop only acts on it.
    return HttpClient::shared().startReading(std::move(request), [shared](HttpResult result) -> std::function<void()> {
        if (result.error) return [shared, error = std::move(*result.error)] { handleFailure(*shared, error); };
        return [shared, reply = readReply(*shared, result.response.body)] { handleReply(*shared, reply); };
    });
}

// The entry's checks: canned replies, then (encrypted calls) a missing key or token queues the call.
NetHTTPServer::RequestHandle enter(NetQueuedCall call, const std::string& httpMethod) {
    if (PListUtils::intValueCOConfigWithKey("isAPITest") != 0 && APITest::handleUrl(call.urlString, call.block)) {
        return nullptr;
    }
    const int option = call.encryptOption;
    if (option == NetHTTPServer::kEncryptOptionPlain) return send(std::move(call), httpMethod, option, NetHTTPServer::kRunTypeAsync, {});
    SealingValues sealing = SealingValues::stored();
    if (!sealing.key || !sealing.iv) {
        EncryptionManager::getEncryptionAESKeyWithQueuedCall(std::move(call));
        return nullptr;
    }
    if (!sealing.token) {
        EncryptionManager::getNetworkTokenWithQueuedCall(std::move(call));
        return nullptr;
    }
    return send(std::move(call), httpMethod, option, NetHTTPServer::kRunTypeAsync, sealing);
}

}  // namespace

NetHTTPServer::RequestHandle NetHTTPServer::requestWithURLString(const std::string& urlString, Value params,
                                                                 const std::string& httpMethod, int encryptOption,
                                                                 NetCompleteBlock completeBlock) {
    return enter(NetQueuedCall{urlString, std::move(params), encryptOption,
                               awaitedBlock(urlString, std::move(completeBlock)), 0, false},
                 httpMethod);
}

NetHTTPServer::RequestHandle NetHTTPServer::requestWithURLString(const std::string& urlString, Value params,
                                                                 const std::string& httpMethod, int encryptOption,
                                                                 NetCompleteBlock completeBlock, int RunType) {
    if (RunType != kRunTypeSync) completeBlock = awaitedBlock(urlString, std::move(completeBlock));
    NetQueuedCall call{urlString, std::move(params), encryptOption, std::move(completeBlock), 0, false};
    return send(std::move(call), httpMethod, encryptOption, RunType,
                encryptOption == kEncryptOptionPlain ? SealingValues{} : SealingValues::stored());
}

NetHTTPServer::RequestHandle NetHTTPServer::requestWithQueuedCall(NetQueuedCall call) {
    // A queued call comes back as an encrypted POST, whatever it was at first.
    call.encryptOption = kEncryptOptionSealed;
    return enter(std::move(call), "POST");
}

std::vector<std::string> NetHTTPServer::callsAwaitingAnswer() {
    const auto& calls = AwaitedCalls::shared();
    std::lock_guard lock(calls->mutex);
    std::vector<std::string> actions;
    actions.reserve(calls->actions.size());
    for (const auto& [id, action] : calls->actions) actions.push_back(action);
    return actions;
}

void NetHTTPServer::setRequestTimeoutForTesting(std::optional<double> seconds) {
    requestTimeoutOverride = seconds.value_or(-1.0);
}

void NetHTTPServer::setReplyReadHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(replyReadHookMutex);
    replyReadHook = std::move(hook);
}

double NetHTTPServer::requestTimeout() {
    const double override = requestTimeoutOverride.load();
    return override > 0 ? override : kRequestTimeout;
}

#include "core/net/EncryptionManager.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/net/BodyEnvelope.h"
#include "core/net/MD5String.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/util/URLEscaping.h"
#include "core/store/CacheManager.h"
#include "core/util/ConfigDefine.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"

namespace {

using platform::Value;
using platform::crypto::Base64;
using platform::crypto::RsaPublicKey;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResult;
using KeyCallback = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>;

constexpr std::size_t kKeyLength = 16;

// The two waiting queues and their busy flags. Only the main loop touches them; the lock keeps
// appends and drains exclusive all the same.
struct ExchangeState {
    std::recursive_mutex lock;
    std::vector<NetQueuedCall> keyQueue;
    std::vector<NetQueuedCall> tokenQueue;
    bool keyBusy = false;
    bool tokenBusy = false;
    // Bumped by resetForTesting: outcomes of requests started before are ignored.
    unsigned generation = 0;
    EncryptionManager::TokenRenewedHandler tokenRenewed;
    // A new token came while no handler was installed.
    bool renewalUnhandled = false;
};

ExchangeState& state() {
    static ExchangeState s;
    return s;
}

unsigned currentGeneration() {
    std::lock_guard guard(state().lock);
    return state().generation;
}

std::optional<std::string> cachedText(const char* key) {
    auto value = CacheManager::cachedObjectForKey(key);
    if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
    return value->get<std::string>();
}

// The key, initialisation vector and token as last read from the object cache, kept in memory so
// that a sealed call does not wait for the cache's queue three times. Any change of one of the
// three entries through CacheManager (or a cleared cache, or another home folder) makes the next
// read load all three again.
struct ExchangeValues {
    std::optional<std::string> key;
    std::optional<std::string> iv;
    std::optional<std::string> token;
};

struct StoredValues {
    std::mutex lock;
    bool loaded = false;
    // Bumped on every change of the entries; a load that saw a change while it ran is not kept.
    unsigned long long changes = 0;
    unsigned homeGeneration = 0;
    ExchangeValues current;
};

bool isExchangeEntry(const std::string& cacheKey) {
    return cacheKey.empty() || cacheKey == EncryptionManager::kAESKeyCacheKey ||
           cacheKey == EncryptionManager::kAESIVCacheKey || cacheKey == EncryptionManager::kTokenCacheKey;
}

StoredValues& storedValues() {
    static StoredValues values;
    static const bool listening = [] {
        CacheManager::addChangeListener([](const std::string& cacheKey) {
            if (!isExchangeEntry(cacheKey)) return;
            std::lock_guard guard(values.lock);
            values.loaded = false;
            ++values.changes;
        });
        return true;
    }();
    (void)listening;
    return values;
}

// One of the three values, read from the cache when memory has none that is current.
std::optional<std::string> storedValue(std::optional<std::string> ExchangeValues::*member) {
    auto& values = storedValues();
    unsigned long long changes;
    const unsigned homeGeneration = platform::HomeFolder::generation();
    {
        std::lock_guard guard(values.lock);
        if (values.loaded && values.homeGeneration == homeGeneration) return values.current.*member;
        changes = values.changes;
    }
    ExchangeValues read{cachedText(EncryptionManager::kAESKeyCacheKey), cachedText(EncryptionManager::kAESIVCacheKey),
                        cachedText(EncryptionManager::kTokenCacheKey)};
    std::lock_guard guard(values.lock);
    if (values.changes == changes) {
        values.current = read;
        values.homeGeneration = homeGeneration;
        values.loaded = true;
    }
    return read.*member;
}

// The text cut into its first `count` UTF-8 characters and the rest; nothing when it is not UTF-8.
std::optional<std::vector<std::string>> utf8Characters(const std::string& text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        }
        chars.push_back(text.substr(i, length));
        i += length;
    }
    return chars;
}

std::string keyServiceAddress() {
    const char* base = PListUtils::intValueCOConfigWithKey("isHttpTest") != 0 ? NetServiceHosts::kKeyServiceTestBase
                                                                                : NetServiceHosts::kKeyServiceBase;
    return NetServiceHosts::setting(base) + EncryptionManager::kKeyServicePath + "?" +
           EncryptionManager::getCommonParametersString();
}

// Starts an exchange request. Its reply is parsed off the main loop (a reply that is not a JSON
// object reads as an empty dictionary); `onReply` gets it, or `onFailure` runs, on the main loop.
void startExchangeRequest(HttpRequest request, std::function<void(const Value&)> onReply, std::function<void()> onFailure) {
    request.maxResponseBytes = NetHTTPServer::kMaxReplyBytes;
    HttpClient::shared().startReading(
        std::move(request),
        [onReply = std::move(onReply), onFailure = std::move(onFailure)](HttpResult result) -> std::function<void()> {
            if (result.error) return onFailure;
            Value reply = platform::parseJson(result.response.body);
            if (!reply.is_object()) reply = Value::object();
            return [onReply, reply = std::move(reply)] { onReply(reply); };
        });
}

// Answers a key request's callback later on the main loop, as a reply would.
void failKeyRequestLater(KeyCallback callback) {
    platform::MainLoop::instance().post([callback = std::move(callback)] { callback(std::nullopt, std::nullopt); });
}

void startKeyQueueRequest() {
    const unsigned generation = currentGeneration();
    EncryptionManager::getEncryptionAESKey([generation](const auto& key, const auto& iv) {
        if (generation != currentGeneration()) return;
        EncryptionManager::sendBlockedAESKeyRequestsByResult(key.has_value() && iv.has_value());
    });
}

void runTokenRequest(int keyRenewals);

// Runs a key request outside the key queue and then the token request again, at most
// kMaxKeyRenewalsPerTokenRequest times for one token request; past that, or when the key request
// fails, the token queue fails.
void renewKeyThenToken(int keyRenewals, unsigned generation, const std::function<void(bool)>& drainWith) {
    if (keyRenewals >= EncryptionManager::kMaxKeyRenewalsPerTokenRequest) {
        platform::MainLoop::instance().post([drainWith] { drainWith(false); });
        return;
    }
    EncryptionManager::getEncryptionAESKey([drainWith, keyRenewals, generation](const auto& key, const auto& iv) {
        if (generation != currentGeneration()) return;
        if (key && iv) runTokenRequest(keyRenewals + 1);
        else drainWith(false);
    });
}

void startTokenQueueRequest() { runTokenRequest(0); }

// Runs the handler of a new token, then `next`, once: when the handler is done or after the wait
// (a handler whose own call waits for a token would otherwise hold the queue for ever).
void afterNewToken(std::function<void()> next) {
    EncryptionManager::TokenRenewedHandler handler;
    {
        std::lock_guard guard(state().lock);
        handler = state().tokenRenewed;
        if (!handler) state().renewalUnhandled = true;
    }
    if (!handler) {
        next();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(next));
    auto run = [once] {
        if (!*once) return;
        auto step = std::move(*once);
        *once = nullptr;
        step();
    };
    platform::MainLoop::instance().postAfter(EncryptionManager::kRenewalWait, run);
    handler(run);
}

void runTokenRequest(int keyRenewals) {
    const unsigned generation = currentGeneration();
    std::function<void(bool)> drainWith = [generation](bool result) {
        if (generation == currentGeneration()) EncryptionManager::sendBlockedTokenRequestsByResult(result);
    };
    const auto key = EncryptionManager::aesKey();
    const auto iv = EncryptionManager::aesIv();
    if (!key || !iv) {
        // A token request can't be sealed without a key (a plain call answered 901 on a fresh
        // installation): fetch the key first, as after a 902 reply.
        renewKeyThenToken(keyRenewals, generation, drainWith);
        return;
    }
    const Value body = {{"unicode", ConfigDefine::idfa()}};
    HttpRequest request(NetHTTPServer::encryptionUrlWithUrlString(EncryptionManager::kTokenAction,
                                                                  NetHTTPServer::kEncryptOptionSealed) +
                            "?" + EncryptionManager::getCommonParametersString(),
                        "POST");
    request.timeoutSeconds = EncryptionManager::kExchangeTimeout;
    request.setHeader("User-Agent", NetHTTPServer::userAgent());
    request.body = aesEncrypt(platform::jsonText(body, 2), *key, *iv);

    startExchangeRequest(
        std::move(request),
        [drainWith, keyRenewals, generation, key = *key, iv = *iv](const Value& reply) {
            if (generation != currentGeneration()) return;
            const long long code = intValue(reply, "code");
            if (code == NetHTTPServer::kCodeSuccess) {
                std::optional<std::string> token;
                if (const Value* info = valueAtPath(reply, "info"); info && info->is_string()) {
                    token = aesDecryptAESKey(info->get<std::string>(), key, iv);
                }
                if (!token || token->empty()) {
                    drainWith(false);
                    return;
                }
                // The calls waiting read the token back from the cache: one that could not be kept
                // (no room) seals nothing, so they end with their own failure texts.
                if (!CacheManager::cacheObject(Value(*token), EncryptionManager::kTokenCacheKey)) {
                    drainWith(false);
                    return;
                }
                afterNewToken([drainWith] { drainWith(true); });
                return;
            }
            if (code == NetHTTPServer::kCodeKeyExpired) {
                // The key went stale: fetch a new one, then ask for the token again.
                renewKeyThenToken(keyRenewals, generation, drainWith);
                return;
            }
            drainWith(false);
        },
        [drainWith] { drainWith(false); });
}

// Appends a call to one queue and starts its request unless one is running.
void enqueue(NetQueuedCall call, bool keyQueue) {
    bool start = false;
    {
        std::lock_guard guard(state().lock);
        auto& queue = keyQueue ? state().keyQueue : state().tokenQueue;
        bool& busy = keyQueue ? state().keyBusy : state().tokenBusy;
        queue.push_back(std::move(call));
        if (!busy) busy = start = true;
    }
    if (!start) return;
    if (keyQueue) startKeyQueueRequest();
    else startTokenQueueRequest();
}

void replay(NetQueuedCall call) {
    if (call.channelCheck) {
        EncryptionManager::prepareSealedChannel(std::move(call.block));
        return;
    }
    NetHTTPServer::requestWithQueuedCall(std::move(call));
}

// Sends the queue's calls again or fails them, in arrival order. The calls are taken out first and
// the busy flag stays set while they run, so a call that lands in the same queue again waits for
// the next request, which starts once the drain is over.
void drain(bool keyQueue, bool result) {
    std::vector<NetQueuedCall> calls;
    {
        std::lock_guard guard(state().lock);
        calls.swap(keyQueue ? state().keyQueue : state().tokenQueue);
    }
    const char* failure = keyQueue ? EncryptionManager::kKeyFailureText : EncryptionManager::kTokenFailureText;
    for (auto& call : calls) {
        if (result) {
            replay(std::move(call));
        } else if (call.block) {
            call.block(nullptr, std::string(failure));
        }
    }
    bool restart = false;
    {
        std::lock_guard guard(state().lock);
        auto& queue = keyQueue ? state().keyQueue : state().tokenQueue;
        bool& busy = keyQueue ? state().keyBusy : state().tokenBusy;
        busy = restart = !queue.empty();
    }
    if (!restart) return;
    if (keyQueue) startKeyQueueRequest();
    else startTokenQueueRequest();
}

}  // namespace

std::optional<std::string> EncryptionManager::aesKey() { return storedValue(&ExchangeValues::key); }
std::optional<std::string> EncryptionManager::aesIv() { return storedValue(&ExchangeValues::iv); }
std::optional<std::string> EncryptionManager::token() { return storedValue(&ExchangeValues::token); }

// A stale key or token that can't be deleted (no room) is answered as expired again by the server,
// and those replays are bounded: the call then ends with its failure text.
void EncryptionManager::clearCachedAesInfo() {
    (void)CacheManager::deleteObjectForKey(kAESKeyCacheKey);
    (void)CacheManager::deleteObjectForKey(kAESIVCacheKey);
}

void EncryptionManager::clearCachedToken() { (void)CacheManager::deleteObjectForKey(kTokenCacheKey); }

void EncryptionManager::getEncryptionAESKeyWithUrlString(const std::string& urlString, const Value& parameters,
                                                         int encryptOption, NetCompleteBlock completeBlock) {
    getEncryptionAESKeyWithQueuedCall(NetQueuedCall{urlString, parameters, encryptOption, std::move(completeBlock), 0, false});
}

void EncryptionManager::getNetworkTokenWithUrlString(const std::string& urlString, const Value& parameters,
                                                     int encryptOption, NetCompleteBlock completeBlock) {
    getNetworkTokenWithQueuedCall(NetQueuedCall{urlString, parameters, encryptOption, std::move(completeBlock), 0, false});
}

void EncryptionManager::getEncryptionAESKeyWithQueuedCall(NetQueuedCall call) { enqueue(std::move(call), true); }
void EncryptionManager::getNetworkTokenWithQueuedCall(NetQueuedCall call) { enqueue(std::move(call), false); }

void EncryptionManager::getEncryptionAESKey(KeyCallback callback) {
    auto path = platform::Bundle::pathForResource("public_key2", "pem");
    auto publicKey = path ? RsaPublicKey::fromPemFile(*path) : std::nullopt;
    auto proofConstant = PListUtils::valueByPListName("ServiceKeys", "requestProofConstant");
    std::optional<std::string> blocks = publicKey ? publicKey->encrypt(ConfigDefine::idfa()) : std::nullopt;
    if (!blocks || !proofConstant || !proofConstant->is_string() || proofConstant->get<std::string>().empty()) {
        failKeyRequestLater(std::move(callback));
        return;
    }
    const std::string sealedIdentifier = Base64::encode(*blocks);
    HttpRequest request(keyServiceAddress(), "POST");
    request.timeoutSeconds = kExchangeTimeout;
    request.setHeader("User-Agent", NetHTTPServer::userAgent());
    request.addFormField("unicode", URLParameterEncodedString(sealedIdentifier));
    request.addFormField("key", MD5String(proofConstant->get<std::string>() + sealedIdentifier));

    auto shared = std::make_shared<KeyCallback>(std::move(callback));
    startExchangeRequest(
        std::move(request),
        [shared, publicKey = *publicKey](const Value& reply) {
            const Value* info = valueAtPath(reply, "info");
            if (intValue(reply, "code") != NetHTTPServer::kCodeSuccess || !info || !info->is_string()) {
                (*shared)(std::nullopt, std::nullopt);
                return;
            }
            auto joined = publicKey.recover(Base64::decode(info->get<std::string>()));
            auto chars = joined ? utf8Characters(*joined) : std::nullopt;
            if (!chars || chars->size() != 2 * kKeyLength) {
                (*shared)(std::nullopt, std::nullopt);
                return;
            }
            std::string key, iv;
            for (std::size_t i = 0; i < chars->size(); ++i) (i < kKeyLength ? key : iv) += (*chars)[i];
            // Every sealed call reads the key back from the cache: a key that could not be kept (no
            // room) is a failed key request, and the calls waiting end with their failure texts.
            if (!CacheManager::cacheObject(Value(key), kAESKeyCacheKey) ||
                !CacheManager::cacheObject(Value(iv), kAESIVCacheKey)) {
                (*shared)(std::nullopt, std::nullopt);
                return;
            }
            (*shared)(key, iv);
        },
        [shared] { (*shared)(std::nullopt, std::nullopt); });
}

void EncryptionManager::getNetworkToken() { runTokenRequest(0); }

void EncryptionManager::sendBlockedAESKeyRequestsByResult(bool result) { drain(true, result); }
void EncryptionManager::sendBlockedTokenRequestsByResult(bool result) { drain(false, result); }

std::string EncryptionManager::getCommonParametersString() {
    static const std::string query = NetHTTPServer::getParamsStrByDict(NetHTTPServer::addCommomParamsWithDic(nullptr));
    return query;
}

void EncryptionManager::prepareSealedChannel(NetCompleteBlock completeBlock) {
    NetQueuedCall check{"", nullptr, NetHTTPServer::kEncryptOptionSealed, std::move(completeBlock), 0, true};
    if (!aesKey() || !aesIv()) {
        getEncryptionAESKeyWithQueuedCall(std::move(check));
    } else if (!token()) {
        getNetworkTokenWithQueuedCall(std::move(check));
    } else if (check.block) {
        check.block(Value(true), std::nullopt);
    }
}

void EncryptionManager::setTokenRenewedHandler(TokenRenewedHandler handler) {
    bool unhandled = false;
    {
        std::lock_guard guard(state().lock);
        state().tokenRenewed = handler;
        unhandled = handler && std::exchange(state().renewalUnhandled, false);
    }
    if (unhandled) platform::MainLoop::instance().post([handler = std::move(handler)] { handler([] {}); });
}

void EncryptionManager::resetForTesting() {
    std::lock_guard guard(state().lock);
    state().tokenRenewed = nullptr;
    state().renewalUnhandled = false;
    state().keyQueue.clear();
    state().tokenQueue.clear();
    state().keyBusy = state().tokenBusy = false;
    ++state().generation;
}

std::size_t EncryptionManager::keyQueueCount() {
    std::lock_guard guard(state().lock);
    return state().keyQueue.size();
}

std::size_t EncryptionManager::tokenQueueCount() {
    std::lock_guard guard(state().lock);
    return state().tokenQueue.size();
}

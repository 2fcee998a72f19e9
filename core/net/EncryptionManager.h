#pragma once
// The key and token exchange of encrypted actions.
//
// Encrypted calls need a 16-character AES key and initialisation vector (from the RSA-protected
// key request to the key service) and a token (from "comic_v2/gettoken", sealed with that key).
// The three values live in the object cache ("EncryptionAESKey", "EncryptionAESIV",
// "EncryptionToken") across launches. Calls that arrive while a value is missing wait in the key
// queue or the token queue; each queue runs one request at a time for all its calls, then sends
// them again in arrival order (success) or answers each with "获取AESKey失败" / "获取Token失败".
// Everything runs on the main loop.
#include <functional>
#include <optional>
#include <string>

#include "core/net/NetCall.h"

class EncryptionManager {
public:
    EncryptionManager() = delete;

    static constexpr const char* kAESKeyCacheKey = "EncryptionAESKey";
    static constexpr const char* kAESIVCacheKey = "EncryptionAESIV";
    static constexpr const char* kTokenCacheKey = "EncryptionToken";
    static constexpr const char* kKeyFailureText = "获取AESKey失败";
    static constexpr const char* kTokenFailureText = "获取Token失败";
    static constexpr const char* kKeyServicePath = "QVL.Interface/api/Encryption/GetKey";
    static constexpr const char* kTokenAction = "gettoken";
    static constexpr const char* kPublicKeyResource = "public_key2.pem";
    // Time-out of the key and token requests, in seconds.
    static constexpr double kExchangeTimeout = 15.0;
    // Key requests one token request may run after 902 replies before it gives up.
    static constexpr int kMaxKeyRenewalsPerTokenRequest = 3;

    // The stored values; nothing when absent or empty.
    static std::optional<std::string> aesKey();
    static std::optional<std::string> aesIv();
    static std::optional<std::string> token();
    static void clearCachedAesInfo();
    static void clearCachedToken();

    // Queues the call in the key queue (token queue) and starts the key request (token request)
    // unless one is running. The call is sent again through NetHTTPServer once the request
    // succeeds, or answered with the queue's failure text.
    static void getEncryptionAESKeyWithUrlString(const std::string& urlString, const platform::Value& parameters,
                                                 int encryptOption, NetCompleteBlock completeBlock);
    static void getNetworkTokenWithUrlString(const std::string& urlString, const platform::Value& parameters,
                                             int encryptOption, NetCompleteBlock completeBlock);
    // The same for a call that has had 901 or 902 replies already (its count goes with it).
    static void getEncryptionAESKeyWithQueuedCall(NetQueuedCall call);
    static void getNetworkTokenWithQueuedCall(NetQueuedCall call);

    // Runs one key request; the callback gets the key and initialisation vector (both stored) or
    // nothing for both.
    static void getEncryptionAESKey(
        std::function<void(const std::optional<std::string>& key, const std::optional<std::string>& iv)> callback);
    // Runs one token request; its outcome drains the token queue.
    static void getNetworkToken();
    static void sendBlockedAESKeyRequestsByResult(bool result);
    static void sendBlockedTokenRequestsByResult(bool result);

    // The common query of the two requests (the five common parameters, escaped once; no token).
    static std::string getCommonParametersString();

    // A new token acts for nobody on the server until the user signs in on it again. Once a new
    // token is stored, and before the calls waiting for it are sent, `handler` runs and calls its
    // argument when it is done (the calls wait at most kRenewalWait for it). Empty: none. A token
    // that came while no handler was installed (early in start-up) is not forgotten: the handler
    // installed next runs for it at once, on the main loop.
    using TokenRenewedHandler = std::function<void(std::function<void()> done)>;
    static void setTokenRenewedHandler(TokenRenewedHandler handler);
    static constexpr double kRenewalWait = 2 * kExchangeTimeout;

    // Makes sure key, initialisation vector and token are there, running whatever requests are
    // missing through the queues; the callback gets (true, nothing) once all three are there, else
    // (null, the failure text). For the program entry's start-up check.
    static void prepareSealedChannel(NetCompleteBlock completeBlock);

    // Tests: empties both queues without answering them, forgets running requests (their
    // outcomes are then ignored) and the handler of new tokens.
    static void resetForTesting();
    // Number of calls waiting in each queue.
    static std::size_t keyQueueCount();
    static std::size_t tokenQueueCount();
};

#pragma once
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/crypto/RsaKeyPair.h"
#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/SessionStore.h"

namespace apiserver {

// The server's side of the key and token exchange.
//
// Key service (POST "/QVL.Interface/api/Encryption/GetKey", multipart fields "unicode" and "key"):
// "unicode" is the percent-escaped base64 text of the device identifier under the server's RSA
// public key (PKCS#1 v1.5, blocks of the key size); "key" is the upper-case MD5 of the request-proof
// constant followed by that base64 text. The server checks the proof, recovers the identifier with
// its private key, gives the device a new 16-character AES key and initialisation vector (keeping
// its token and the user signed in under it) and answers them joined, as type-1 blocks made with
// the private key, in base64.
//
// Token service (POST "/comic_v2/gettoken"): the body is {"unicode": device identifier} sealed with
// the device's key; the answer is a new token, sealed with the same key, under which nobody is
// signed in. A body longer than SessionStore::kMaxTrialBodyBytes gets 413. A body that opens with no
// device's key, or a device whose key is marked expired, gets 902.
class KeyExchangeService {
public:
    static constexpr const char* kKeyPath = "/QVL.Interface/api/Encryption/GetKey";
    static constexpr const char* kTokenPath = "/comic_v2/gettoken";

    KeyExchangeService(SessionStore& sessions, platform::crypto::RsaKeyPair keys, std::string proofConstant);

    // Routes both services through the registry.
    void install(ActionRegistry& registry);

    ServerReply handleGetKey(const ApiRequest& request);
    ServerReply handleGetToken(const ApiRequest& request);

    // Keys and tokens handed out since the start.
    int keysIssued() const { return keysIssued_.load(); }
    int tokensIssued() const { return tokensIssued_.load(); }
    const platform::crypto::RsaKeyPair& keyPair() const { return keys_; }
    // Whether `proof` is the request proof of `text`: the upper-case MD5 of the constant followed by
    // the text (never with no constant). The key service and the community's posts check it.
    static bool isRequestProof(const std::string& proofConstant, const std::string& text, const std::string& proof);
    const std::string& proofConstant() const { return proofConstant_; }

    // The request-proof constant: "requestProofConstant" of the property list `serviceKeysPlist`
    // (the shipped resources' "ServiceKeys.plist"); nothing when the file or the key is missing.
    static std::optional<std::string> readProofConstant(const std::filesystem::path& serviceKeysPlist);

    // The server's RSA key pair kept in `dir`: read from "private_key.pem" (owner-only), or made on
    // first start (2048 bits) and written there, with the public half as "public_key2.pem" beside it
    // (written again when it is missing or not the key's). A private key file that holds no readable
    // key is kept aside as "private_key.pem.damaged-<time>" and a new pair is made. Nothing when the
    // folder can't be written.
    static std::optional<platform::crypto::RsaKeyPair> loadOrCreateKeyPair(const std::filesystem::path& dir);
    static constexpr const char* kPrivateKeyFile = "private_key.pem";
    static constexpr const char* kPublicKeyFile = "public_key2.pem";

private:
    SessionStore& sessions_;
    platform::crypto::RsaKeyPair keys_;
    std::string proofConstant_;
    std::atomic<int> keysIssued_{0};
    std::atomic<int> tokensIssued_{0};
};

}  // namespace apiserver

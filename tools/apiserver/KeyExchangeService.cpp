#include "tools/apiserver/KeyExchangeService.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <openssl/rand.h>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/PropertyList.h"
#include "tools/apiserver/ApiReply.h"
#include "tools/apiserver/PercentCoding.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace apiserver {
namespace {

constexpr std::uintmax_t kLongestKeyFile = 64 * 1024;

using platform::crypto::Base64;

constexpr std::size_t kKeyLength = 16;
constexpr std::size_t kTokenBytes = 16;

ServerReply envelope(const ApiReply& reply) { return ServerReply::json(reply.envelope()); }

// Random text drawn from the letters and digits, from the system's secure source.
std::string randomAlphanumeric(std::size_t count) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    while (out.size() < count) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) continue;
        for (unsigned char b : bytes) {
            // 248 = 4 * 62: values above it would favour the first letters.
            if (b < 248 && out.size() < count) out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

std::string randomToken() {
    unsigned char bytes[kTokenBytes];
    while (RAND_bytes(bytes, sizeof bytes) != 1) {
    }
    return platform::crypto::toHex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Compares two texts in time independent of where they differ.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

KeyExchangeService::KeyExchangeService(SessionStore& sessions, platform::crypto::RsaKeyPair keys,
                                       std::string proofConstant)
    : sessions_(sessions), keys_(std::move(keys)), proofConstant_(std::move(proofConstant)) {}

bool KeyExchangeService::isRequestProof(const std::string& proofConstant, const std::string& text,
                                        const std::string& proof) {
    if (proofConstant.empty()) return false;
    return sameText(upperCased(platform::crypto::md5Hex(proofConstant + text)), proof);
}

void KeyExchangeService::install(ActionRegistry& registry) {
    registry.addRoute("POST", kKeyPath, [this](const ApiRequest& request) { return handleGetKey(request); });
    registry.addRoute("POST", kTokenPath, [this](const ApiRequest& request) { return handleGetToken(request); });
}

ServerReply KeyExchangeService::handleGetKey(const ApiRequest& request) {
    auto unicode = request.form.find("unicode");
    auto proof = request.form.find("key");
    if (unicode == request.form.end() || proof == request.form.end()) {
        return envelope(ApiReply::badRequest());
    }
    // The field carries the base64 text percent-escaped once ("+" as %2B): a "+" never means space.
    const std::string sealedIdentifier = percentDecode(unicode->second.content);
    if (!isRequestProof(proofConstant_, sealedIdentifier, proof->second.content)) {
        return envelope(ApiReply::failure(403, "校验失败"));
    }
    auto deviceId = keys_.decrypt(Base64::decode(sealedIdentifier));
    if (!deviceId || deviceId->empty()) return envelope(ApiReply::badRequest());

    DeviceSession session = sessions_.findByDevice(*deviceId).value_or(DeviceSession{});
    session.deviceId = *deviceId;
    session.aesKey = randomAlphanumeric(kKeyLength);
    session.aesIv = randomAlphanumeric(kKeyLength);
    session.keyExpired = false;
    session.peer = request.peer;
    auto blocks = keys_.sign(session.aesKey + session.aesIv);
    if (!blocks) return envelope(ApiReply::failure(500, "服务器错误"));
    sessions_.put(session);
    ++keysIssued_;
    return envelope(ApiReply::ok(Base64::encode(*blocks)));
}

ServerReply KeyExchangeService::handleGetToken(const ApiRequest& request) {
    if (request.rawBody.size() > SessionStore::kMaxTrialBodyBytes) return envelope(ApiReply::failure(413, "内容过长"));
    auto opened = sessions_.findByOpening(request.rawBody);
    if (!opened) return envelope(ApiReply::failure(kCodeKeyExpired, "AESKey已过期"));
    DeviceSession session = opened->first;
    if (session.keyExpired) return envelope(ApiReply::failure(kCodeKeyExpired, "AESKey已过期"));
    auto body = platform::parseJson(opened->second);
    if (!body.is_object() || !body.contains("unicode") || body["unicode"] != session.deviceId) {
        return envelope(ApiReply::badRequest());
    }
    session.token = randomToken();
    session.tokenExpired = false;
    // The device id is no secret (plain requests and advertisement links carry it), so a new key
    // and token for it may come from anyone: the user signed in under the old token is not handed
    // to the new one. A client that keeps its token through a new key keeps its user; a new token
    // acts for nobody until "userlogin".
    session.userid = 0;
    sessions_.put(session);
    ++tokensIssued_;
    return envelope(ApiReply::ok(SealedEnvelope::seal(session.token, session.aesKey, session.aesIv)));
}

std::optional<std::string> KeyExchangeService::readProofConstant(const std::filesystem::path& serviceKeysPlist) {
    auto dict = platform::PropertyList::readFile(serviceKeysPlist);
    if (!dict || !dict->is_object()) return std::nullopt;
    auto it = dict->find("requestProofConstant");
    if (it == dict->end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<platform::crypto::RsaKeyPair> KeyExchangeService::loadOrCreateKeyPair(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path privatePath = dir / kPrivateKeyFile;
    const fs::path publicPath = dir / kPublicKeyFile;
    platform::removeStaleWriteTemporaries(privatePath);
    platform::removeStaleWriteTemporaries(publicPath);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(privatePath, ec))) {
        // A key file is a few kilobytes: a much longer one is not read.
        const bool keySized = fs::is_regular_file(privatePath, ec) && fs::file_size(privatePath, ec) <= kLongestKeyFile && !ec;
        if (auto keys = keySized ? platform::crypto::RsaKeyPair::fromPrivatePemFile(privatePath) : std::nullopt) {
            // The public half is derived from the private key: written again when missing or not its.
            std::string stored;
            if (!platform::readFile(publicPath, stored, platform::crypto::kMaxPemFileBytes) || stored != keys->publicPem()) {
                // A folder or a link in its place is kept aside, not written over.
                const auto status = fs::symlink_status(publicPath, ec);
                if (fs::exists(status) && !fs::is_regular_file(status))
                    platform::DamagedFile::keepAside(publicPath, "not the private key's public half");
                if (!platform::writeFileAtomically(publicPath, keys->publicPem(), false))
                    std::cerr << "apiserver: cannot write " << publicPath.string() << "\n";
            }
            return keys;
        }
        // A damaged key would stop the server on every start: keep it aside and make a new pair
        // (clients then need the new public key).
        if (!platform::DamagedFile::keepAside(privatePath, "no readable RSA private key")) return std::nullopt;
    }
    fs::create_directories(dir, ec);
    auto keys = platform::crypto::RsaKeyPair::generate(2048);
    if (!keys) return std::nullopt;
    if (!platform::writeFileAtomically(privatePath, keys->privatePem(), true)) return std::nullopt;
    if (!platform::writeFileAtomically(publicPath, keys->publicPem(), false)) return std::nullopt;
    return keys;
}

}  // namespace apiserver

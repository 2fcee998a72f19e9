#pragma once
// A client of a stand-in server: the key and token exchange of a device, and sealed and plain
// actions, answered by a server in the same process (ApiServer::answer, no network) or over HTTP.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/HttpClient.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/PictureUploads.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace toolstest {

// A key pair made once for the test program.
inline const platform::crypto::RsaKeyPair& standInKeys() {
    static const platform::crypto::RsaKeyPair keys = *platform::crypto::RsaKeyPair::generate(2048);
    return keys;
}

inline std::string standInProofConstant() {
    return apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist")
        .value_or("");
}

// A server in this process on the data folder, as a start of the stand-in program makes it.
inline std::unique_ptr<apiserver::ApiServer> standInOn(const std::filesystem::path& data) {
    apiserver::ApiServer::Options options;
    options.dataDir = data;
    auto server = std::make_unique<apiserver::ApiServer>(options);
    server->installKeyExchange(standInKeys(), standInProofConstant());
    return server;
}

// The upper-case MD5 of the request-proof constant followed by `text`.
inline std::string requestProof(const std::string& text) {
    std::string proof = platform::crypto::md5Hex(standInProofConstant() + text);
    std::transform(proof.begin(), proof.end(), proof.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return proof;
}

// A picture post's upload of one JPEG by the user, with the user's request proof.
inline apiserver::ApiRequest pictureUploadRequest(const std::string& userId, const std::string& jpeg) {
    apiserver::ApiRequest request;
    request.method = "POST";
    request.path = apiserver::PictureUploads::kUploadPath;
    request.form["userid"].content = userId;
    request.form["key"].content = requestProof(userId);
    request.form["picfile0"] = {jpeg, "0.jpg", "image/jpeg"};
    return request;
}

// What one client holds after the exchange.
struct Channel {
    std::string key;
    std::string iv;
    std::string token;
};

struct Answer {
    int code = 0;
    std::string message;
    nlohmann::json info;
};

class StandInChannel {
public:
    using Transport = std::function<apiserver::ServerReply(const apiserver::ApiRequest&)>;

    explicit StandInChannel(apiserver::ApiServer& server)
        : send_([&server](const apiserver::ApiRequest& request) { return server.answer(request); }) {}
    explicit StandInChannel(Transport transport) : send_(std::move(transport)) {}

    // Requests sent over HTTP to the server at `base` ("http://127.0.0.1:PORT/"); a failed transfer
    // answers status 0.
    static Transport overHttp(platform::net::HttpClient& client, std::string base) {
        return [&client, base](const apiserver::ApiRequest& request) {
            std::string url = base + request.path.substr(1);
            char separator = '?';
            for (const auto& [name, value] : request.query) {
                url += separator + name + "=" + value;
                separator = '&';
            }
            platform::net::HttpRequest http(url, request.method);
            http.timeoutSeconds = 30;
            http.body = request.rawBody;
            for (const auto& [name, field] : request.form) {
                if (field.fileName.empty()) http.addFormField(name, field.content);
                else http.addFormFile(name, field.fileName, field.contentType, field.content);
            }
            auto result = client.sendSynchronously(http);
            apiserver::ServerReply reply;
            reply.status = result.succeeded() ? static_cast<int>(result.response.status) : 0;
            reply.body = result.response.body;
            return reply;
        };
    }

    static Answer answerOf(const apiserver::ServerReply& reply, const Channel* sealedWith) {
        using Json = nlohmann::json;
        Json envelope = Json::parse(reply.body, nullptr, false);
        Answer out;
        if (!envelope.is_object()) return out;
        out.code = envelope.value("code", 0);
        out.message = envelope.value("code_msg", "");
        out.info = envelope.value("info", Json());
        if (sealedWith && out.code == 200 && out.info.is_string() && !out.info.get<std::string>().empty()) {
            out.info = Json::parse(
                apiserver::SealedEnvelope::open(out.info.get<std::string>(), sealedWith->key, sealedWith->iv).value_or("null"),
                nullptr, false);
        }
        return out;
    }

    // A new key for the device, as any client that knows its id may ask (the token stays).
    Channel renewKey(const std::string& device, Channel channel = {}) {
        auto publicKey = platform::crypto::RsaPublicKey::fromPem(standInKeys().publicPem());
        const std::string sealedId = platform::crypto::Base64::encode(*publicKey->encrypt(device));
        apiserver::ApiRequest request;
        request.method = "POST";
        request.path = apiserver::KeyExchangeService::kKeyPath;
        request.form["unicode"].content = sealedId;
        request.form["key"].content = requestProof(sealedId);
        Answer answer = answerOf(send_(request), nullptr);
        EXPECT_EQ(answer.code, 200);
        const std::string joined =
            answer.info.is_string() ? publicKey->recover(platform::crypto::Base64::decode(answer.info.get<std::string>())).value_or("") : "";
        EXPECT_EQ(joined.size(), 32u);
        if (joined.size() != 32u) return channel;
        channel.key = joined.substr(0, 16);
        channel.iv = joined.substr(16);
        return channel;
    }

    // A key and a new token for the device.
    Channel exchange(const std::string& device) {
        Channel channel = renewKey(device);
        Answer answer = answerOf(send_(tokenRequest(channel, device)), nullptr);
        EXPECT_EQ(answer.code, 200);
        if (answer.info.is_string())
            channel.token = apiserver::SealedEnvelope::open(answer.info.get<std::string>(), channel.key, channel.iv).value_or("");
        return channel;
    }

    static apiserver::ApiRequest tokenRequest(const Channel& channel, const std::string& device) {
        apiserver::ApiRequest request;
        request.method = "POST";
        request.path = apiserver::KeyExchangeService::kTokenPath;
        request.rawBody = apiserver::SealedEnvelope::seal(nlohmann::json{{"unicode", device}}.dump(4), channel.key, channel.iv);
        return request;
    }

    Answer sealed(const Channel& channel, const std::string& action, const nlohmann::json& body) {
        apiserver::ApiRequest request;
        request.method = "POST";
        request.path = "/comic_v2/" + action;
        if (!channel.token.empty()) request.query["token"] = channel.token;
        request.rawBody = apiserver::SealedEnvelope::seal(body.dump(4), channel.key, channel.iv);
        return answerOf(send_(request), &channel);
    }

    Answer plain(const std::string& action, const nlohmann::json& body) {
        apiserver::ApiRequest request;
        request.method = "POST";
        request.path = "/comic/" + action;
        request.rawBody = body.dump(4);
        return answerOf(send_(request), nullptr);
    }

private:
    Transport send_;
};

}  // namespace toolstest

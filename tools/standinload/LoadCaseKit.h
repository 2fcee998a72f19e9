/*
 * Measures how a server process treats an ordinary client while a case puts load on it.
 * startServer launches the process, warms it up and takes the first memory figure; the case then
 * runs an OrdinaryClient beside its own load, and finishServer takes the later figures. The
 * CaseOutcome inside Prepared collects the results along the way. The order matters:
 * OrdinaryClient::finish joins the client's thread before its counts are copied, and finishServer
 * needs the process still alive.
 */
#pragma once
// What the load cases share: the ordinary client that measures service during a load, the server
// started for a case and its figures taken after, and the requests and pictures the cases send.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/Bundle.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/KeyExchangeService.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SealedEnvelope.h"
#include "tools/standinload/LoadCases.h"
#include "tools/standinload/LoadClient.h"
#include "tools/standinload/ServerProcess.h"

namespace standinload {

using namespace std::chrono_literals;

inline constexpr long long kUploader = apiserver::SampleCatalogue::kFirstUserId + 7;
inline constexpr const char* kUploadPath = "/QVL.FileUpload/api/Uploadapi/AddPic";

// Sends the ordinary request every 200 ms from its start until it is stopped, and keeps the count.
class OrdinaryClient {
public:
    // The request runs on the background thread from here on, so whatever it captures must stay
    // valid until finish or the destructor has joined that thread.
    explicit OrdinaryClient(std::function<HttpAnswer()> request) : request_(std::move(request)) {
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto started = std::chrono::steady_clock::now();
                // Made without the lock, which guards just the counters.
                HttpAnswer answer = request_();
                {
                    std::lock_guard lock(mutex_);
                    ++sent_;
                    if (answer.status == 200) ++answered_;
                    // Failed requests count here too, so one that times out raises the slowest
                    // figure although it is not among the answered.
                    slowest_ = std::max(slowest_, static_cast<long long>(answer.took.count()));
                }
                // Measured from the start of the request: an answer after 50 ms leaves 150 ms of
                // sleep, one after 700 ms leaves none. Requests never overlap, and missed turns
                // are not made up.
                std::this_thread::sleep_until(started + 200ms);
            }
        });
    }
    // Waits for the request in flight, then copies the counts. Call it once: a second join would
    // throw, as the thread is no longer joinable.
    void finish(CaseOutcome& outcome) {
        thread_.request_stop();
        thread_.join();
        std::lock_guard lock(mutex_);
        outcome.ordinarySent = sent_;
        outcome.ordinaryAnswered = answered_;
        outcome.slowestMs = slowest_;
    }

private:
    std::function<HttpAnswer()> request_;
    std::mutex mutex_;
    int sent_ = 0;
    int answered_ = 0;
    long long slowest_ = 0;
    // Declared last so that it is destroyed, and thereby joined, before the mutex and counters its
    // thread uses.
    std::jthread thread_;
};

inline std::function<HttpAnswer()> plainListRequest(int port) {
    return [port] { return httpRequest(port, "GET", "/comic/getpicpackagelist?pageno=1", {}, {}, 60s); };
}

// The unsigned char parameter matters, since toupper is undefined for negative char values.
inline std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Gives an empty string when no constant can be read; runManySessions tests for that before
// opening sessions.
inline std::string proofConstant() {
    return apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist")
        .value_or("");
}

// A painted picture with noise over it, as a photo compresses, in JPEG.
inline std::string noisyJpeg(int width, int height, int quality) {
    auto rgb = apiserver::PagePainter::paint(width, height, 7);
    std::mt19937 random(11);
    // Adds -30 to 30 to each channel in int, so that 250 + 30 = 280 is clamped to 255 instead of
    // wrapping. The fixed seed repeats the same noise on every run.
    for (auto& channel : rgb) channel = static_cast<std::uint8_t>(std::clamp(int(channel) + int(random() % 61) - 30, 0, 255));
    return apiserver::encodeJpegRgb(width, height, rgb, quality);
}

// Runs `count` jobs on `threads` threads.
inline void runJobs(int count, int threads, const std::function<void(int)>& job) {
    // Workers draw indices from this shared counter, so each job below count runs once. Leaving
    // the function destroys the workers first, which joins them; the captured references therefore
    // stay valid and callers may rely on all jobs being done.
    std::atomic<int> next{0};
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) job(i);
        });
    }
}

struct Prepared {
    std::unique_ptr<ServerProcess> server;
    CaseOutcome outcome;
};

// When the process does not run, the result comes back with started false and no figures; callers
// must test that before using the port.
inline Prepared startServer(const LoadSettings& settings, const std::string& name) {
    Prepared prepared;
    prepared.outcome.name = name;
    const auto dataDir = settings.workDir / name;
    std::filesystem::create_directories(dataDir);
    prepared.server = std::make_unique<ServerProcess>(settings.serverProgram, dataDir);
    prepared.outcome.started = prepared.server->running();
    if (!prepared.outcome.started) return prepared;
    // Warm up: the first answers build the sample catalogue's replies.
    for (int i = 0; i < 5; ++i) plainListRequest(prepared.server->port())();
    // Taken after the warm-up, so the replies built there do not count as growth under load.
    prepared.outcome.rssBeforeMb = prepared.server->residentMegabytes();
    return prepared;
}

inline void finishServer(Prepared& prepared) {
    std::this_thread::sleep_for(500ms);
    prepared.outcome.rssAfterMb = prepared.server->residentMegabytes();
    prepared.outcome.rssPeakMb = prepared.server->peakResidentMegabytes();
}

// A device's key and token after the exchange (empty when it failed).
struct StandInSession {
    // The key and IV may be filled while the token is still empty, so the token is the field that
    // tells success.
    std::string key, iv, token;
};

// Works in two steps: the encrypted device name buys a key and IV, then the same name sealed with
// them buys the token.
inline StandInSession openSession(int port, const platform::crypto::RsaPublicKey& publicKey, const std::string& device) {
    using Json = nlohmann::json;
    StandInSession session;
    const std::string sealed = publicKey.encrypt(device).value_or("");
    const std::string sealedId = platform::crypto::Base64::encode(sealed);
    const std::string escaped = platform::crypto::Base64::encodeEscaped(sealed);
    std::string contentType;
    // The digest covers the plain Base64 text, while the form carries its escaped variant.
    const std::string form = multipartForm({{"unicode", escaped}, {"key", upperCased(platform::crypto::md5Hex(proofConstant() + sealedId))}},
                                           "unused", "unused.jpg", "", contentType);
    // Parsing without exceptions turns an empty or malformed body into a non-object, which the
    // next check rejects.
    Json reply = Json::parse(httpRequest(port, "POST", apiserver::KeyExchangeService::kKeyPath, form, contentType).body, nullptr, false);
    if (!reply.is_object() || reply.value("code", 0) != 200) return session;
    const std::string joined = publicKey.recover(platform::crypto::Base64::decode(reply.value("info", std::string()))).value_or("");
    // Sixteen bytes of key followed by sixteen of IV; a failed recovery yields an empty string and
    // stops here as well.
    if (joined.size() != 32) return session;
    session.key = joined.substr(0, 16);
    session.iv = joined.substr(16);
    const std::string body = apiserver::SealedEnvelope::seal(Json{{"unicode", device}}.dump(4), session.key, session.iv);
    Json token = Json::parse(httpRequest(port, "POST", apiserver::KeyExchangeService::kTokenPath, body).body, nullptr, false);
    if (!token.is_object() || token.value("code", 0) != 200) return session;
    session.token = apiserver::SealedEnvelope::open(token.value("info", std::string()), session.key, session.iv).value_or("");
    return session;
}

// A sealed action of the session; `body` is its JSON text.
inline HttpAnswer sealedRequest(int port, const StandInSession& session, const std::string& action, const std::string& body,
                                std::chrono::seconds timeout = std::chrono::seconds(120)) {
    return httpRequest(port, "POST", "/comic_v2/" + action + "?token=" + session.token,
                       apiserver::SealedEnvelope::seal(body, session.key, session.iv), {}, timeout);
}

}  // namespace standinload

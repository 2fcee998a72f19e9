#include "tools/standinload/LoadCases.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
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
#include "tools/standinload/LoadClient.h"
#include "tools/standinload/ServerProcess.h"

namespace standinload {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr long long kUploader = apiserver::SampleCatalogue::kFirstUserId + 7;
constexpr const char* kUploadPath = "/QVL.FileUpload/api/Uploadapi/AddPic";

// Sends the ordinary request every 200 ms from its start until it is stopped, and keeps the count.
class OrdinaryClient {
public:
    explicit OrdinaryClient(std::function<HttpAnswer()> request) : request_(std::move(request)) {
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto started = std::chrono::steady_clock::now();
                HttpAnswer answer = request_();
                {
                    std::lock_guard lock(mutex_);
                    ++sent_;
                    if (answer.status == 200) ++answered_;
                    slowest_ = std::max(slowest_, static_cast<long long>(answer.took.count()));
                }
                std::this_thread::sleep_until(started + 200ms);
            }
        });
    }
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
    std::jthread thread_;
};

std::function<HttpAnswer()> plainListRequest(int port) {
    return [port] { return httpRequest(port, "GET", "/comic/getpicpackagelist?pageno=1", {}, {}, 60s); };
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string proofConstant() {
    return apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist")
        .value_or("");
}

// A painted picture with noise over it, as a photo compresses, in JPEG.
std::string noisyJpeg(int width, int height, int quality) {
    auto rgb = apiserver::PagePainter::paint(width, height, 7);
    std::mt19937 random(11);
    for (auto& channel : rgb) channel = static_cast<std::uint8_t>(std::clamp(int(channel) + int(random() % 61) - 30, 0, 255));
    return apiserver::encodeJpegRgb(width, height, rgb, quality);
}

// Runs `count` jobs on `threads` threads.
void runJobs(int count, int threads, const std::function<void(int)>& job) {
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

Prepared startServer(const LoadSettings& settings, const std::string& name) {
    Prepared prepared;
    prepared.outcome.name = name;
    const auto dataDir = settings.workDir / name;
    std::filesystem::create_directories(dataDir);
    prepared.server = std::make_unique<ServerProcess>(settings.serverProgram, dataDir);
    prepared.outcome.started = prepared.server->running();
    if (!prepared.outcome.started) return prepared;
    // Warm up: the first answers build the sample catalogue's replies.
    for (int i = 0; i < 5; ++i) plainListRequest(prepared.server->port())();
    prepared.outcome.rssBeforeMb = prepared.server->residentMegabytes();
    return prepared;
}

void finishServer(Prepared& prepared) {
    std::this_thread::sleep_for(500ms);
    prepared.outcome.rssAfterMb = prepared.server->residentMegabytes();
    prepared.outcome.rssPeakMb = prepared.server->peakResidentMegabytes();
}

}  // namespace

CaseOutcome runSlowClients(const LoadSettings& settings) {
    Prepared prepared = startServer(settings, "slow-clients");
    if (!prepared.outcome.started) return prepared.outcome;
    const int port = prepared.server->port();
    std::vector<std::unique_ptr<TricklingConnection>> slow;
    for (int i = 0; i < settings.slowClients; ++i) slow.push_back(std::make_unique<TricklingConnection>(port));
    int reconnects = 0;
    OrdinaryClient ordinary(plainListRequest(port));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(settings.slowSeconds);
    while (std::chrono::steady_clock::now() < end) {
        // One byte a second on each connection; one that the server cut off comes back at once.
        for (auto& connection : slow) {
            if (!connection->trickle()) {
                connection = std::make_unique<TricklingConnection>(port);
                ++reconnects;
            }
        }
        std::this_thread::sleep_for(1s);
    }
    ordinary.finish(prepared.outcome);
    slow.clear();
    prepared.outcome.load = std::to_string(settings.slowClients) + " connections trickling a byte a second for " +
                            std::to_string(settings.slowSeconds) + " s (" + std::to_string(reconnects) +
                            " cut off and reconnected)";
    finishServer(prepared);
    return prepared.outcome;
}

CaseOutcome runManyUploads(const LoadSettings& settings) {
    Prepared prepared = startServer(settings, "many-uploads");
    if (!prepared.outcome.started) return prepared.outcome;
    const int port = prepared.server->port();
    const std::string userid = std::to_string(kUploader);
    const std::string key = upperCased(platform::crypto::md5Hex(proofConstant() + userid));
    std::string contentType;
    const std::string small = multipartForm({{"userid", userid}, {"key", key}}, "picfile0", "0.jpg",
                                            noisyJpeg(1600, 1200, 85), contentType);
    // Twelve megapixels, as large as the upload service takes.
    std::string largeJpeg;
    for (int quality : {50, 30, 20, 10, 5}) {
        largeJpeg = noisyJpeg(4000, 3000, quality);
        if (largeJpeg.size() <= 2 * 1024 * 1024 - 4096) break;
    }
    const std::string large = multipartForm({{"userid", userid}, {"key", key}}, "picfile0", "0.jpg", largeJpeg, contentType);

    std::atomic<int> taken{0};
    OrdinaryClient ordinary(plainListRequest(port));
    runJobs(settings.uploads, 8, [&](int) {
        if (httpRequest(port, "POST", kUploadPath, small, contentType).status == 200) ++taken;
    });
    runJobs(settings.largeUploadsAtOnce, settings.largeUploadsAtOnce, [&](int) {
        if (httpRequest(port, "POST", kUploadPath, large, contentType).status == 200) ++taken;
    });
    ordinary.finish(prepared.outcome);
    prepared.outcome.load = std::to_string(settings.uploads) + " uploads of " + std::to_string(small.size() / 1024) +
                            " KB (8 at a time), then " + std::to_string(settings.largeUploadsAtOnce) +
                            " twelve-megapixel pictures of " + std::to_string(large.size() / 1024) + " KB at once; " +
                            std::to_string(taken.load()) + " taken";
    finishServer(prepared);
    return prepared.outcome;
}

CaseOutcome runManySessions(const LoadSettings& settings) {
    Prepared prepared = startServer(settings, "many-sessions");
    if (!prepared.outcome.started) return prepared.outcome;
    const int port = prepared.server->port();
    auto publicKey = platform::crypto::RsaPublicKey::fromPemFile(prepared.server->dataDir() / "public_key2.pem");
    const std::string constant = proofConstant();
    if (!publicKey || constant.empty()) {
        prepared.outcome.started = false;
        return prepared.outcome;
    }
    struct Session {
        std::string key, iv, token;
    };
    std::vector<Session> sessions(static_cast<std::size_t>(settings.sessions));
    std::atomic<int> opened{0};
    runJobs(settings.sessions, 8, [&](int i) {
        const std::string device = "LOAD-DEVICE-" + std::to_string(i);
        const std::string sealed = publicKey->encrypt(device).value_or("");
        const std::string sealedId = platform::crypto::Base64::encode(sealed);
        const std::string escaped = platform::crypto::Base64::encodeEscaped(sealed);
        std::string contentType;
        const std::string form = multipartForm({{"unicode", escaped}, {"key", upperCased(platform::crypto::md5Hex(constant + sealedId))}},
                                               "unused", "unused.jpg", "", contentType);
        Json reply = Json::parse(httpRequest(port, "POST", apiserver::KeyExchangeService::kKeyPath, form, contentType).body, nullptr, false);
        if (!reply.is_object() || reply.value("code", 0) != 200) return;
        const std::string joined = publicKey->recover(platform::crypto::Base64::decode(reply.value("info", std::string()))).value_or("");
        if (joined.size() != 32) return;
        Session& session = sessions[static_cast<std::size_t>(i)];
        session.key = joined.substr(0, 16);
        session.iv = joined.substr(16);
        const std::string body = apiserver::SealedEnvelope::seal(Json{{"unicode", device}}.dump(4), session.key, session.iv);
        Json token = Json::parse(httpRequest(port, "POST", apiserver::KeyExchangeService::kTokenPath, body).body, nullptr, false);
        if (!token.is_object() || token.value("code", 0) != 200) return;
        session.token = apiserver::SealedEnvelope::open(token.value("info", std::string()), session.key, session.iv).value_or("");
        if (!session.token.empty()) ++opened;
    });
    // The ordinary client is the first device that got its token, calling a sealed action with it.
    const auto first = std::find_if(sessions.begin(), sessions.end(), [](const Session& s) { return !s.token.empty(); });
    const Session user = first != sessions.end() ? *first : Session{};
    OrdinaryClient ordinary([port, user] {
        const std::string body = apiserver::SealedEnvelope::seal(Json{{"pageno", "1"}, {"pagesize", "20"}}.dump(4), user.key, user.iv);
        return httpRequest(port, "POST", "/comic_v2/comicsfilterlist_v2?token=" + user.token, body, {}, 120s);
    });
    // Token requests of 3.8 MB that open with no key, several at once, three rounds.
    std::mt19937 random(7);
    std::string huge(3800 * 1024, 'A');
    for (char& c : huge) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[random() % 62];
    std::atomic<int> hugeAnswered{0};
    runJobs(settings.hugeTokenRequests * 3, settings.hugeTokenRequests, [&](int) {
        if (httpRequest(port, "POST", apiserver::KeyExchangeService::kTokenPath, huge, {}, 180s).status != 0) ++hugeAnswered;
    });
    std::this_thread::sleep_for(2s);
    ordinary.finish(prepared.outcome);
    prepared.outcome.load = std::to_string(opened.load()) + " sessions opened, then " +
                            std::to_string(settings.hugeTokenRequests * 3) + " token requests of 3.8 MB, " +
                            std::to_string(settings.hugeTokenRequests) + " at a time (" + std::to_string(hugeAnswered.load()) +
                            " answered)";
    finishServer(prepared);
    return prepared.outcome;
}

}  // namespace standinload

/*
 * Runs three loads against a server process: connections that never finish their request, bursts
 * of picture uploads, and many sessions followed by oversized token requests. Each case starts its
 * own server and returns early if that fails, then lets an ordinary client run beside the load.
 * Afterwards it stops that client, describes the load in words with the counts it gathered, and
 * takes the closing memory figures. Counters touched by several job threads are atomic.
 */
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
#include "tools/standinload/LoadCaseKit.h"
#include "tools/standinload/LoadClient.h"
#include "tools/standinload/ServerProcess.h"

namespace standinload {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

}  // namespace

CaseOutcome runSlowClients(const LoadSettings& settings) {
    Prepared prepared = startServer(settings, "slow-clients");
    if (!prepared.outcome.started) return prepared.outcome;
    const int port = prepared.server->port();
    std::vector<std::unique_ptr<TricklingConnection>> slow;
    // Opened before the ordinary client starts, so its first request already meets the full set of
    // connections.
    for (int i = 0; i < settings.slowClients; ++i) slow.push_back(std::make_unique<TricklingConnection>(port));
    int reconnects = 0;
    OrdinaryClient ordinary(plainListRequest(port));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(settings.slowSeconds);
    // The deadline is checked between rounds, so the last round and its one-second pause may run
    // past slowSeconds.
    while (std::chrono::steady_clock::now() < end) {
        // One byte a second on each connection; one that the server cut off comes back at once.
        for (auto& connection : slow) {
            // False also covers a connection that could not be opened, so a failed reconnect is
            // tried and counted again in the next round.
            if (!connection->trickle()) {
                connection = std::make_unique<TricklingConnection>(port);
                ++reconnects;
            }
        }
        std::this_thread::sleep_for(1s);
    }
    // Stopped while the slow connections are still open, so all its requests are measured under
    // load; clearing them next keeps them out of the closing memory figure.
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
    // The upload's key is the upper-case MD5 of the constant followed by the user id.
    const std::string key = upperCased(platform::crypto::md5Hex(proofConstant() + userid));
    std::string contentType;
    const std::string small = multipartForm({{"userid", userid}, {"key", key}}, "picfile0", "0.jpg",
                                            noisyJpeg(1600, 1200, 85), contentType);
    // Twelve megapixels, as large as the upload service takes.
    std::string largeJpeg;
    // Lowers the quality until the JPEG is at most 2,097,152 - 4,096 = 2,093,056 bytes, leaving
    // room for the form's fields and headers within 2 MiB. If none fits, the picture of quality 5
    // is kept.
    for (int quality : {50, 30, 20, 10, 5}) {
        largeJpeg = noisyJpeg(4000, 3000, quality);
        if (largeJpeg.size() <= 2 * 1024 * 1024 - 4096) break;
    }
    // Writes contentType a second time with the same value, because the boundary is fixed; both
    // bursts can share it.
    const std::string large = multipartForm({{"userid", userid}, {"key", key}}, "picfile0", "0.jpg", largeJpeg, contentType);

    std::atomic<int> taken{0};
    OrdinaryClient ordinary(plainListRequest(port));
    runJobs(settings.uploads, 8, [&](int) {
        if (httpRequest(port, "POST", kUploadPath, small, contentType).status == 200) ++taken;
    });
    // Begins after the first burst has ended, since runJobs joins its threads. Having as many
    // threads as jobs lets all the large uploads be in flight together.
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
    // Without the key or the constant no session can be opened, so the case reports itself as not
    // started.
    if (!publicKey || constant.empty()) {
        prepared.outcome.started = false;
        return prepared.outcome;
    }
    // Sized up front: each job writes its own element, so no lock is needed and nothing is
    // reallocated.
    std::vector<StandInSession> sessions(static_cast<std::size_t>(settings.sessions));
    std::atomic<int> opened{0};
    runJobs(settings.sessions, 8, [&](int i) {
        sessions[static_cast<std::size_t>(i)] = openSession(port, *publicKey, "LOAD-DEVICE-" + std::to_string(i));
        if (!sessions[static_cast<std::size_t>(i)].token.empty()) ++opened;
    });
    // The ordinary client is the first device that got its token, calling a sealed action with it.
    const auto first = std::find_if(sessions.begin(), sessions.end(), [](const StandInSession& s) { return !s.token.empty(); });
    // A copy, captured by value below. If no device got a token, the ordinary client still runs
    // with empty credentials.
    const StandInSession user = first != sessions.end() ? *first : StandInSession{};
    OrdinaryClient ordinary([port, user] {
        const std::string body = apiserver::SealedEnvelope::seal(Json{{"pageno", "1"}, {"pagesize", "20"}}.dump(4), user.key, user.iv);
        return httpRequest(port, "POST", "/comic_v2/comicsfilterlist_v2?token=" + user.token, body, {}, 120s);
    });
    // Token requests of 3.8 MB that open with no key, several at once, three rounds.
    std::mt19937 random(7);
    // 3800 * 1024 = 3,891,200 characters, a multiple of four, drawn from letters and digits with a
    // fixed seed.
    std::string huge(3800 * 1024, 'A');
    for (char& c : huge) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[random() % 62];
    std::atomic<int> hugeAnswered{0};
    // With the default of 4 this makes 12 requests on 4 threads. A thread takes its next one as
    // soon as it is free, without waiting for the others.
    runJobs(settings.hugeTokenRequests * 3, settings.hugeTokenRequests, [&](int) {
        // Any status counts, a refusal included; 0 is what httpRequest leaves when no status line
        // arrived.
        if (httpRequest(port, "POST", apiserver::KeyExchangeService::kTokenPath, huge, {}, 180s).status != 0) ++hugeAnswered;
    });
    // Keeps the ordinary client measuring for two seconds after the last large request.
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

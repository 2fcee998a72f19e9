// One sealed POST of a 4 KB body through NetHTTPServer against the stand-in server on loopback,
// side by side with a plain libcurl POST of the same bytes to the same address; and sealing plus
// opening a 100 KB body against raw AES-128-CBC of the same bytes through EVP.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include "benchmarks/support/BenchmarkHome.h"
#include "benchmarks/support/MedianReporter.h"
#include "benchmarks/support/StandInChannel.h"
#include "core/net/BodyEnvelope.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

constexpr const char* kAction = "bench_echo";

apiserver::ApiServer* server = nullptr;

// A JSON body of about `bytes` bytes.
Value bodyOfSize(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    for (std::size_t i = 0; text.size() + 16 < bytes; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    return Value{{"bigbookid", "12"}, {"data", text}};
}

const Value& body4k() {
    static const Value body = bodyOfSize(4096);
    return body;
}

void BM_SealedPostNetHTTPServer(benchmark::State& state) {
    auto& loop = platform::MainLoop::instance();
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        NetHTTPServer::requestWithURLString(kAction, body4k(), "POST", 1,
                                            [&](const Value& result, const std::optional<std::string>& error) {
                                                done = true;
                                                ok = !error && result.is_object();
                                            });
        loop.runUntil([&] { return done; }, 10);
        if (!ok) {
            state.SkipWithError("sealed call failed");
            break;
        }
    }
}

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_SealedPostPlainCurl(benchmark::State& state) {
    // The same bytes NetHTTPServer sends: the sealed 4 KB body, to the same address and query.
    const std::string url = NetHTTPServer::encryptionUrlWithUrlString(kAction, 1) + "?" +
                            NetHTTPServer::getParamsStrByDict(NetHTTPServer::addCommomParamsWithDic(
                                {{"token", EncryptionManager::token().value_or("")}}));
    const std::string bodyText = aesEncrypt(body4k().dump(2), *EncryptionManager::aesKey(), *EncryptionManager::aesIv());
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, ("User-Agent: " + NetHTTPServer::userAgent()).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodyText.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyText.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    for (auto _ : state) {
        reply.clear();
        if (curl_easy_perform(curl) != CURLE_OK || reply.find("\"code\":200") == std::string::npos) {
            state.SkipWithError("plain POST failed");
            break;
        }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

const std::string kKey = "0123456789abcdef";
const std::string kIv = "fedcba9876543210";

// The same sealed bytes through the platform's HTTP client alone (main-loop delivery included), to
// show how much of the difference is the client's own work (parameters, settings, stored key and
// token, sealing and opening).
void BM_SealedPostHttpClientOnly(benchmark::State& state) {
    const std::string url = NetHTTPServer::encryptionUrlWithUrlString(kAction, 1) + "?" +
                            NetHTTPServer::getParamsStrByDict(NetHTTPServer::addCommomParamsWithDic(
                                {{"token", EncryptionManager::token().value_or("")}}));
    const std::string bodyText = aesEncrypt(body4k().dump(2), *EncryptionManager::aesKey(), *EncryptionManager::aesIv());
    auto& loop = platform::MainLoop::instance();
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        platform::net::HttpRequest request(url, "POST");
        request.body = bodyText;
        platform::net::HttpClient::shared().start(
            std::move(request), [&](const platform::net::HttpResponse& r) { done = true; ok = r.status == 200; },
            [&](const platform::net::HttpError&) { done = true; });
        loop.runUntil([&] { return done; }, 10);
        if (!ok) {
            state.SkipWithError("client POST failed");
            break;
        }
    }
}

const std::string& json100k() {
    static const std::string text = bodyOfSize(100 * 1024).dump(2);
    return text;
}

// A reply's "info" holding the 100 KB body: base64 text of an envelope.
const std::string& info100k() {
    static const std::string info = apiserver::SealedEnvelope::seal(json100k(), kKey, kIv);
    return info;
}

void BM_SealAndOpen100KB(benchmark::State& state) {
    // Sealing as a request body (envelope, AES, base64, escaping), opening as a reply's "info"
    // (base64, AES) to its text.
    for (auto _ : state) {
        std::string sealed = aesEncrypt(json100k(), kKey, kIv);
        auto opened = aesDecryptAESKey(info100k(), kKey, kIv);
        benchmark::DoNotOptimize(sealed);
        benchmark::DoNotOptimize(opened);
        if (!opened || opened->size() != json100k().size()) state.SkipWithError("open failed");
    }
}

void BM_SealAndOpenAsJson100KB(benchmark::State& state) {
    // The same, with the opened text parsed as JSON as replies are (for comparison only).
    for (auto _ : state) {
        std::string sealed = aesEncrypt(json100k(), kKey, kIv);
        auto opened = aesDecrypt(info100k(), kKey, kIv);
        benchmark::DoNotOptimize(sealed);
        benchmark::DoNotOptimize(opened);
        if (!opened || !opened->is_object()) state.SkipWithError("open failed");
    }
}

// The cipher fetched once, as the platform's AES does: an implicit fetch in every set-up would
// count a lookup here that the sealing side does not make.
const EVP_CIPHER* aes128Cbc() {
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

std::string evpCrypt(const std::string& input, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(input.size() + 16, '\0');
    int length = 0;
    int final = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(kKey.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(kIv.data());
    EVP_CipherInit_ex2(ctx, aes128Cbc(), key, iv, encrypt ? 1 : 0, nullptr);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                     reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &final);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(length + final));
    return out;
}

void BM_RawAesEncryptAndDecrypt100KB(benchmark::State& state) {
    for (auto _ : state) {
        std::string cipher = evpCrypt(json100k(), true);
        std::string plain = evpCrypt(cipher, false);
        benchmark::DoNotOptimize(plain);
        if (plain.size() != json100k().size()) state.SkipWithError("raw AES failed");
    }
}

BENCHMARK(BM_SealedPostPlainCurl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SealedPostHttpClientOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SealedPostNetHTTPServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawAesEncryptAndDecrypt100KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SealAndOpen100KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SealAndOpenAsJson100KB)->Unit(benchmark::kMicrosecond);

// The stand-in server with its echo action, the client pointed at it and the channel up.
bool prepare() {
    return openStandInChannel(*server, [](apiserver::ApiServer& standIn) {
        standIn.registerSealedAction(kAction, [](const apiserver::ApiRequest& request) {
            return apiserver::ApiReply::ok({{"received", request.body.is_object()}});
        });
    });
}

}  // namespace

int main(int argc, char** argv) {
    platform::net::HttpClient::initializeLibrary();
    const BenchmarkHome home;
    if (!home) return 1;
    platform::MainLoop::instance().adoptCurrentThread();

    apiserver::ApiServer::Options options;
    options.keepAlive = true;
    apiserver::ApiServer apiServer(options);
    server = &apiServer;
    if (!prepare()) {
        std::fprintf(stderr, "bench_net: the stand-in server or the key exchange did not come up\n");
        return 1;
    }

    // Loopback timings swing with whatever else the machine runs: by default each benchmark runs
    // in several repetitions, interleaved in random order, and the ratios compare medians.
    MedianReporter reporter;
    runInterleavedBenchmarks(argc, argv, 7, reporter);

    auto t = reporter.times();
    if (t.count("BM_SealedPostNetHTTPServer") && t.count("BM_SealedPostPlainCurl")) {
        std::printf("ratio sealed POST through NetHTTPServer / plain libcurl POST: %.2f (target <= 1.30)\n",
                    t["BM_SealedPostNetHTTPServer"] / t["BM_SealedPostPlainCurl"]);
        if (t.count("BM_SealedPostHttpClientOnly")) {
            std::printf("ratio platform HTTP client alone / plain libcurl POST: %.2f\n",
                        t["BM_SealedPostHttpClientOnly"] / t["BM_SealedPostPlainCurl"]);
        }
    }
    if (t.count("BM_SealAndOpen100KB") && t.count("BM_RawAesEncryptAndDecrypt100KB")) {
        std::printf("ratio seal and open 100 KB / raw AES-128-CBC: %.2f (target <= 1.60)\n",
                    t["BM_SealAndOpen100KB"] / t["BM_RawAesEncryptAndDecrypt100KB"]);
    }
    apiServer.stop();
    server = nullptr;
    return 0;
}

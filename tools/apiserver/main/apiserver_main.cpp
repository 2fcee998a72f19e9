// The stand-in API server as a program: apiserver --port PORT --data DIR [options]
// Serves on 127.0.0.1 until interrupted (SIGINT or SIGTERM). Options:
//   --shape bench           the download benchmark's catalogue: chapters of 30 pages, grainy pictures
//   --page-delay SECONDS    every page picture comes that much later
//   --page-fail-every N     every N-th page picture request is answered 500
//   --page-truncate-every N every N-th page picture is cut short
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <pthread.h>

#include "platform/foundation/Bundle.h"
#include "tools/apiserver/ApiServer.h"

namespace {

int usage() {
    std::cerr << "usage: apiserver --port PORT --data DIR [--shape bench] [--page-delay SECONDS]\n"
                 "                 [--page-fail-every N] [--page-truncate-every N]\n";
    return 2;
}

// A whole decimal number in [low, high].
std::optional<long> parseNumber(const std::string& text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || parsed < low || parsed > high) return std::nullopt;
    return parsed;
}

std::optional<double> parseSeconds(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || !(parsed >= 0 && parsed <= 600)) return std::nullopt;
    return parsed;
}

}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    std::string dataDir;
    apiserver::CatalogueShape shape;
    apiserver::ServerScript::Faults pageFaults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--data") {
            dataDir = value;
        } else if (arg == "--port") {
            auto parsed = parseNumber(value, 0, 65535);
            if (!parsed) return usage();
            port = static_cast<int>(*parsed);
        } else if (arg == "--shape") {
            if (value != "bench") return usage();
            shape = apiserver::CatalogueShape::downloadBench();
        } else if (arg == "--page-delay") {
            auto parsed = parseSeconds(value);
            if (!parsed) return usage();
            pageFaults.delaySeconds = *parsed;
        } else if (arg == "--page-fail-every" || arg == "--page-truncate-every") {
            auto parsed = parseNumber(value, 0, 1000000);
            if (!parsed) return usage();
            (arg == "--page-fail-every" ? pageFaults.failEvery : pageFaults.truncateEvery) = static_cast<int>(*parsed);
        } else {
            return usage();
        }
    }
    if (port < 0 || dataDir.empty()) return usage();

    // Block the stop signals before any thread starts, so that only the wait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    apiserver::ApiServer::Options options;
    options.dataDir = dataDir;
    options.keepAlive = true;
    options.shape = shape;
    std::unique_ptr<apiserver::ApiServer> running;
    try {
        running = std::make_unique<apiserver::ApiServer>(options);
    } catch (const std::exception& error) {
        std::cerr << "apiserver: " << error.what() << "\n";
        return 1;
    }
    apiserver::ApiServer& server = *running;
    server.script().setFaults("/images/page/", pageFaults);
    // The key exchange: the key pair lives in the data folder (made on first start; the public half
    // is DIR/public_key2.pem, which the application ships as a resource of its installation).
    auto keys = apiserver::KeyExchangeService::loadOrCreateKeyPair(dataDir);
    auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
    if (!keys || !proof) {
        std::cerr << "apiserver: " << (keys ? "no request-proof constant in ServiceKeys.plist" : "cannot read or create the key pair in " + dataDir)
                  << "\n";
        return 1;
    }
    server.installKeyExchange(*keys, *proof);
    if (!server.start(port)) {
        std::cerr << "apiserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "apiserver listening on " << server.baseUrl() << " (public key: "
              << (std::filesystem::path(dataDir) / apiserver::KeyExchangeService::kPublicKeyFile).string() << ")" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}

// The stand-in API server as a program: apiserver --port PORT --data DIR
// Serves on 127.0.0.1 until interrupted (SIGINT or SIGTERM).
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <string>

#include <pthread.h>

#include "platform/foundation/Bundle.h"
#include "tools/apiserver/ApiServer.h"

namespace {

int usage() {
    std::cerr << "usage: apiserver --port PORT --data DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--port" || arg == "--data") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--data") {
                dataDir = value;
                continue;
            }
            char* end = nullptr;
            long parsed = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 65535) return usage();
            port = static_cast<int>(parsed);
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
    apiserver::ApiServer server(options);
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

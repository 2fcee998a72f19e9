#include "app/ApiConnection.h"

#include <cstdio>
#include <filesystem>

#include "core/net/EncryptionManager.h"
#include "core/net/NetServiceHosts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ApiServer.h"

namespace {

constexpr const char* kServerFolder = "EmbeddedServer";
constexpr const char* kPublicKeyFile = "public_key2.pem";

void printLine(const std::string& name, const std::string& value) {
    std::printf("%s: %s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

void printError(const std::string& text) { std::fprintf(stderr, "comicreader: %s\n", text.c_str()); }

// Every service address of the client at `base`: the API, the key service, their test
// counterparts and the probe page.
bool pointServicesAt(const std::string& base) {
    return NetServiceHosts::writeOverlay({
        {NetServiceHosts::kApiBase, base},
        {NetServiceHosts::kApiTestBase, base},
        {NetServiceHosts::kApiTestAuthorBase, base},
        {NetServiceHosts::kKeyServiceBase, base},
        {NetServiceHosts::kKeyServiceTestBase, base},
        {NetServiceHosts::kCellularProbeURL, base},
    });
}

}  // namespace

ApiConnection::ApiConnection() = default;

ApiConnection::~ApiConnection() {
    if (server_) server_->stop();
}

bool ApiConnection::open(int argc, char** argv) {
    // Before the embedded server's threads start.
    platform::net::HttpClient::initializeLibrary();
    std::string requested;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--api-base") {
            if (i + 1 >= argc) {
                printError("--api-base needs an address such as http://127.0.0.1:8080/");
                return false;
            }
            requested = argv[i + 1];
        }
    }
    if (requested.empty()) {
        if (!startEmbeddedServer()) return false;
    } else {
        if (!NetServiceHosts::isUsableBase(requested)) {
            printError("--api-base must be an http or https address ending in \"/\": " + requested);
            return false;
        }
        base_ = requested;
        if (!platform::Bundle::pathForResource("public_key2", "pem")) {
            printError("no " + std::string(kPublicKeyFile) + " in " + platform::HomeFolder::resourceOverlay().string() +
                       ": copy the server's public key there for the key exchange");
        }
    }
    if (!pointServicesAt(base_)) {
        printError("cannot write the service addresses into " + platform::HomeFolder::resourceOverlay().string());
        return false;
    }
    printLine("api server", base_ + (isEmbedded() ? " (embedded)" : ""));
    return true;
}

bool ApiConnection::startEmbeddedServer() {
    const auto dataDir = platform::HomeFolder::root() / kServerFolder;
    auto keys = apiserver::KeyExchangeService::loadOrCreateKeyPair(dataDir);
    if (!keys) {
        printError("cannot read or create the embedded server's key pair in " + dataDir.string());
        return false;
    }
    auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
    if (!proof) {
        printError("no request-proof constant in ServiceKeys.plist");
        return false;
    }
    apiserver::ApiServer::Options options;
    options.dataDir = dataDir;
    options.keepAlive = true;
    auto server = std::make_unique<apiserver::ApiServer>(options);
    server->installKeyExchange(*keys, *proof);
    if (!server->start(0)) {
        printError("cannot start the embedded API server on a loopback port");
        return false;
    }
    // The installation ships the server's public key among its resources.
    if (!platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / kPublicKeyFile, keys->publicPem(), false)) {
        printError("cannot copy the server's public key into " + platform::HomeFolder::resourceOverlay().string());
        return false;
    }
    base_ = server->baseUrl();
    server_ = std::move(server);
    // A new server knows no device yet: a key and token stored by an earlier run are stale.
    EncryptionManager::clearCachedAesInfo();
    EncryptionManager::clearCachedToken();
    return true;
}

bool ApiConnection::bringUpSealedChannel(double timeoutSeconds) {
    const bool stored = EncryptionManager::aesKey() && EncryptionManager::aesIv() && EncryptionManager::token();
    bool answered = false;
    bool up = false;
    std::string failure;
    EncryptionManager::prepareSealedChannel([&](const platform::Value& result, const std::optional<std::string>& error) {
        answered = true;
        up = result == platform::Value(true) && !error;
        failure = error.value_or("");
    });
    if (!platform::MainLoop::instance().runUntil([&] { return answered; }, timeoutSeconds)) failure = "no answer in time";
    printLine("sealed channel", up ? (stored ? "up (stored key and token)" : "up (key exchange done)") : "down (" + failure + ")");
    return up;
}

#include "app/ApiConnection.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "app/EmbeddedServerAddresses.h"
#include "app/KeptPort.h"
#include "app/ServerProbe.h"
#include "core/log/LogServiceHosts.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetServiceHosts.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/StoredFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ApiServer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kServerFolder = "EmbeddedServer";
// The embedded server's port, kept in its folder (KeptPort).
constexpr const char* kPortFile = "port";
// Where the server's page pictures are.
constexpr const char* kPagePictures = "/images/page/";
constexpr const char* kPageLists = "/comic_v2/comicsread_v3";

void printLine(const std::string& name, const std::string& value) {
    std::printf("%s: %s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

fs::path installedKeyPath() { return platform::HomeFolder::resourceOverlay() / EncryptionManager::kPublicKeyResource; }

fs::path embeddedKeyPath() {
    return platform::HomeFolder::root() / kServerFolder / apiserver::KeyExchangeService::kPublicKeyFile;
}

// A key file kept in the home: a thing in its place that is no key file is passed over, named.
std::string fileText(const fs::path& path) {
    return platform::StoredFile::read(path, platform::crypto::kMaxPemFileBytes).value_or(std::string());
}

// What the earlier versions read of the embedded server at `base`, having held `held` before (see
// EmbeddedServerAddresses): the downloaded sticker packs' records named at it, then the settings'
// list of its addresses and the key naming it. A records file that can't be written leaves the
// settings as they were, naming where the records may still be.
void keepReadableToEarlierVersions(const std::vector<std::string>& held, const std::string& base) {
    const bool renamed = TarnStampDownloadStatusTool::sharedStampDownloadStatus().renameIconUrls(
        [](const std::string& url) { return platform::net::LoopbackRoute::destination(url).url; });
    if (!renamed) {
        printLine("not written", "the sticker packs' records at the embedded server's address in " +
                                     TarnStampDownloadStatusTool::recordFilePath().string());
        return;
    }
    if (!EmbeddedServerAddresses::store(held, base))
        printLine("not written", "the embedded server's addresses in the settings");
}

}  // namespace

ApiConnection::ApiConnection() = default;

ApiConnection::~ApiConnection() {
    if (server_) server_->stop();
    if (!base_.empty()) {
        platform::net::LoopbackRoute::clear();
        NetServiceHosts::setOverride(std::nullopt);
        LogServiceHosts::setOverride(std::nullopt);
    }
}

bool ApiConnection::fail(std::string text) {
    error_ = std::move(text);
    return false;
}

std::string ApiConnection::withFinalSlash(const std::string& base) {
    if (!NetServiceHosts::isHttpAddress(base) || base.back() == '/' || base.find_first_of("?#") != std::string::npos)
        return base;
    return base + "/";
}

bool ApiConnection::open(const Settings& settings) {
    error_.clear();
    // Before the embedded server's threads start.
    platform::net::HttpClient::initializeLibrary();
    // What an interrupted earlier start left of the installed key is removed before it is written.
    platform::removeStaleWriteTemporaries(installedKeyPath());
    // The server the client used last: a key and token it stored belong to that server.
    const std::string previous = NetServiceHosts::setting(NetServiceHosts::kKeyServiceBase);
    // The last server was the embedded one when the key installed for it is the embedded server's:
    // that holds whatever became of the port file.
    const std::string installed = fileText(installedKeyPath());
    const bool previousWasEmbedded = !previous.empty() && !installed.empty() && installed == fileText(embeddedKeyPath());
    // The embedded server's address at its last start, last of those the settings keep for the
    // earlier versions: one more sign that the last server was the embedded one.
    const auto keptForEarlierVersions = EmbeddedServerAddresses::stored();
    const bool previousWasEmbeddedToo =
        !previous.empty() && !keptForEarlierVersions.empty() && previous == keptForEarlierVersions.back();
    if (settings.apiBase.empty() ? !startEmbeddedServer() : !useOutsideServer(settings)) {
        platform::net::LoopbackRoute::clear();
        return false;
    }
    // Every service goes to the server for as long as the process runs, whatever the overlay file
    // of an earlier start names; and so does every loopback address the home holds, under whatever
    // port it was stored (the embedded server), or none that is not the server's (an outside one,
    // set before it was asked: see useOutsideServer).
    NetServiceHosts::setOverride(NetServiceHosts::everyServiceAt(base_));
    LogServiceHosts::setOverride(LogServiceHosts::onOneHost(base_));
    if (isEmbedded()) {
        platform::net::LoopbackRoute::toEmbedded(base_);
        // The addresses it held before, as the previous version learns them at its start: the last
        // service address when that was the embedded server, and the port it had to leave.
        std::vector<std::string> held;
        if (previousWasEmbedded) held.push_back(previous);
        if (!movedFrom_.empty()) held.push_back(movedFrom_);
        keepReadableToEarlierVersions(held, base_);
    }
    // The embedded server keeps its devices' keys and tokens in its folder, whichever port it runs
    // on; another server never knew this device's.
    const bool sameServer = previous == base_ || (isEmbedded() && (previousWasEmbedded || previousWasEmbeddedToo));
    if (!sameServer) {
        EncryptionManager::clearCachedAesInfo();
        EncryptionManager::clearCachedToken();
    }
    // The overlay file names the server for the next start (the server its key and token belong
    // to) and for an earlier version. What can't be written (a full disk) is named; the start goes
    // on with what the home holds.
    if (!NetServiceHosts::writeOverlay(NetServiceHosts::everyServiceAt(base_)))
        printLine("not written", "the service addresses in " + platform::HomeFolder::resourceOverlay().string());
    printLine("api server", base_ + (isEmbedded() ? " (embedded)" : "") + (settings.offline ? " (not reached: offline)" : ""));
    return true;
}

bool ApiConnection::useOutsideServer(const Settings& settings) {
    const std::string base = withFinalSlash(settings.apiBase);
    if (!NetServiceHosts::isHttpAddress(base))
        return fail("--api-base " + settings.apiBase + ": not an http or https address (such as http://127.0.0.1:8080/)");
    if (!NetServiceHosts::isUsableBase(base))
        return fail("--api-base " + settings.apiBase + ": the address must end in \"/\" (such as http://127.0.0.1:8080/)");
    // The route knows the server before it is asked: where the probe's connection goes shows where
    // a server named by a name is, and so which port on this device is its.
    platform::net::LoopbackRoute::toOutside(base);
    // Offline, the server can't be asked; the program starts on what its home folder holds.
    if (auto cause = settings.offline ? std::nullopt : ServerProbe::whyUnreachable(base, settings.probeTimeoutSeconds))
        return fail("cannot reach the API server at " + base + ": " + *cause);
    if (!settings.apiKeyFile.empty() && !installKeyFile(settings.apiKeyFile)) return false;
    // The embedded server's key, left in the overlay by a default run, is not this server's.
    const std::string installed = fileText(installedKeyPath());
    if (installed.empty() || (settings.apiKeyFile.empty() && installed == fileText(embeddedKeyPath()))) {
        return fail("the API server at " + base + " answered, but no public key of it is installed for the key exchange: "
                    "give it with --api-key FILE (a separately started apiserver writes its key to "
                    "DATA/public_key2.pem, DATA being its --data folder, and prints that path)");
    }
    base_ = base;
    return true;
}

bool ApiConnection::installKeyFile(const std::string& file) {
    std::string pem;
    if (!platform::readFile(file, pem, platform::crypto::kMaxPemFileBytes))
        return fail("--api-key " + file + ": cannot read the file (a key file of at most " +
                    std::to_string(platform::crypto::kMaxPemFileBytes) + " bytes)");
    if (!platform::crypto::RsaPublicKey::fromPem(pem))
        return fail("--api-key " + file + ": not an RSA public key in PEM form (\"-----BEGIN PUBLIC KEY-----\")");
    if (!platform::writeFileAtomically(installedKeyPath(), pem, false))
        return fail("cannot install the server's public key as " + installedKeyPath().string());
    return true;
}

bool ApiConnection::startEmbeddedServer() {
    const auto dataDir = platform::HomeFolder::root() / kServerFolder;
    apiserver::ApiServer::Options options;
    options.dataDir = dataDir;
    options.keepAlive = true;
    // The server takes its folder's lock first: a stand-in started on it by hand keeps it.
    std::unique_ptr<apiserver::ApiServer> server;
    try {
        server = std::make_unique<apiserver::ApiServer>(options);
    } catch (const std::exception& error) {
        return fail(std::string("cannot start the embedded API server: ") + error.what());
    }
    auto keys = apiserver::KeyExchangeService::loadOrCreateKeyPair(dataDir);
    if (!keys) return fail("cannot read or create the embedded server's key pair in " + dataDir.string());
    auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
    if (!proof) return fail("no request-proof constant in " + (platform::Bundle::resourcesDir() / "ServiceKeys.plist").string());
    server->installKeyExchange(*keys, *proof);
    const fs::path portFile = dataDir / kPortFile;
    // Without a port kept, the server takes a free one and keeps that.
    const auto port = KeptPort::read(portFile);
    const bool hadPort = port.has_value();
    const std::string keptPort = hadPort ? std::to_string(*port) : std::string();
    const bool onKeptPort = hadPort && server->start(static_cast<int>(*port));
    if (!onKeptPort && !server->start(0))
        return fail("cannot start the embedded API server on a loopback port");
    // Another program holds the kept port: the server moves, and says so.
    if (hadPort && !onKeptPort) {
        movedFrom_ = "http://127.0.0.1:" + std::to_string(*port) + "/";
        printLine("api server moved", "port " + std::to_string(*port) + " is taken; now on " + std::to_string(server->port()));
    }
    // What can't be written (a full disk) is named; the start goes on without it.
    if (std::to_string(server->port()) != keptPort && !platform::writeFileAtomically(portFile, std::to_string(server->port())))
        printLine("not written", "the embedded server's port in " + portFile.string());
    // The installation ships the server's public key among its resources; a key already installed
    // is not written again.
    // A thing that stays in the key's place makes the write below fail, which is named.
    (void)platform::StoredFile::makeRoom(installedKeyPath());
    if (!platform::writeFileIfDifferent(installedKeyPath(), keys->publicPem(), false))
        printLine("not written", "the server's public key in " + platform::HomeFolder::resourceOverlay().string());
    base_ = server->baseUrl();
    server_ = std::move(server);
    return true;
}

bool ApiConnection::setPageDelay(double seconds) {
    return setDelay(kPagePictures, seconds, "page delay");
}

bool ApiConnection::setListDelay(double seconds) {
    return setDelay(kPageLists, seconds, "page-list delay");
}

bool ApiConnection::setDelay(const char* prefix, double seconds, const std::string& what) {
    error_.clear();
    if (!server_) {
        return fail("the API server at " + (base_.empty() ? std::string("(none)") : base_) +
                    " is not the embedded one: only the embedded server's " + what + " can be set");
    }
    apiserver::ServerScript::Faults faults;
    faults.delaySeconds = seconds;
    server_->script().setFaults(prefix, faults);
    return true;
}

bool ApiConnection::setRefusal(const std::string& what) {
    error_.clear();
    if (!server_) {
        return fail("the API server at " + (base_.empty() ? std::string("(none)") : base_) +
                    " is not the embedded one: only the embedded server can be made to refuse");
    }
    if (what == "off") {
        server_->script().endRefusals();
    } else {
        server_->script().refuse(what);
    }
    return true;
}

bool ApiConnection::bringUpSealedChannel(double timeoutSeconds) {
    error_.clear();
    const bool stored = EncryptionManager::aesKey() && EncryptionManager::aesIv() && EncryptionManager::token();
    bool answered = false;
    bool up = false;
    std::string failure;
    EncryptionManager::prepareSealedChannel([&](const platform::Value& result, const std::optional<std::string>& error) {
        answered = true;
        up = result == platform::Value(true) && !error;
        failure = error.value_or("");
    });
    if (!platform::MainLoop::instance().runUntil([&] { return answered; }, timeoutSeconds))
        failure = "no answer within " + std::to_string(static_cast<long long>(timeoutSeconds)) + " s";
    printLine("sealed channel", up ? (stored ? "up (stored key and token)" : "up (key exchange done)") : "down (" + failure + ")");
    if (up) return true;
    if (isEmbedded()) return fail("the key exchange with the embedded server at " + base_ + " failed: " + failure);
    return fail("the key exchange with the API server at " + base_ + " failed: " + failure + "; is " +
                installedKeyPath().string() + " that server's public key? (give it with --api-key FILE)");
}

#pragma once
// Points the API client at a stand-in server on loopback and opens the sealed channel, as the
// application does at start-up: a fresh key pair for the server's key exchange, the server started
// on a free port, its public key and address installed in the home folder, then the key exchange.
// `beforeStart` registers the benchmark's own actions. False when any step fails.
#include <functional>
#include <optional>
#include <string>

#include "core/net/EncryptionManager.h"
#include "core/net/NetServiceHosts.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/runtime/MainLoop.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/KeyExchangeService.h"

inline bool openStandInChannel(apiserver::ApiServer& server,
                               const std::function<void(apiserver::ApiServer&)>& beforeStart = {}) {
    auto keys = platform::crypto::RsaKeyPair::generate(2048);
    auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
    if (!keys || !proof) return false;
    server.installKeyExchange(*keys, *proof);
    if (beforeStart) beforeStart(server);
    if (!server.start(0)) return false;
    if (!platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "public_key2.pem", keys->publicPem())) {
        return false;
    }
    const std::string base = server.baseUrl();
    if (!NetServiceHosts::writeOverlay({{NetServiceHosts::kApiBase, base}, {NetServiceHosts::kKeyServiceBase, base}})) {
        return false;
    }
    bool ready = false;
    EncryptionManager::prepareSealedChannel([&](const platform::Value& result, const std::optional<std::string>& error) {
        ready = result == platform::Value(true) && !error;
    });
    platform::MainLoop::instance().runUntil([&] { return ready; }, 20);
    return ready;
}

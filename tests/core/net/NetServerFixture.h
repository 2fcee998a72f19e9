#pragma once
// The real API client against the stand-in server on loopback: a server with the key exchange
// installed, its public key in the installation's resources and the service addresses pointing at
// it; helpers that make a call and run the main loop until it is answered.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/log/LoggerManager.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/util/ConfigDefine.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"

namespace nettest {

using platform::Value;

// What a call's completion received.
// What a call received. The fields name a state that the call's completion shares with every copy,
// so that an answer coming after its wait ran out, or after the frame that held the outcome ended,
// writes into that state and never into a finished frame.
struct Outcome {
    struct State {
        bool answered = false;
        int answers = 0;
        Value result;
        std::optional<std::string> error;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    bool& answered = state->answered;
    int& answers = state->answers;
    Value& result = state->result;
    std::optional<std::string>& error = state->error;

    Outcome() = default;
    Outcome(const Outcome& other) : state(other.state) {}
    Outcome& operator=(const Outcome&) = delete;
};

// The server's key pair, made once per test program (2048 bits take a while).
inline const platform::crypto::RsaKeyPair& serverKeys() {
    static const platform::crypto::RsaKeyPair keys = *platform::crypto::RsaKeyPair::generate(2048);
    return keys;
}

inline std::string proofConstant() {
    return apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist")
        .value_or("");
}

// Echoes what the server received: method, query and (opened) body.
inline apiserver::ApiReply echo(const apiserver::ApiRequest& request) {
    return apiserver::ApiReply::ok({{"method", request.method}, {"query", request.query}, {"body", request.body}});
}

class NetServerFixture : public testsupport::PlatformTest {
protected:
    static constexpr const char* kKeyPath = apiserver::KeyExchangeService::kKeyPath;
    static constexpr const char* kTokenPath = apiserver::KeyExchangeService::kTokenPath;

    void SetUp() override {
        PlatformTest::SetUp();
        platform::AnalyticsSDK::resetForTesting();
        platform::StatusBar::reset();
        EncryptionManager::resetForTesting();
        ASSERT_TRUE(server.start(0));
        ASSERT_FALSE(proofConstant().empty());
        server.installKeyExchange(serverKeys(), proofConstant());
        server.registerPlainAction("echo", echo);
        server.registerSealedAction("echo", echo);
        ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "public_key2.pem",
                                                  serverKeys().publicPem()));
        pointHostsAt(server.baseUrl());
    }

    void TearDown() override {
        // Outcomes still on their way are dropped with the queues.
        EncryptionManager::resetForTesting();
        NetHTTPServer::setRequestTimeoutForTesting(std::nullopt);
        LoggerManager::waitUntilIdle();
        server.stop();
        PlatformTest::TearDown();
    }

    // Every service address of the client at `base` (the probe page too).
    static void pointHostsAt(const std::string& base, std::map<std::string, std::string> extra = {}) {
        auto hosts = NetServiceHosts::everyServiceAt(base);
        hosts[NetServiceHosts::kCellularProbeURL] = base + "comic/echo";
        for (auto& [key, value] : extra) hosts[key] = value;
        ASSERT_TRUE(NetServiceHosts::writeOverlay(hosts));
    }

    // Writes the installation's copy of the configuration list with these switches.
    static void setConfigSwitches(const Value& switches) {
        Value config = platform::PropertyList::readFile(platform::Bundle::resourcesDir() / "ComicConfig.plist").value_or(Value::object());
        for (auto& [key, value] : switches.items()) config[key] = value;
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::resourceOverlay() / "ComicConfig.plist", config));
    }

    // Starts a call whose outcome lands in `outcome`.
    static void start(Outcome& outcome, const std::string& action, Value params, const std::string& method, int option) {
        NetHTTPServer::requestWithURLString(action, std::move(params), method, option,
                                            [state = outcome.state](const Value& result, const std::optional<std::string>& error) {
                                                state->answered = true;
                                                ++state->answers;
                                                state->result = result;
                                                state->error = error;
                                            });
    }

    // Makes a call and runs the main loop until it is answered; the time-out is generous, for a
    // loaded machine, and only a call that never comes back waits that long.
    Outcome call(const std::string& action, Value params, const std::string& method, int option, double timeout = 60) {
        Outcome outcome;
        start(outcome, action, std::move(params), method, option);
        EXPECT_TRUE(runUntil([&] { return outcome.answered; }, timeout)) << action;
        return outcome;
    }

    // Runs the key and token exchange and waits for it.
    void prepareChannel() {
        // Shared with the callback, which may come after the wait ran out and this frame ended.
        auto ready = std::make_shared<bool>(false);
        EncryptionManager::prepareSealedChannel([ready](const Value& result, const std::optional<std::string>& error) {
            *ready = result == Value(true) && !error;
        });
        ASSERT_TRUE(runUntil([&] { return *ready; }, 10));
    }

    int requests(const std::string& path) { return server.script().requestCount(path); }

    apiserver::ApiServer server;
};

}  // namespace nettest

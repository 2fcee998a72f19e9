#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/KeyExchangeService.h"
#include "tools/apiserver/LogService.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/ServerScript.h"
#include "tools/apiserver/SessionStore.h"

namespace apiserver {

// The stand-in of the maker's API server, serving on 127.0.0.1 only. Tests start it in-process on
// port 0 and read the bound port; the `apiserver` program runs it on a given port.
class ApiServer {
public:
    struct Options {
        std::filesystem::path dataDir;  // the sample catalogue's folder
        // Connections served at once. A connection holds its thread while it idles or trickles its
        // request (up to the request time), so there may be many more than busy clients need:
        // ordinary requests are still answered while a few hundred slow clients are connected.
        // Threads are started only as connections wait for one.
        int threads = 512;
        // The time in which a request, head and body, must arrive once it has started; a client
        // still sending then is cut off.
        std::chrono::milliseconds requestTime = std::chrono::seconds(10);
        bool keepAlive = false;         // keep connections open between requests
        CatalogueShape shape;           // the sample catalogue the actions serve
        // The journals of the data folder are rewritten from what they keep once they are longer
        // than this and twice as long as after their last rewrite.
        std::size_t journalCompactionFloor = ChangeJournal::kCompactionFloor;
        // Devices' sessions kept at most (see SessionStore).
        std::size_t maxSessions = SessionStore::Limits{}.maxSessions;
    };

    // A request body larger than this is refused with 413 before it is read.
    static constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;
    // Connection requests the listening socket holds while they wait to be accepted.
    static constexpr int kListenBacklog = 1024;
    // Seconds a connection may stay silent: before its next request, and between the bytes of one.
    static constexpr int kReadTimeoutSeconds = 2;

    // The lock file at the top of the data folder: one server at a time keeps its files there.
    static constexpr const char* kLockFileName = "apiserver.lock";

    ApiServer();
    // Takes the data folder's lock before it reads anything there; throws std::runtime_error,
    // naming the holder's process, when another server (or a program whose embedded server it is)
    // holds the folder: nothing in it is read or changed then.
    explicit ApiServer(Options options);
    ~ApiServer();  // stops
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and serves on a thread of its own; returns once the
    // server accepts connections, or false when it can't bind.
    bool start(int port = 0);
    // Stops serving; scripted delays still waiting end at once. Safe to call twice.
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    const std::filesystem::path& dataDir() const;
    std::size_t journalCompactionFloor() const;

    // Handlers of actions and routes.
    ActionRegistry& actions();
    void registerPlainAction(const std::string& action, ActionHandler handler);
    void registerSealedAction(const std::string& action, ActionHandler handler);
    // The devices' keys and tokens.
    SessionStore& sessions();
    // What users changed over the sample catalogue, as the actions installed at construction keep it.
    CatalogueState& catalogueState();
    // Scripted replies and the requests received.
    ServerScript& script();
    LogService& logService();

    // Serves the key and token exchange with this key pair and request-proof constant (replacing an
    // earlier one). Until then both services answer 404.
    KeyExchangeService& installKeyExchange(platform::crypto::RsaKeyPair keys, std::string proofConstant);
    // The exchange installed, or null.
    KeyExchangeService* keyExchange();

    // Answers a decoded request as the server would (without the network).
    ServerReply answer(ApiRequest request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace apiserver

#include "tools/apiserver/ApiServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/FolderLock.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/ConnectionPool.h"
#include "tools/apiserver/LaunchActions.h"
#include "tools/apiserver/Dispatcher.h"
#include "tools/apiserver/IdleConnections.h"
#include "tools/apiserver/PercentCoding.h"
#include "tools/apiserver/RequestBodyLimits.h"
#include "tools/apiserver/RequestBodyReader.h"
#include "tools/apiserver/RequestStream.h"

namespace apiserver {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr std::size_t kChunkSize = 16 * 1024;
// What a body in chunks or a multipart form adds to its content on the wire.
constexpr std::size_t kBodyFramingBytes = 64 * 1024;

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

ApiRequest decodeRequest(const httplib::Request& req, std::string body, std::map<std::string, FormField> form) {
    ApiRequest request;
    request.method = req.method;
    request.path = req.path;
    request.peer = req.remote_addr;
    // The query is read from the target itself: the library also mixes url-encoded form bodies into
    // its parameters, and log uploads are JSON sent under that content type.
    if (auto mark = req.target.find('?'); mark != std::string::npos) {
        request.query = parseQuery(std::string_view(req.target).substr(mark + 1));
    }
    for (const auto& [name, value] : req.headers) request.headers[lowerCased(name)] = value;
    request.rawBody = std::move(body);
    request.form = std::move(form);
    return request;
}

void writeReply(const ServerReply& reply, httplib::Response& res) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    if (reply.sentBytes) {
        // The whole length is announced; the provider stops after the bytes to send, and the
        // library then closes the connection.
        const std::size_t cut = std::min(*reply.sentBytes, reply.body.size());
        res.set_content_provider(reply.body.size(), reply.contentType,
                                 [body = reply.body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= cut) return false;
                                     return sink.write(body.data() + offset, cut - offset);
                                 });
    } else if (reply.chunked) {
        res.set_chunked_content_provider(reply.contentType, [body = reply.body](size_t offset, httplib::DataSink& sink) {
            if (offset < body.size()) {
                const size_t length = std::min(kChunkSize, body.size() - offset);
                return sink.write(body.data() + offset, length);
            }
            sink.done();
            return true;
        });
    } else {
        res.set_content(reply.body, reply.contentType.c_str());
    }
}

// The library's server with two changes. It listens with a backlog of 5: when more clients connect
// at once, the kernel drops their connection requests and each waits a second or more before it
// tries again; listening again on the bound socket raises the backlog. And it serves each
// connection through a RequestStream, so that every request must arrive whole within the request
// time: a client that trickles a byte at a time gives its thread back then. A connection waiting
// for its client's next request is one of `idle`, which a stop ends at once.
class StandInServer : public httplib::Server {
public:
    StandInServer(std::chrono::milliseconds requestTime, IdleConnections& idle) : requestTime_(requestTime), idle_(idle) {}

    bool raiseBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }

private:
    // The library's connection loop, with the request deadline.
    // A connection ends after an error answer to a request that was not read whole (the library's
    // own answers to a request cut off at its time or its limits, a body refused as too large):
    // what is left of such a request on the connection can't be told from a next one.
    bool process_and_close_socket(socket_t sock) override {
        RequestStream stream(sock, std::chrono::seconds(read_timeout_sec_), std::chrono::seconds(write_timeout_sec_));
        RequestStream::Serving serving(stream);
        bool served = false;
        std::size_t left = keep_alive_max_count_;
        while (svr_sock_ != INVALID_SOCKET && left > 0 && awaitRequest(stream, sock)) {
            stream.setReadDeadline(RequestStream::Clock::now() + requestTime_);
            bool connectionClosed = false;
            served = process_request(stream, left == 1, connectionClosed, nullptr);
            if (!served || connectionClosed || stream.readFailed() || (stream.replyStatus() >= 400 && !stream.handled()))
                break;
            --left;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    bool awaitRequest(RequestStream& stream, socket_t sock) {
        if (!idle_.enter(sock)) return false;
        const bool came = stream.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_));
        idle_.leave(sock);
        return came;
    }

    const std::chrono::milliseconds requestTime_;
    IdleConnections& idle_;
};

// The data folder, made when missing, is the owner's alone: it holds sign-ins, sessions and the
// feedback's contact details.
bool makeOwnerOnlyFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    if (ec) std::cerr << "apiserver: cannot make " << folder.string() << " the owner's alone: " << ec.message() << "\n";
    return !ec;
}

// The data folder's lock, taken before anything in the folder is read; throws when another server
// holds it.
std::unique_ptr<platform::FolderLock> lockDataFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return nullptr;
    std::string error;
    auto lock = platform::FolderLock::acquire(
        folder, {ApiServer::kLockFileName, "apiserver", "the data folder", "give the server another folder with --data"}, error);
    if (!lock) throw std::runtime_error(error);
    if (!lock->idNotWritten().empty())
        std::cerr << "apiserver: not written: the process id in " << lock->path().string() << " ("
                  << lock->idNotWritten() << ")\n";
    return lock;
}

}  // namespace

struct ApiServer::Impl {
    explicit Impl(Options opts)
        : options(std::move(opts)),
          ownerOnlyFolder(makeOwnerOnlyFolder(options.dataDir)),
          folderLock(lockDataFolder(options.dataDir)),
          sessions(SessionStore::Limits{.maxSessions = options.maxSessions, .compactionFloor = options.journalCompactionFloor},
                   options.dataDir.empty() ? std::filesystem::path() : options.dataDir / SessionStore::kFileName) {}

    Options options;
    bool ownerOnlyFolder;
    std::unique_ptr<platform::FolderLock> folderLock;
    ActionRegistry actions;
    SessionStore sessions;
    ServerScript script;
    LogService logService;
    std::shared_ptr<CatalogueState> catalogueState;
    std::unique_ptr<KeyExchangeService> keyExchange;
    std::vector<std::unique_ptr<KeyExchangeService>> retiredKeyExchanges;
    Dispatcher dispatcher{actions, sessions, script};
    IdleConnections idle;
    std::unique_ptr<StandInServer> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;

    void serve(const httplib::Request& req, std::string body, std::map<std::string, FormField> form,
               httplib::Response& res) {
        if (auto* stream = RequestStream::current()) stream->noteHandled();
        ServerReply reply = dispatcher.answer(decodeRequest(req, std::move(body), std::move(form)));
        if (!script.delay(reply)) {
            // The server stops while the reply is held: the connection ends without it.
            if (auto* stream = RequestStream::current()) stream->endConnection();
            return;
        }
        writeReply(reply, res);
    }
};

ApiServer::ApiServer() : ApiServer(Options{}) {}

ApiServer::ApiServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->logService.install(impl_->actions);
    impl_->catalogueState = installCatalogueActions(*this, impl_->options.shape);
    installLaunchActions(*this, impl_->catalogueState);
}

ApiServer::~ApiServer() { stop(); }

bool ApiServer::start(int port) {
    if (impl_->server) return false;
    impl_->script.answerAgain();
    auto server = std::make_unique<StandInServer>(impl_->options.requestTime, impl_->idle);
    impl_->idle.reopen();
    const auto threads = static_cast<std::size_t>(std::max(1, impl_->options.threads));
    // The library takes ownership of the queue it is handed.
    server->new_task_queue = [threads] { return std::make_unique<ConnectionPool>(threads).release(); };
    // A kept connection serves its client for as long as the client keeps it (the library's default
    // closes it after 5 requests, and each new connection costs the client a handshake).
    server->set_keep_alive_max_count(impl_->options.keepAlive ? std::numeric_limits<std::size_t>::max() : 1);
    // A silent or trickling client gives its thread back soon; the library's defaults hold it 5 s.
    server->set_keep_alive_timeout(kReadTimeoutSeconds);
    server->set_read_timeout(kReadTimeoutSeconds, 0);
    server->set_write_timeout(5, 0);
    server->set_payload_max_length(kMaxBodyBytes);
    // A client that announces a larger body and waits for "100 Continue" hears 413 at once.
    server->set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value<uint64_t>("Content-Length") <= RequestBodyLimits::forPath(req.path)) return 100;
        res.status = 413;  // the library answers with the response's status
        return res.status;
    });
    // Replies are written as headers and body in two writes: without this the body waits for the
    // client's delayed acknowledgement of the headers (tens of milliseconds per request).
    server->set_tcp_nodelay(true);
    // Every reply's status, the library's own error answers too, for the connection loop above.
    server->set_logger([](const httplib::Request&, const httplib::Response& res) {
        if (auto* stream = RequestStream::current()) stream->noteReplyStatus(res.status);
    });
    // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
    // server bind the same port and share its connections.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        // Replies answer a "Range" header themselves (the sticker archives do; a scripted reply
        // says exactly what goes out): the library would otherwise cut every body to the asked
        // range again, whatever its status. The request the library made is its own, not const.
        const_cast<httplib::Request&>(req).ranges.clear();
        impl->serve(req, {}, {}, res);
    };
    // Bodies are read as they come, counted against the size limit above whichever way they are
    // sent: the library checks only an announced length, so a body in chunks or one that runs
    // until the connection closes would otherwise grow without end. Reading them here also spares
    // sealed bodies the library's 8 KB limit on form bodies (clients label them as forms, and a
    // long chapter address makes the download engine's body that long).
    auto bodyHandler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& read) {
        const std::size_t limit = RequestBodyLimits::forPath(req.path);
        if (auto* stream = RequestStream::current()) stream->allowBody(2 * limit + kBodyFramingBytes);
        RequestBodyReader body(limit);
        if (!body.read(req, read)) {
            // The library has set 400 for a read it saw fail, or 413 for an announced length.
            if (body.status() == 413 || res.status < 400) res.status = body.status();
            return;
        }
        impl->serve(req, std::move(body.body()), std::move(body.form()), res);
    };
    const char* everything = ".*";
    server->Get(everything, handler);
    server->Post(everything, bodyHandler);
    server->Put(everything, bodyHandler);
    server->Patch(everything, bodyHandler);
    server->Delete(everything, bodyHandler);
    server->Options(everything, handler);

    int bound = port == 0 ? server->bind_to_any_port(kHost) : (server->bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0) return false;
    // Refused only for a socket that does not listen, which the bind above has just made: the
    // library's own backlog then stays.
    server->raiseBacklog(kListenBacklog);
    impl_->script.allowDelays();
    impl_->port = bound;
    impl_->server = std::move(server);
    impl_->listenEnded = false;
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server->listen_after_bind();
        impl->listenEnded = true;
    });
    // The library has no wait-until-ready: poll until it accepts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!impl_->server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl_->server->is_running()) {
        stop();
        return false;
    }
    return true;
}

void ApiServer::stop() {
    if (!impl_->server) return;
    impl_->script.stopDelays();
    impl_->idle.closeAll();
    // The library's stop does nothing until the server runs: wait for it to run or to give up.
    while (!impl_->server->is_running() && !impl_->listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->server.reset();
    impl_->port = 0;
}

bool ApiServer::isRunning() const { return impl_->server && impl_->server->is_running(); }
int ApiServer::port() const { return impl_->port; }
std::string ApiServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
const std::filesystem::path& ApiServer::dataDir() const { return impl_->options.dataDir; }

std::size_t ApiServer::journalCompactionFloor() const { return impl_->options.journalCompactionFloor; }
ActionRegistry& ApiServer::actions() { return impl_->actions; }
SessionStore& ApiServer::sessions() { return impl_->sessions; }

CatalogueState& ApiServer::catalogueState() { return *impl_->catalogueState; }
ServerScript& ApiServer::script() { return impl_->script; }
LogService& ApiServer::logService() { return impl_->logService; }

void ApiServer::registerPlainAction(const std::string& action, ActionHandler handler) {
    impl_->actions.add(ActionKind::Plain, action, std::move(handler));
}

void ApiServer::registerSealedAction(const std::string& action, ActionHandler handler) {
    impl_->actions.add(ActionKind::Sealed, action, std::move(handler));
}

KeyExchangeService& ApiServer::installKeyExchange(platform::crypto::RsaKeyPair keys, std::string proofConstant) {
    auto service = std::make_unique<KeyExchangeService>(impl_->sessions, std::move(keys), std::move(proofConstant));
    service->install(impl_->actions);
    // The earlier service stays alive: a request may still be running in it.
    if (impl_->keyExchange) impl_->retiredKeyExchanges.push_back(std::move(impl_->keyExchange));
    impl_->keyExchange = std::move(service);
    return *impl_->keyExchange;
}

KeyExchangeService* ApiServer::keyExchange() { return impl_->keyExchange.get(); }

ServerReply ApiServer::answer(ApiRequest request) { return impl_->dispatcher.answer(std::move(request)); }

}  // namespace apiserver

// The stand-in under many clients: connections kept for the life of a client, a listening backlog
// that holds a burst of connection requests, and a request log bounded in bytes.
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <optional>
#include <string>

#include <httplib.h>

#include "tests/tools/ServerFixture.h"

namespace {
using apiserver::ApiRequest;
using apiserver::ApiServer;
using apiserver::ServerScript;

// The backlog of the process's socket listening on the loopback port, read from the kernel.
std::optional<unsigned> listeningBacklog(int port) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return std::nullopt;
    std::optional<unsigned> found;
    while (dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != port) {
            continue;
        }
        // For a listening socket the kernel reports its backlog in this field.
        tcp_info info{};
        socklen_t infoSize = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0) found = info.tcpi_sacked;
    }
    ::closedir(dir);
    return found;
}

TEST(StandInUnderLoadTest, AKeptConnectionServesEveryRequestOfItsClient) {
    ApiServer::Options options;
    options.keepAlive = true;
    ApiServer server(options);
    ASSERT_TRUE(server.start(0));
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    std::atomic<int> connections{0};
    client.set_socket_options([&](socket_t) { ++connections; });
    for (int i = 0; i < 40; ++i) {
        auto result = client.Get("/comic/anything");
        ASSERT_TRUE(result) << i;
        EXPECT_NE(result->get_header_value("Connection"), "close") << i;
    }
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(server.script().requestCount("/comic/anything"), 40);
}

TEST(StandInUnderLoadTest, TheListeningSocketHoldsABurstOfConnectionRequests) {
    ApiServer server;
    ASSERT_TRUE(server.start(0));
    const auto backlog = listeningBacklog(server.port());
    ASSERT_TRUE(backlog);
    EXPECT_GE(*backlog, 128u);
}

TEST(StandInUnderLoadTest, TheRequestLogKeepsTheNewestRequestsWithinItsBytes) {
    ServerScript script;
    const std::string megabyte(1024 * 1024, 'b');
    // 400 posts of 1 MB over 10 paths: 40 each, all of them within the per-path count.
    for (int i = 0; i < 400; ++i) {
        ApiRequest request;
        request.method = "POST";
        request.path = "/comic/p" + std::to_string(i % 10);
        request.query["n"] = std::to_string(i);
        request.rawBody = megabyte;
        script.record(request);
    }
    std::size_t keptBodies = 0;
    for (int p = 0; p < 10; ++p) {
        const std::string path = "/comic/p" + std::to_string(p);
        EXPECT_EQ(script.requestCount(path), 40);
        for (const auto& request : script.requests(path)) keptBodies += request.rawBody.size();
        // The newest requests stay, the last one of every path among them.
        const auto last = script.lastRequest(path);
        ASSERT_TRUE(last) << path;
        EXPECT_EQ(last->param("n"), std::to_string(390 + p));
    }
    EXPECT_LE(keptBodies, ServerScript::kKeptBytes);
    EXPECT_GE(keptBodies, ServerScript::kKeptBytes / 4);
    EXPECT_EQ(script.totalRequests(), 400);
    // Small requests are still kept by count: the last 50 of a path.
    for (int i = 0; i < 60; ++i) {
        ApiRequest request;
        request.path = "/comic/small";
        request.query["n"] = std::to_string(i);
        script.record(request);
    }
    const auto small = script.requests("/comic/small");
    ASSERT_EQ(small.size(), ServerScript::kKeptPerPath);
    EXPECT_EQ(small.front().param("n"), "10");
}

}  // namespace

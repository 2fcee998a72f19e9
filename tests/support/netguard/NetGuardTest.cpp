// The network guard every test runs under: what it answers, what it refuses and records, in this
// process (an instrumented one, its calls reaching the guard through the sanitizers' own), through
// libcurl's resolver threads, and in a process this one starts.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildEnvironment.h"
#include "tests/support/HeldPort.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each test's records go to a log of its own (the suite's log would fail the suite), and the
// resolver the test controls starts empty.
class NetGuardTest : public ::testing::Test {
protected:
    // log_ is filled in after both early exits, the skip and the failed ASSERT, so an empty log_
    // tells TearDown that the environment was left untouched.
    void SetUp() override {
        const char* setting = std::getenv("COMIC_NET_GUARD");
        if (setting && std::string(setting) == "off") GTEST_SKIP() << "the network guard is off (COMIC_NET_GUARD=off)";
        // RTLD_DEFAULT searches the libraries already loaded in this process, so finding the
        // symbol shows that the guard is loaded here, not merely built.
        ASSERT_NE(::dlsym(RTLD_DEFAULT, "comic_net_guard"), nullptr)
            << "the network guard is not loaded: run the test through ctest, which preloads it";
        const char* suiteLog = std::getenv("COMIC_NET_GUARD_LOG");
        // Kept so that TearDown can put it back. An unset variable leaves suiteLog_ empty, and
        // TearDown then unsets the variable again.
        if (suiteLog) suiteLog_ = suiteLog;
        log_ = dir_.path() / "net-guard.log";
        ::setenv("COMIC_NET_GUARD_LOG", log_.c_str(), 1);
        ::unsetenv("COMIC_TEST_HOSTS");
    }
    void TearDown() override {
        if (log_.empty()) return;  // skipped
        if (suiteLog_.empty()) ::unsetenv("COMIC_NET_GUARD_LOG");
        else ::setenv("COMIC_NET_GUARD_LOG", suiteLog_.c_str(), 1);
        ::unsetenv("COMIC_TEST_HOSTS");
    }

    // Reads the whole log afresh on each call. A log that does not exist yet reads as an empty
    // string, so a test may call this before anything has been refused.
    std::string records() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempDir dir_;
    std::filesystem::path log_;
    std::string suiteLog_;
};

// The first address getaddrinfo gives `name`, in numeric form; the failure's text when it gives none.
std::string lookUp(const char* name, int family = AF_UNSPEC) {
    addrinfo hints{};
    // AF_UNSPEC lets either family answer, and the first entry is the one reported; AF_INET6 is
    // how a row asks for the other answer of localhost.
    hints.ai_family = family;
    // Without a socket type, getaddrinfo would list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name, "80", &hints, &found);
    if (status != 0) return std::string("failed: ") + ::gai_strerror(status);
    char text[INET6_ADDRSTRLEN] = "";
    if (found->ai_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    else
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

// Waits for `done`, which the test's own loopback work brings about soon; false after a minute.
bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        // The deadline is looked at after done() has failed, so the condition is tried at least
        // once however late the thread runs.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Built with the same prefix and gai_strerror text as lookUp's failure, so a refused name compares
// equal to it as a plain string.
const std::string kRefused = std::string("failed: ") + ::gai_strerror(EAI_NONAME);

TEST_F(NetGuardTest, NamesAreAnsweredWithoutALookUpOrRefusedAndRecorded) {
    struct Row {
        const char* name;
        const char* testHosts;  // COMIC_TEST_HOSTS, or none
        int family;
        // What lookUp returns: a numeric address, or kRefused.
        std::string answer;
        // Whether the look-up adds to the log. A refusal need not: comicreader.invalid is refused
        // and leaves no record.
        bool recorded;
    };
    const std::vector<Row> rows = {
        {"img.test", nullptr, AF_UNSPEC, kRefused, true},
        {"pages.example", "comic-api.test=127.0.0.1", AF_UNSPEC, kRefused, true},
        {"127.0.0.1", nullptr, AF_UNSPEC, "127.0.0.1", false},
        {"::1", nullptr, AF_UNSPEC, "::1", false},
        {"localhost", nullptr, AF_UNSPEC, "127.0.0.1", false},
        {"localhost", nullptr, AF_INET6, "::1", false},
        {"pages.localhost", nullptr, AF_UNSPEC, "127.0.0.1", false},
        {"comic-api.test", "comic-api.test=127.0.0.1", AF_UNSPEC, "127.0.0.1", false},
        {"Img.Test.", "comic-api.test=127.0.0.1  img.test=127.0.0.2", AF_UNSPEC, "127.0.0.2", false},
        {"img.test", "img.test=not-an-address", AF_UNSPEC, kRefused, true},
        {"comicreader.invalid", nullptr, AF_UNSPEC, kRefused, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " with COMIC_TEST_HOSTS=" + (row.testHosts ? row.testHosts : "(none)"));
        if (row.testHosts) ::setenv("COMIC_TEST_HOSTS", row.testHosts, 1);
        else ::unsetenv("COMIC_TEST_HOSTS");
        // The log grows from row to row. Cutting off the length it had before leaves this row's
        // records, which relies on the log being appended to and not rewritten.
        const auto before = records();
        EXPECT_EQ(lookUp(row.name, row.family), row.answer);
        const auto added = records().substr(before.size());
        if (row.recorded) {
            // The leading space makes the match start at the beginning of a word, so a longer name
            // that merely ends in this one does not pass.
            EXPECT_NE(added.find(std::string(" ") + row.name), std::string::npos) << added;
            EXPECT_NE(added.find("(test_netguard)"), std::string::npos) << added;
        } else {
            EXPECT_EQ(added, "");
        }
    }
}

TEST_F(NetGuardTest, TheOlderLookUpsAnswerAndRefuseAlike) {
    ::setenv("COMIC_TEST_HOSTS", "comic-api.test=127.0.0.3", 1);
    const hostent* refused = ::gethostbyname("img.test");
    EXPECT_EQ(refused, nullptr);
    // This family of calls reports through h_errno, not errno, and the next look-up may overwrite
    // it, so it is checked first.
    EXPECT_EQ(h_errno, HOST_NOT_FOUND);
    const hostent* answered = ::gethostbyname("comic-api.test");
    ASSERT_NE(answered, nullptr);
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, answered->h_addr_list[0], text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.3");

    hostent entry{};
    // Starts out non-null so that the null check below proves the call itself cleared it on
    // refusal.
    hostent* result = &entry;
    char buffer[1024];
    int error = 0;
    ::gethostbyname2_r("pages.example", AF_INET, &entry, buffer, sizeof buffer, &result, &error);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(error, HOST_NOT_FOUND);
    // The address list in entry points into buffer, so both have to stay in place until inet_ntop
    // has read the address.
    EXPECT_EQ(::gethostbyname_r("localhost", &entry, buffer, sizeof buffer, &result, &error), 0);
    ASSERT_EQ(result, &entry);
    ::inet_ntop(AF_INET, entry.h_addr_list[0], text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.1");

    const auto log = records();
    EXPECT_NE(log.find("looked up img.test: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("looked up pages.example: refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("comic-api.test"), std::string::npos) << log;
    EXPECT_EQ(log.find("localhost"), std::string::npos) << log;
}

// Connects a new socket of the address's family; 0 or the errno of the failure.
int connectTo(const char* address, int port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
    } else {
        return EINVAL;
    }
    // ss_family overlays the family field that either branch filled in, so the socket matches the
    // address.
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    // errno is copied before close, which could change it.
    const int status = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 ? 0 : errno;
    ::close(fd);
    return status;
}

TEST_F(NetGuardTest, ConnectionsStayOnLoopback) {
    testsupport::HeldPort held;
    ASSERT_TRUE(held.held());
    struct Row {
        const char* address;
        int port;
        int error;  // what connect gives
        bool recorded;
    };
    const std::vector<Row> rows = {
        {"127.0.0.1", held.port(), 0, false},
        {"::ffff:127.0.0.1", held.port(), 0, false},
        {"192.0.2.1", 80, ENETUNREACH, true},
        {"2001:db8::1", 443, ENETUNREACH, true},
        {"::ffff:192.0.2.1", 80, ENETUNREACH, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const auto before = records();
        EXPECT_EQ(connectTo(row.address, row.port), row.error);
        const auto added = records().substr(before.size());
        if (row.recorded)
            EXPECT_NE(added.find(std::string("connected to ") + row.address + " port " + std::to_string(row.port) + ": refused"),
                      std::string::npos)
                << added;
        else
            EXPECT_EQ(added, "");
    }
    // Two rows expect success, so two connections must arrive. They are waited for because connect
    // can return before the listener has counted them.
    EXPECT_TRUE(waitFor([&] { return held.connections() == 2; }));

    // A datagram to a name server beyond loopback, as a resolver of its own would send.
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(53);
    ::inet_pton(AF_INET, "192.0.2.53", &server.sin_addr);
    // The socket is never connected, so the destination appears in sendto alone and a check on
    // connect would miss it.
    EXPECT_EQ(::sendto(udp, "?", 1, 0, reinterpret_cast<sockaddr*>(&server), sizeof server), -1);
    EXPECT_EQ(errno, ENETUNREACH);
    ::close(udp);
    EXPECT_NE(records().find("sent to 192.0.2.53 port 53: refused"), std::string::npos) << records();
}

// A fetch through libcurl, which resolves on a thread of its own; the result code.
CURLcode fetch(const std::string& url) {
    // The "*" for no proxy keeps a proxy set in the environment from taking over the name look-up;
    // the timeout bounds a peer that never answers.
    CURL* curl = ::curl_easy_init();
    ::curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    ::curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    ::curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 60000L);
    const CURLcode code = ::curl_easy_perform(curl);
    ::curl_easy_cleanup(curl);
    return code;
}

TEST_F(NetGuardTest, LibcurlsResolverMeetsTheGuard) {
    ASSERT_EQ(::curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    testsupport::HeldPort held;
    ASSERT_TRUE(held.held());
    // The URL names the held port, so if the name did resolve to loopback, the connection would
    // show in held.connections().
    const std::string url = "http://img.test:" + std::to_string(held.port()) + "/pages/1.jpg";
    EXPECT_EQ(fetch(url), CURLE_COULDNT_RESOLVE_HOST);
    EXPECT_NE(records().find("looked up img.test: refused"), std::string::npos) << records();
    EXPECT_EQ(held.connections(), 0);

    // The resolver the test controls sends the same address to the port the test holds.
    ::setenv("COMIC_TEST_HOSTS", "img.test=127.0.0.1", 1);
    const auto before = records();
    // Just the resolving is checked: the held port need not speak HTTP, so the fetch may still
    // fail in another way. Each fetch has a handle of its own, so the earlier failure is not
    // carried over.
    EXPECT_NE(fetch(url), CURLE_COULDNT_RESOLVE_HOST);
    EXPECT_TRUE(waitFor([&] { return held.connections() == 1; }));
    EXPECT_EQ(records(), before);
    ::curl_global_cleanup();
}

TEST_F(NetGuardTest, AProcessATestStartsRunsUnderTheGuard) {
    std::vector<std::string> environment = testsupport::childEnvironment();
    std::vector<char*> envp;
    // envp points into the strings of environment, so that vector must neither change nor go away
    // before the spawn.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "/usr/bin/getent";
    char what[] = "ahosts";
    char name[] = "pictures.example";
    char* argv[] = {program, what, name, nullptr};
    pid_t child = -1;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;  // getent: not found
    // Read after waitpid, when the child has exited and can add nothing more. Its process id in
    // the record tells its look-up from one made by this process.
    const auto log = records();
    EXPECT_NE(log.find("process " + std::to_string(child) + " (getent) looked up pictures.example: refused"),
              std::string::npos)
        << log;
}

}  // namespace

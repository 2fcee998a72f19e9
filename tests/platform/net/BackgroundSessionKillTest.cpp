// Kill test of the background transfer service: a child process starts transfers against the
// stand-in server and never runs its main loop (the application is suspended); it is killed with
// SIGKILL once a random number of them have finished. The next process to open the service must
// get each finished body whole with its description, every transfer still running at the kill
// ended "interrupted", then "all events delivered" once; the journal never holds the token, and
// the server never sees more than 2 connections from one host.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/runtime/MainLoop.h"
#include "tests/support/TestChild.h"
#include "tests/platform/net/BackgroundSessionFixture.h"
#include "tests/support/TestEnvironment.h"


namespace {
using namespace bgtest;

// The child and the parent both open the session under this identifier, so the journal the killed
// child leaves behind is the one the parent reads and then takes over.
constexpr const char* kIdentifier = "kill-transfers";
constexpr const char* kToken = "KILL-TEST-TOKEN";
constexpr int kFast = 6;
constexpr int kSlow = 2;
// The child writes its "started" line to this descriptor number, and startChild passes the same
// number when it spawns the child; the two must agree.
constexpr int kReportFd = 101;

// The child: runs only when the parent starts it.
TEST(BackgroundSessionKillChild, DISABLED_Run) {
    const char* home = std::getenv("COMIC_BG_KILL_HOME");
    const char* port = std::getenv("COMIC_BG_KILL_PORT");
    // Without both variables the test skips, so running the disabled tests by hand does not leave
    // a process sleeping forever.
    if (!home || !port) GTEST_SKIP();
    platform::HomeFolder::setRoot(home);
    auto recorder = std::make_shared<Recorder>();
    auto session = BackgroundSession::open({kIdentifier, false, 2}, recorder);
    const std::string fast = std::string("http://127.0.0.1:") + port + "/bg/page?hold=30&token=" + kToken + "&i=";
    // The slow transfers use another host name than the fast ones, so that, held for a minute
    // each, they do not take up the two connections allowed to the fast ones' host.
    const std::string slow = std::string("http://localhost:") + port + "/bg/slow?token=" + kToken + "&i=";
    for (int i = 0; i < kFast; ++i) {
        auto task = session->downloadTaskWithRequest(HttpRequest(fast + std::to_string(i)));
        task->setTaskDescription("fast " + std::to_string(i));
        task->resume();
    }
    for (int i = 0; i < kSlow; ++i) {
        auto task = session->downloadTaskWithRequest(HttpRequest(slow + std::to_string(i)));
        task->setTaskDescription("slow " + std::to_string(i));
        task->resume();
    }
    const std::string started = "started\n";
    // Written only after all eight transfers were resumed, so a parent that has read the line
    // knows none is still to be started.
    ASSERT_EQ(::write(kReportFd, started.data(), started.size()), static_cast<ssize_t>(started.size()));
    // Suspended: the main loop never runs; the parent ends the process.
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The caller must kill and reap the returned process and close `out`. The check is EXPECT because
// a fatal assertion cannot stand in a function that returns a value.
pid_t startChild(const std::filesystem::path& home, int port, int& out) {
    const auto spawned = testsupport::spawnTestChild(
        "BackgroundSessionKillChild.DISABLED_Run",
        {"COMIC_BG_KILL_HOME=" + home.string(), "COMIC_BG_KILL_PORT=" + std::to_string(port)}, kReportFd);
    EXPECT_GE(spawned.pid, 0) << "the child could not be started";
    const pid_t pid = spawned.pid;
    out = spawned.reports;
    return pid;
}

// The line may arrive in pieces, so it reads until a newline. An interrupted read is tried again;
// an error or end of file, as when the child ends early, gives false.
bool readStarted(int fd) {
    std::string text;
    char buffer[64];
    while (text.find('\n') == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text == "started\n";
}

class BackgroundSessionKillTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        concurrency = std::make_shared<Concurrency>();
        installRoutes(server, concurrency);
        ASSERT_TRUE(server.start(0));
    }
    void TearDown() override {
        server.stop();
        PlatformTest::TearDown();
    }
    apiserver::ApiServer server;
    std::shared_ptr<Concurrency> concurrency;
};

TEST_F(BackgroundSessionKillTest, FinishedBodiesSurviveTheKillAndRunningTransfersEndInterrupted) {
    const unsigned seed = std::random_device{}();
    // Printing the seed lets a failed run be repeated with the same draws, though the timing of
    // the transfers still varies.
    std::cout << "background kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto journal = BackgroundSession::journalDirectory(kIdentifier);

    // The rounds share one journal, so each must leave it empty, or the next would count old
    // finished entries towards its own kill.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both ends are included: 0 can kill before any body is finished, 6 only after all the
        // fast ones are.
        const int killAfter = std::uniform_int_distribution<int>(0, kFast)(random);
        int out = -1;
        const pid_t child = startChild(home(), server.port(), out);
        ASSERT_TRUE(readStarted(out));
        ASSERT_TRUE(waitSuspended([&] { return finishedEntries(journal) >= killAfter; }, 20)) << killAfter;
        // The fast requests are held 30 ms, so a further 0 to 40 ms lets the kill land at varying
        // points of the next transfers.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(out);
        // Counted after waitpid, when the child can add no more entries, so the number can be
        // compared exactly with the deliveries below.
        const int finishedAtKill = finishedEntries(journal);
        EXPECT_GE(finishedAtKill, killAfter);

        EXPECT_EQ(allFileText(journal).find(kToken), std::string::npos) << "the journal holds the token";
        EXPECT_EQ(BackgroundSession::pendingEventIdentifiers(), std::vector<std::string>{kIdentifier});

        // The next process opens the service.
        auto recorder = std::make_shared<Recorder>();
        auto session = BackgroundSession::open({kIdentifier, false, 2}, recorder);
        ASSERT_TRUE(runUntil([&] { return recorder->allEvents() == 1; }, 10));
        // Keeps the main loop running a little longer, so that a second "all events" would be
        // seen.
        runUntil([] { return false; }, 0.1);
        EXPECT_EQ(recorder->allEvents(), 1);
        EXPECT_EQ(recorder->order.back(), "all events");

        std::set<std::string> ended;
        int delivered = 0;
        for (const auto& c : recorder->completed) {
            EXPECT_TRUE(ended.insert(c.description).second) << "delivered twice: " << c.description;
            const bool isFast = c.description.rfind("fast ", 0) == 0;
            // A fast transfer may end either way, depending on the kill; a slow one may only end
            // with an error.
            if (c.error) {
                EXPECT_EQ(c.error->underlying, "interrupted") << c.description;
            } else {
                EXPECT_TRUE(isFast) << c.description;
            }
        }
        for (const auto& d : recorder->delivered) {
            ASSERT_EQ(d.description.rfind("fast ", 0), 0u) << d.description;
            // Dropping the five characters of "fast " leaves the number: "fast 4" must bring
            // pageBody(4), which is 40000 + 4 * 977 = 43908 bytes.
            EXPECT_EQ(d.body, pageBody(std::stoi(d.description.substr(5)))) << d.description;
            EXPECT_EQ(d.status, 200);
            ++delivered;
        }
        EXPECT_EQ(ended.size(), static_cast<std::size_t>(kFast + kSlow));
        // With 4 finished at the kill, 4 bodies are delivered and the other 4 of the 8 completions
        // are "interrupted": 2 fast and 2 slow.
        EXPECT_EQ(delivered, finishedAtKill);
        EXPECT_TRUE(BackgroundSession::pendingEventIdentifiers().empty());
        EXPECT_EQ(allFileText(journal), "");
    }
    // The count is never reset, so it covers all three rounds, but only "/bg/page" feeds it.
    EXPECT_LE(concurrency->most.load(), 2);
}

}  // namespace

// The background transfer service against the stand-in server on loopback.
#include <gtest/gtest.h>

#include "platform/device/StatusBar.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "tests/platform/net/BackgroundSessionFixture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"

namespace {
using namespace bgtest;
using platform::StatusBar;

// Opens one session per test against a local server and checks three sides of it: what the
// recorder heard, what the journal folder holds and what the server was asked. Tests start
// transfers through start() and then choose how to wait. runUntil runs the main loop, so callbacks
// reach the recorder; waitSuspended only sleeps, so finished results stay in the journal. The
// recorder is held apart from the session, so a test can close the session, rearrange the journal
// and open another that reports to the same recorder.
class BackgroundSessionTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The network type is shared by the whole process and some tests change it, so it is reset
        // both before and after each test.
        StatusBar::reset();
        concurrency = std::make_shared<Concurrency>();
        installRoutes(server, concurrency);
        ASSERT_TRUE(server.start(0));
        // The recorder must exist before openSession(), which hands it to the session.
        recorder = std::make_shared<Recorder>();
        session = openSession();
    }
    void TearDown() override {
        session.reset();
        server.stop();
        StatusBar::reset();
        // Undoes the enterBackground() of the suspension test, so that later tests start with an
        // active application.
        platform::ui::Application::shared().becomeActive();
        PlatformTest::TearDown();
    }

    // Uses the same identifier on each call, so a session opened after another was closed finds
    // the journal that one used.
    std::shared_ptr<BackgroundSession> openSession() {
        return BackgroundSession::open({kIdentifier, false, 2}, recorder);
    }
    // `extra` is appended as it stands and must bring its own "&". page(1, 300, "&x=1") ends in
    // "bg/page?i=1&hold=300&x=1"; a hold of 0 is left out of the address.
    std::string page(int i, int holdMs = 0, const std::string& extra = "") const {
        return server.baseUrl() + "bg/page?i=" + std::to_string(i) + (holdMs ? "&hold=" + std::to_string(holdMs) : "") + extra;
    }
    // The description is set before resume(), so it is in place before the transfer can run. With
    // `cellular` false the transfer waits while the network is mobile data.
    std::shared_ptr<BackgroundDownloadTask> start(HttpRequest request, const std::string& description,
                                                  bool cellular = true) {
        auto task = session->downloadTaskWithRequest(std::move(request), cellular);
        EXPECT_TRUE(task);
        task->setTaskDescription(description);
        task->resume();
        return task;
    }
    std::filesystem::path journal() const { return BackgroundSession::journalDirectory(kIdentifier); }

    static constexpr const char* kIdentifier = "test-transfers";
    apiserver::ApiServer server;
    std::shared_ptr<Concurrency> concurrency;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<BackgroundSession> session;
};

TEST_F(BackgroundSessionTest, DeliversTheBodyFileThenTheCompletionAndForgetsTheTransfer) {
    HttpRequest get(page(3));
    get.setHeader("Referer", "http://pages.example/3");
    auto task = start(get, "{\"page\": 3}");
    HttpRequest post(server.baseUrl() + "bg/page?i=4", "POST");
    // Decoding would turn "%2B" into "+", so this body shows whether the bytes are sent unchanged.
    post.body = "sealed%2Bbody";
    post.setHeader("Content-Type", "application/x-www-form-urlencoded");
    start(post, "{\"page\": 4}");
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 2; }, 10));
    // The writer removes the delivered transfers' files after their callbacks.
    ASSERT_TRUE(runUntil([&] { return allFileText(journal()).empty(); }, 10));

    ASSERT_EQ(recorder->delivered.size(), 2u);
    for (const auto& d : recorder->delivered) {
        // The two transfers may finish in either order, so the description, not the position,
        // tells which body to expect.
        const int i = d.description == "{\"page\": 3}" ? 3 : 4;
        EXPECT_EQ(d.body, pageBody(i));
        EXPECT_EQ(d.status, 200);
        EXPECT_FALSE(std::filesystem::exists(d.location)) << "the body file outlives its callback";
    }
    for (const auto& c : recorder->completed) EXPECT_FALSE(c.error) << c.error->underlying;
    // The first thing heard must be the body of the transfer that completes first: a completion
    // may not come ahead of its own delivery.
    EXPECT_EQ(recorder->order[0], "finish " + std::to_string(recorder->completed[0].identifier));
    EXPECT_EQ(task->state(), BackgroundDownloadTask::State::Completed);
    EXPECT_EQ(recorder->allEvents(), 0) << "nothing waited: the application was active";

    auto requests = server.script().requests("/bg/page");
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        if (r.method == "GET") EXPECT_EQ(r.header("Referer"), "http://pages.example/3");
        else {
            EXPECT_EQ(r.rawBody, "sealed%2Bbody");
            EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }
    EXPECT_TRUE(session->tasks().empty());
    EXPECT_EQ(allFileText(journal()), "");
}

TEST_F(BackgroundSessionTest, ABodyStillInMemoryIsHandedOverWithItsFileBesideIt) {
    recorder->takesBodies = true;
    for (int i = 1; i <= 3; ++i) start(HttpRequest(page(i)), std::to_string(i));
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 3; }, 10));
    ASSERT_TRUE(runUntil([&] { return allFileText(journal()).empty(); }, 10));
    ASSERT_EQ(recorder->delivered.size(), 3u);
    for (const auto& d : recorder->delivered) {
        EXPECT_TRUE(d.inMemory) << d.description;
        EXPECT_EQ(d.body, pageBody(std::stoi(d.description)));
        // fileBytes was read from `location` during the callback, so the file must already be
        // whole when the body is handed over from memory.
        EXPECT_EQ(d.fileBytes, d.body) << "the kill-safe copy differs from the bytes handed over";
        EXPECT_FALSE(std::filesystem::exists(d.location));
    }
    EXPECT_EQ(allFileText(journal()), "");
}

// What an earlier process left in the journal, file by file: a finished entry wins over the running
// one left beside it; a body without an entry, and an unfinished write of a process that is gone,
// are dropped; a running entry alone ends "interrupted"; a file the journal never names is said and
// kept.
TEST_F(BackgroundSessionTest, AnEarlierProcessJournalIsReadEntryByEntry) {
    // Closes the session SetUp opened, so that the files below are in place before the next one
    // reads the journal.
    session.reset();
    const auto dir = journal();
    std::filesystem::create_directories(dir);
    // Builds the text of one journal entry. Only a finished entry carries a response, whose status
    // is what the delivery reports.
    auto entry = [&](int id, bool finished) {
        std::string text = std::string("{\"id\": ") + std::to_string(id) + ", \"pid\": 1, \"state\": \"" +
                           (finished ? "finished" : "running") + "\", \"description\": \"" + std::to_string(id) +
                           "\", \"request\": {\"method\": \"GET\", \"url\": \"" + testsupport::unreachableAddress(std::to_string(id)) + "\"}";
        if (finished) text += ", \"response\": {\"status\": 200, \"url\": \"" + testsupport::unreachableAddress() + "\"}";
        return text + "}";
    };
    auto put = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    put("7.json", entry(7, false));
    put("7.done.json", entry(7, true));
    put("7.body", "seven");
    put("8.body", "no entry");
    put("9.json", entry(9, false));
    put("10.done.json.tmp999999999-1", entry(10, true));
    put("notes", "stray");

    session = openSession();
    // Two completions are due, for 7 and 9. The further 0.2 seconds give an unwanted one, from 8
    // or 10, time to show itself.
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 2; }, 10));
    runUntil([] { return false; }, 0.2);
    ASSERT_EQ(recorder->completed.size(), 2u);
    ASSERT_EQ(recorder->delivered.size(), 1u);
    EXPECT_EQ(recorder->delivered[0].description, "7");
    EXPECT_EQ(recorder->delivered[0].body, "seven");
    for (const auto& c : recorder->completed) {
        if (c.description == "7") {
            EXPECT_FALSE(c.error);
        } else {
            EXPECT_EQ(c.description, "9");
            ASSERT_TRUE(c.error);
            EXPECT_EQ(c.error->underlying, "interrupted");
        }
    }
    // allFileText joins the contents of all files in the folder, so "stray" alone means that no
    // entry or body has left any text behind.
    EXPECT_EQ(allFileText(dir), "stray");
    EXPECT_TRUE(std::filesystem::exists(dir / "notes"));
}

TEST_F(BackgroundSessionTest, AddressesLoseTheirTokenInTheJournal) {
    struct Case {
        const char* address;
        const char* kept;
    };
    // The parameters "token" and "tk" go, in capitals too, while "tokens" stays because the whole
    // name must match. The "?" goes with the last parameter, and a "#top" at the end is kept.
    const Case cases[] = {
        {"http://h/a?token=S1", "http://h/a"},
        {"http://h/a?token=S1&b=2", "http://h/a?b=2"},
        {"http://h/a?b=2&TOKEN=S1&c=3", "http://h/a?b=2&c=3"},
        {"http://h/a?tk=S1&token=S2&b=2#top", "http://h/a?b=2#top"},
        {"http://h/a?tokens=1&b=2", "http://h/a?tokens=1&b=2"},
        {"http://h/a", "http://h/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(BackgroundSession::addressWithoutToken(c.address), c.kept) << c.address;

    // A transfer's entry, while it runs and once it has finished, never holds its token.
    start(HttpRequest(page(1, 300, "&token=SECRET-TOKEN&x=1")), "{\"page\": 1}");
    // The token stands between "hold" and "x" in the address, so this text can only appear once it
    // has been cut out. The 300 ms hold leaves time to see the entry while the transfer runs.
    ASSERT_TRUE(waitSuspended([&] { return allFileText(journal()).find("bg/page?i=1&hold=300&x=1") != std::string::npos; }));
    EXPECT_EQ(allFileText(journal()).find("SECRET-TOKEN"), std::string::npos);
    // The main loop has not run yet, so the finished entry cannot have been delivered and removed
    // before its text is checked.
    ASSERT_TRUE(waitSuspended([&] { return finishedEntries(journal()) == 1; }));
    EXPECT_EQ(allFileText(journal()).find("SECRET-TOKEN"), std::string::npos);
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 1; }));
}

TEST_F(BackgroundSessionTest, NeverMoreThanTwoConnectionsToAHost) {
    for (int i = 0; i < 6; ++i) start(HttpRequest(page(i, 150)), std::to_string(i));
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 6; }, 20));
    // Six requests held 150 ms each overlap whenever the session lets them. Exactly 2 shows that
    // the limit holds and also that both connections are used.
    EXPECT_EQ(concurrency->most.load(), 2);
    EXPECT_EQ(recorder->delivered.size(), 6u);
}

TEST_F(BackgroundSessionTest, TransfersWaitForANetworkTheyMayUse) {
    StatusBar::setNetworkType(3);  // mobile data
    // Started first on purpose: a transfer that must wait may not hold up the allowed one behind
    // it.
    auto barred = start(HttpRequest(page(1)), "barred", false);
    start(HttpRequest(page(2)), "allowed", true);
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 1; }));
    EXPECT_EQ(recorder->completed[0].description, "allowed");
    StatusBar::setNetworkType(0);  // no network: every transfer waits
    start(HttpRequest(page(3)), "allowed later", true);
    // A transfer the service had started would be in flight until answered.
    ASSERT_TRUE(testsupport::settleRepliesAndTransfers(0.3, 20));
    // The one request is that of "allowed"; neither "barred" nor "allowed later" has reached the
    // server.
    EXPECT_EQ(server.script().requestCount("/bg/page"), 1);
    // A resumed transfer counts as Running even while it waits for a network.
    EXPECT_EQ(barred->state(), BackgroundDownloadTask::State::Running);

    // Back on mobile data only "allowed later" may go; "barred" goes on waiting until Wi-Fi comes,
    // and then completes without an error.
    StatusBar::setNetworkType(3);
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 2; }));
    EXPECT_EQ(recorder->completed[1].description, "allowed later");
    StatusBar::setNetworkType(5);  // Wi-Fi
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 3; }));
    EXPECT_EQ(recorder->completed[2].description, "barred");
    EXPECT_FALSE(recorder->completed[2].error);
}

TEST_F(BackgroundSessionTest, ResultsWaitWhileSuspendedThenAllEventsComeOnce) {
    // Puts the application in the background, since an active one is not told "all events", as the
    // first test checks.
    platform::ui::Application::shared().enterBackground();
    for (int i = 0; i < 3; ++i) start(HttpRequest(page(i)), std::to_string(i));
    // The main loop does not run: the transfers still finish, into the journal.
    ASSERT_TRUE(waitSuspended([&] { return finishedEntries(journal()) == 3; }));
    EXPECT_TRUE(recorder->order.empty());
    EXPECT_EQ(BackgroundSession::pendingEventIdentifiers(), std::vector<std::string>{kIdentifier});

    ASSERT_TRUE(runUntil([&] { return recorder->allEvents() == 1; }));
    // Told once the delivered transfers' files are gone: a process suspended right after it leaves
    // nothing to hand back again.
    EXPECT_EQ(recorder->pendingAtAllEvents, std::vector<std::size_t>{0});
    // Runs the loop a little longer, so that a repeated callback would still be recorded before
    // the counts are checked.
    runUntil([] { return false; }, 0.2);
    // Three transfers give three "finish" and three "complete" lines, and the single "all events"
    // makes seven.
    ASSERT_EQ(recorder->order.size(), 7u);
    EXPECT_EQ(recorder->order.back(), "all events");
    EXPECT_EQ(recorder->allEvents(), 1);
    for (const auto& d : recorder->delivered) EXPECT_EQ(d.body, pageBody(std::stoi(d.description)));
    EXPECT_TRUE(BackgroundSession::pendingEventIdentifiers().empty());
}

TEST_F(BackgroundSessionTest, ACancelledTransferCompletesCancelledWithoutABody) {
    StatusBar::setNetworkType(3);
    // Together the two transfers cover both cases of cancelling: this one has not been sent, the
    // slow one is already at the server.
    auto waiting = start(HttpRequest(page(9)), "waiting", false);  // barred: waits on mobile data
    auto slow = start(HttpRequest(server.baseUrl() + "bg/slow"), "slow");
    // Waits until the server has the request, so that cancel() meets a transfer in flight and not
    // one still to be sent.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/bg/slow") == 1; }));
    slow->cancel();
    waiting->cancel();
    ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 2; }));
    EXPECT_TRUE(recorder->delivered.empty());
    for (const auto& c : recorder->completed) {
        // Fatal, because the next line reads through the optional error.
        ASSERT_TRUE(c.error) << c.description;
        EXPECT_EQ(c.error->kind, HttpErrorKind::Cancelled) << c.description;
    }
    // A cancelled transfer leaves no entry, so a later session has nothing to report as
    // interrupted.
    EXPECT_EQ(allFileText(journal()), "");
}

}  // namespace

// The HTTP client against the stand-in API server on loopback.
#include <zlib.h>

#include <chrono>
#include <atomic>
#include <random>
#include <thread>
#include <vector>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpEngine.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "tests/support/TestEnvironment.h"
#include "platform/device/NetworkLink.h"
#include "platform/net/Reachability.h"
#include "tools/apiserver/ApiServer.h"

namespace {
using apiserver::ServerReply;
using platform::net::HttpClient;
using platform::net::HttpEngine;
using platform::net::HttpError;
using platform::net::HttpErrorKind;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Sends requests to a scripted server on loopback and checks both what the caller gets back and
// what the server received. Most tests script a reply for a path, call run(), which starts the
// request and runs the main loop until one of its two callbacks has fired, and then read the
// outcome. Tests that must act while a request is running call the client directly and first wait
// until the server has counted the request. Binary bodies come from a generator with a fixed seed,
// so they are the same on every run and hardly compress.
std::string randomBytes(std::size_t count) {
    std::mt19937 engine(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

// Processor time the whole process has used, user and system.
double processCpuSeconds() {
    rusage usage{};
    // RUSAGE_SELF adds up all threads of the process, so a worker that keeps polling shows up even
    // while the main thread sleeps.
    getrusage(RUSAGE_SELF, &usage);
    // 2 seconds and 500000 microseconds become 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Gives each test its own server and client. A failed start of the server is a fatal failure in
// SetUp, so the test body is then not run.
class HttpClientLoopbackTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(server.start(0));
        client = std::make_unique<HttpClient>();
    }
    void TearDown() override {
        // The client goes first, while its server is still up: requests a test left running end
        // with it, before the server they wait for is stopped.
        client.reset();
        server.stop();
        PlatformTest::TearDown();
    }

    // A finished request fills either response or error. After a timed-out wait both are empty, so
    // tests assert has_value() before they read one.
    struct Outcome {
        bool done = false;
        bool onMainLoop = false;
        std::optional<HttpResponse> response;
        std::optional<HttpError> error;
    };

    // Paths are given without a leading slash here, while the server's script names the same path
    // with one.
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    Outcome run(HttpRequest request, double wait = 10) {
        // The callbacks hold the outcome by shared pointer: one that fires after the wait has
        // given up still has a live object to write to.
        auto outcome = std::make_shared<Outcome>();
        client->start(
            std::move(request),
            [outcome](const HttpResponse& r) {
                // The thread can only be asked from inside the callback, so the answer is stored
                // for the test to check later.
                outcome->onMainLoop = platform::MainLoop::instance().isMainThread();
                outcome->response = r;
                outcome->done = true;
            },
            [outcome](const HttpError& e) {
                outcome->onMainLoop = platform::MainLoop::instance().isMainThread();
                outcome->error = e;
                outcome->done = true;
            });
        // A timeout marks the test as failed but lets it go on with an outcome that has neither
        // response nor error.
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, wait));
        return *outcome;
    }

    apiserver::ApiServer server;
    std::unique_ptr<HttpClient> client;
};

TEST_F(HttpClientLoopbackTest, GetDeliversStatusHeadersAndBodyOnTheMainLoop) {
    // A status other than 200 and a body of multi-byte characters show that both are passed on as
    // they came.
    ServerReply reply = ServerReply::text("页面内容", 201);
    reply.headers.emplace_back("X-Reply", "yes");
    server.script().setReply("/comic/hello", reply);
    client->setUserAgent("Lumbrel 1.0 (iPhone; iOS 9.3; zh_CN)");

    // The escape in the query must travel as written: the response's URL still holds "a%20b", and
    // the server reads it as "a b".
    HttpRequest request(url("comic/hello?channelId=AppStore&word=a%20b"));
    request.setHeader("Referer", "http://pages.example/");
    Outcome outcome = run(request);

    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_TRUE(outcome.onMainLoop);
    EXPECT_EQ(outcome.response->status, 201);
    EXPECT_EQ(outcome.response->body, "页面内容");
    // The server sent "X-Reply", so this lookup also checks that case does not matter in header
    // names.
    EXPECT_EQ(outcome.response->header("x-reply"), "yes");
    EXPECT_EQ(outcome.response->url, url("comic/hello?channelId=AppStore&word=a%20b"));
    auto seen = server.script().lastRequest("/comic/hello");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->method, "GET");
    EXPECT_EQ(seen->param("channelId"), "AppStore");
    EXPECT_EQ(seen->param("word"), "a b");
    EXPECT_EQ(seen->header("User-Agent"), "Lumbrel 1.0 (iPhone; iOS 9.3; zh_CN)");
    EXPECT_EQ(seen->header("Referer"), "http://pages.example/");
    EXPECT_EQ(server.script().requestCount("/comic/hello"), 1);
}

// A header whose name or value holds a line break (a value taken from a reply or from disk) would add
// headers of the sender's choosing; a NUL would cut the value short unseen; other control bytes and
// over-long values are no header a server takes: the request fails without being sent.
TEST_F(HttpClientLoopbackTest, HeadersThatCantBeSentAsTheyAreAreRefusedBeforeTheRequestGoesOut) {
    struct Case {
        // The last field is a piece of the text expected in the error, so a case can't pass by
        // being refused for another reason.
        std::string name, value, why;
    };
    // The value with a NUL is built with its length: 4 bytes of quoted tag, the NUL and 10 more
    // make 15. Without the length the string would end at the NUL and the case would test a plain
    // tag.
    const Case cases[] = {
        {"Referer", "http://pages.example/\r\nX-Injected: 1", "line break"},
        {"Referer", "http://pages.example/\nX-Injected: 1", "line break"},
        {"Referer", "http://pages.example/\rX-Injected: 1", "line break"},
        {"X-Name\r\nX-Injected", "1", "line break"},
        {"If-Range", std::string("\"v1\"\0X-Injected", 15), "control byte"},
        {"If-Range", "\"v1\"\x01", "control byte"},
        {"If-Range", "\"v1\"\x7f", "control byte"},
        {"Referer", "http://pages.example/" + std::string(9000, 'a'), "longer than"},
        {"X Name", "1", "not a token"},
        {"", "1", "not a token"},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters go into the trace, which keeps the value of over 9000 bytes
        // out of the messages.
        SCOPED_TRACE(c.name + ": " + c.value.substr(0, 40));
        HttpRequest request(url("comic/guarded"));
        request.setHeader(c.name, c.value);
        Outcome outcome = run(request);
        EXPECT_FALSE(outcome.response.has_value());
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_NE(outcome.error->underlying.find(c.why), std::string::npos) << outcome.error->underlying;
    }
    // Counted after the whole table: not one of the refused requests reached the server.
    EXPECT_EQ(server.script().requestCount("/comic/guarded"), 0);
    // A tab and bytes above ASCII are a value's own.
    HttpRequest request(url("comic/guarded"));
    // A tab followed by the three bytes of one UTF-8 character. Only the arrival of a response
    // counts here, whatever its status.
    request.setHeader("Referer", "http://pages.example/\t\xe4\xb8\xad");
    EXPECT_TRUE(run(request).response.has_value());
}

TEST_F(HttpClientLoopbackTest, DownloadProgressArrivesOnTheMainLoop) {
    struct Case {
        const char* name;
        bool chunked;  // no announced length
    };
    for (const Case& c : {Case{"with a length", false}, Case{"chunked", true}}) {
        SCOPED_TRACE(c.name);
        ServerReply reply;
        // Large enough to come in many pieces, so there is more than a single report to compare.
        reply.body = randomBytes(600000);
        reply.contentType = "application/octet-stream";
        reply.chunked = c.chunked;
        server.script().setReply("/big", reply);
        struct Report {
            std::uint64_t received;
            std::int64_t expected;
            bool onMainLoop;
        };
        auto reports = std::make_shared<std::vector<Report>>();
        HttpRequest request(url("big"));
        request.onProgress = [reports](std::uint64_t received, std::int64_t expected) {
            reports->push_back({received, expected, platform::MainLoop::instance().isMainThread()});
        };
        Outcome outcome = run(request);
        ASSERT_TRUE(outcome.response.has_value());
        // Reports posted before the completion have run by now; later ones are not expected.
        ASSERT_FALSE(reports->empty());
        for (std::size_t i = 0; i < reports->size(); ++i) {
            EXPECT_TRUE((*reports)[i].onMainLoop);
            // A chunked reply announces no length, which is reported as -1 each time. With a
            // length, each report names the full 600000.
            EXPECT_EQ((*reports)[i].expected, c.chunked ? -1 : 600000);
            if (i > 0) {
                // Strictly greater: a report that brings no new bytes would fail here.
                EXPECT_GT((*reports)[i].received, (*reports)[i - 1].received);
            }
        }
        EXPECT_EQ(reports->back().received, 600000u);
    }
}

TEST_F(HttpClientLoopbackTest, ErrorStatusIsACompletionNotAFailure) {
    // The client fails a request only when no reply could be had. A reply with status 500 is a
    // reply, and its body must reach the caller.
    server.script().setReply("/broken", ServerReply::text("oops", 500));
    Outcome outcome = run(HttpRequest(url("broken")));
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->status, 500);
    EXPECT_EQ(outcome.response->body, "oops");
}

TEST_F(HttpClientLoopbackTest, RawBodiesArriveByteForByte) {
    // A small body, one past curl's "Expect: 100-continue" threshold, and binary bytes.
    for (std::string body : {std::string("{\n  \"bigbookid\" : 12\n}"), std::string(1025, 'q'), randomBytes(200000)}) {
        SCOPED_TRACE(body.size());
        // The log upload service takes bodies of that size (the stand-in caps each path's body).
        HttpRequest request(url("api/LogApi/Put"), "POST");
        request.body = body;
        request.setHeader("Content-Type", "application/octet-stream");
        Outcome outcome = run(request);
        ASSERT_TRUE(outcome.response.has_value());
        auto seen = server.script().lastRequest("/api/LogApi/Put");
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->method, "POST");
        // The sizes are compared first because a mismatch then prints two numbers. The bodies are
        // compared inside EXPECT_TRUE, which keeps 200000 binary bytes out of the output.
        EXPECT_EQ(seen->rawBody.size(), body.size());
        EXPECT_TRUE(seen->rawBody == body);
    }
}

// A request that asks for it gets the CRC-32 of the body it received, taken piece by piece as the
// body arrived (a large body comes in many pieces); one that does not ask gets none.
TEST_F(HttpClientLoopbackTest, TheBodyCrc32IsTakenAsTheBodyArrivesWhenAskedFor) {
    // The empty body is the edge case: its CRC-32 is 0, and that has to arrive as a value of 0,
    // not as an absent one.
    for (std::string body : {std::string(), std::string("a page"), randomBytes(300000)}) {
        SCOPED_TRACE(body.size());
        server.script().setReply("/comic/picture", ServerReply::text(body));
        HttpRequest request(url("comic/picture"));
        request.takesBodyCrc32 = true;
        Outcome outcome = run(request);
        ASSERT_TRUE(outcome.response.has_value());
        ASSERT_EQ(outcome.response->body, body);
        const auto expected = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        EXPECT_EQ(outcome.response->bodyCrc32, std::optional<std::uint32_t>(expected));

        // The same client and path without the flag: asking for the sum in one request must not
        // carry over to the next.
        Outcome plain = run(HttpRequest(url("comic/picture")));
        ASSERT_TRUE(plain.response.has_value());
        EXPECT_FALSE(plain.response->bodyCrc32.has_value());
    }
}

TEST_F(HttpClientLoopbackTest, PostWithoutBodySendsAnEmptyOne) {
    // The method is given in lower case and must go out as "POST". No reply is scripted for the
    // path, so only the arrival of a response is checked.
    Outcome outcome = run(HttpRequest(url("comic/empty"), "post"));
    ASSERT_TRUE(outcome.response.has_value());
    auto seen = server.script().lastRequest("/comic/empty");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->method, "POST");
    EXPECT_TRUE(seen->rawBody.empty());
}

TEST_F(HttpClientLoopbackTest, OtherMethodsCarryTheirBody) {
    // PUT has to carry its body just as POST does, and must not turn into another method on the
    // way.
    HttpRequest request(url("comic/put"), "PUT");
    request.body = "payload";
    ASSERT_TRUE(run(request).response.has_value());
    auto seen = server.script().lastRequest("/comic/put");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->method, "PUT");
    EXPECT_EQ(seen->rawBody, "payload");
}

TEST_F(HttpClientLoopbackTest, MultipartFormCarriesFieldsAndFilesUnchanged) {
    HttpRequest request(url("QVL.FileUpload/api/Uploadapi/AddPic"), "POST");
    // The value already holds percent escapes. In a multipart form they are plain text, so they
    // must be neither decoded nor escaped a second time.
    request.addFormField("unicode", "QUJD%2BREVG%3D");
    request.addFormField("key", "9F86D081884C7D659A2FEAA0C55AD015");
    const std::string picture = randomBytes(5000);
    request.addFormFile("file", "pic.jpg", "image/jpeg", picture);
    ASSERT_TRUE(run(request).response.has_value());

    auto seen = server.script().lastRequest("/QVL.FileUpload/api/Uploadapi/AddPic");
    ASSERT_TRUE(seen.has_value());
    // Searched for instead of compared, since the header also carries the boundary that separates
    // the parts.
    EXPECT_NE(seen->header("Content-Type").find("multipart/form-data"), std::string::npos);
    // Fatal, because the at() calls below would throw for a part that is missing.
    ASSERT_EQ(seen->form.size(), 3u);
    EXPECT_EQ(seen->form.at("unicode").content, "QUJD%2BREVG%3D");
    EXPECT_EQ(seen->form.at("key").content, "9F86D081884C7D659A2FEAA0C55AD015");
    EXPECT_EQ(seen->form.at("file").fileName, "pic.jpg");
    EXPECT_EQ(seen->form.at("file").contentType, "image/jpeg");
    EXPECT_TRUE(seen->form.at("file").content == picture);
}

// Without a network a request fails at once without reaching the server, and one running when the
// link is cut ends then; with the link back, requests reach the server again.
TEST_F(HttpClientLoopbackTest, WithoutANetworkRequestsFailAtOnce) {
    server.script().setReply("/page", ServerReply::text("arrived"));
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 5;
    server.script().setReply("/slow", slow);
    platform::NetworkLink::select(platform::NetworkLink::Kind::None);
    EXPECT_EQ(platform::net::Reachability::shared().currentReachabilityStatus(),
              platform::net::Reachability::kNotReachable);
    // Taken before the first request, so the limit further down covers the offline failure and the
    // interrupted request together.
    const auto started = std::chrono::steady_clock::now();
    Outcome offline = run(HttpRequest(url("page")));
    ASSERT_TRUE(offline.error.has_value());
    EXPECT_EQ(offline.error->kind, HttpErrorKind::NotConnected);
    EXPECT_EQ(offline.error->description, "似乎已断开与互联网的连接。");
    EXPECT_TRUE(offline.onMainLoop);
    // The failure has to come from the client itself: the server must not have seen the request.
    EXPECT_EQ(server.script().requestCount("/page"), 0);

    platform::NetworkLink::select(platform::NetworkLink::Kind::Mobile);
    EXPECT_EQ(platform::net::Reachability::shared().currentReachabilityStatus(),
              platform::net::Reachability::kReachableViaWWAN);
    auto running = std::make_shared<Outcome>();
    // Started directly instead of through run(), which would wait for the end, while this request
    // has to be cut off in the middle.
    client->start(
        HttpRequest(url("slow")), [running](const HttpResponse& r) { running->response = r; running->done = true; },
        [running](const HttpError& e) { running->error = e; running->done = true; });
    // Until the server has counted the request it might not have left yet, and cutting the link
    // would then only repeat the offline case above.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/slow") == 1; }, 5));
    platform::NetworkLink::select(platform::NetworkLink::Kind::None);
    ASSERT_TRUE(runUntil([&] { return running->done; }, 3));
    ASSERT_TRUE(running->error.has_value());
    EXPECT_EQ(running->error->kind, HttpErrorKind::NotConnected);
    // The slow reply takes 5 seconds, so ending in under 4 shows that the cut ended the request
    // and not the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

    platform::NetworkLink::select(platform::NetworkLink::Kind::WiFi);
    // The same client has to work again after both failures, without being made anew.
    Outcome online = run(HttpRequest(url("page")));
    ASSERT_TRUE(online.response.has_value());
    EXPECT_EQ(online.response->body, "arrived");
}

TEST_F(HttpClientLoopbackTest, SlowReplyTimesOut) {
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 5;
    server.script().setReply("/comic/slow", slow);
    HttpRequest request(url("comic/slow"));
    // Well below the 5 seconds of the reply, so the timeout is sure to come first.
    request.timeoutSeconds = 0.3;
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome = run(request);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, HttpErrorKind::TimedOut);
    EXPECT_EQ(outcome.error->description, "请求超时。");
    // Leaves a loaded machine ten times the timeout, yet stays under the 5 seconds after which the
    // reply itself would come.
    EXPECT_LT(elapsed, 3.0);
}

TEST_F(HttpClientLoopbackTest, WaitingForASlowReplyLeavesTheProcessIdle) {
    // The loop and the transfer worker poll for a moment around each transfer, then sleep: polling
    // for the whole wait would cost about twice the wait in processor time.
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 0.5;
    server.script().setReply("/comic/slow", slow);
    // Read right before the request so that the setup is not counted.
    const double cpuBefore = processCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome = run(HttpRequest(url("comic/slow")));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->body, "late");
    // Makes sure the wait really took place, a little under the 0.5 seconds of the reply.
    // Otherwise the low processor time would prove nothing.
    EXPECT_GE(elapsed, 0.45);
    // Polling through the half second would cost about 1 second of processor time, five times this
    // limit.
    EXPECT_LT(cpu, 0.2);
}

TEST_F(HttpClientLoopbackTest, RedirectsFollowOnlyToHttp) {
    // A server must not be able to point the client at a local file: the redirect has to end in an
    // error, not in that file's content.
    server.script().setReply("/to-file", ServerReply::redirect("file:///etc/passwd"));
    server.script().setReply("/to-ftp", ServerReply::redirect("ftp://127.0.0.1/x"));
    server.script().setReply("/to-page", ServerReply::redirect(url("page")));
    server.script().setReply("/page", ServerReply::text("arrived"));

    for (const char* path : {"to-file", "to-ftp"}) {
        SCOPED_TRACE(path);
        Outcome refused = run(HttpRequest(url(path)));
        ASSERT_TRUE(refused.error.has_value());
        EXPECT_EQ(refused.error->kind, HttpErrorKind::RefusedScheme);
    }

    Outcome followed = run(HttpRequest(url("to-page")));
    ASSERT_TRUE(followed.response.has_value());
    EXPECT_EQ(followed.response->status, 200);
    EXPECT_EQ(followed.response->body, "arrived");
    // The response names the address it finally came from, not the one first asked for.
    EXPECT_EQ(followed.response->url, url("page"));
    EXPECT_FALSE(followed.response->hasHeader("Location"));  // only the final response's headers

    HttpRequest notFollowing(url("to-page"));
    // With following switched off, the redirect itself is the response, and its Location is left
    // to the caller.
    notFollowing.followRedirects = false;
    Outcome stopped = run(notFollowing);
    ASSERT_TRUE(stopped.response.has_value());
    EXPECT_EQ(stopped.response->status, 302);
    EXPECT_EQ(stopped.response->header("Location"), url("page"));
}

TEST_F(HttpClientLoopbackTest, ResponseBodiesAreCappedWithAndWithoutALength) {
    struct Case {
        bool chunked;
        bool compressible;
        std::size_t size;
        std::size_t cap;
        bool tooLarge;
    };
    // The cap is inclusive: 10000 bytes pass a cap of 10000 and 10001 do not. A cap of 0 means
    // none. In the third row 100000 equal characters pack to far less than the cap, so only a
    // count of the unpacked bytes can refuse them.
    const Case cases[] = {
        {false, false, 100000, 10000, true},  // length announced
        {true, false, 100000, 10000, true},   // no length: counted while it arrives
        {false, true, 100000, 10000, true},   // compressed on the wire, counted unpacked
        {false, false, 10000, 10000, false},  // exactly the cap
        {true, false, 10000, 10000, false},
        {true, false, 10001, 10000, true},
        {false, false, 100000, 0, false},     // no cap
    };
    for (const Case& c : cases) {
        // The rows have no names, so the trace spells out the values that tell them apart.
        SCOPED_TRACE(testing::Message() << "chunked=" << c.chunked << " compressible=" << c.compressible
                                        << " size=" << c.size << " cap=" << c.cap);
        // Random bytes hardly shrink when packed, so in those rows the size on the wire stays
        // close to the size counted.
        ServerReply reply = ServerReply::text(c.compressible ? std::string(c.size, 'x') : randomBytes(c.size));
        reply.chunked = c.chunked;
        server.script().setReply("/big", reply);
        HttpRequest request(url("big"));
        request.maxResponseBytes = c.cap;
        Outcome outcome = run(request);
        if (c.tooLarge) {
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->kind, HttpErrorKind::TooLarge);
        } else {
            ASSERT_TRUE(outcome.response.has_value());
            EXPECT_EQ(outcome.response->body.size(), c.size);
        }
    }
}

TEST_F(HttpClientLoopbackTest, CancelEndsARunningRequestOnceAndLateCancelChangesNothing) {
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 5;
    server.script().setReply("/slow", slow);
    server.script().setReply("/fast", ServerReply::text("done"));

    // The callbacks write to these locals by reference, so both requests have to be finished
    // before the test body ends.
    int failures = 0;
    int completions = 0;
    HttpError error;
    auto task = client->start(
        HttpRequest(url("slow")), [&](const HttpResponse&) { ++completions; },
        [&](const HttpError& e) {
            error = e;
            ++failures;
        });
    // The cancel is meant for a request under way, so the test waits until the server has it.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/slow") == 1; }, 5));
    task->cancel();
    // A second cancel must not bring a second failure.
    task->cancel();
    ASSERT_TRUE(runUntil([&] { return failures + completions > 0; }, 3));
    // A second callback could still be queued on the main loop when the wait above ends. Running
    // what is pending gives it the chance to show up in the counts.
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(error.kind, HttpErrorKind::Cancelled);

    Outcome fast;
    auto finished = client->start(HttpRequest(url("fast")), [&](const HttpResponse& r) { fast.response = r; fast.done = true; },
                                  [&](const HttpError& e) { fast.error = e; fast.done = true; });
    ASSERT_TRUE(runUntil([&] { return fast.done; }, 5));
    // The response has already been delivered, so this cancel must neither add an error nor take
    // the response back.
    finished->cancel();
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(fast.response.has_value());
    EXPECT_FALSE(fast.error.has_value());
}

TEST_F(HttpClientLoopbackTest, DestroyedClientCallsNothingBack) {
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 5;
    server.script().setReply("/slow", slow);
    bool called = false;
    auto task = client->start(HttpRequest(url("slow")), [&](const HttpResponse&) { called = true; },
                              [&](const HttpError&) { called = true; });
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/slow") == 1; }, 5));
    // Destroyed with the request still waiting for its reply, which is 5 seconds away. From here
    // on neither callback may run, as their owner may be gone too.
    client.reset();
    task->cancel();  // the client is gone: nothing to do
    // A callback posted to the main loop before the client went away would run here and set the
    // flag.
    platform::MainLoop::instance().runPending();
    EXPECT_FALSE(called);
}

TEST_F(HttpClientLoopbackTest, SynchronousRequestFromABackgroundQueue) {
    server.script().setReply("/api/LogApi/Put", ServerReply::json({{"code", 200}}));
    platform::SerialQueue queue("log_operationqueue");
    platform::net::HttpResult result;
    // sync holds this thread until the block is done, so the main loop does not run meanwhile. A
    // synchronous send that needed the main loop for its result would never come back.
    queue.sync([&] {
        HttpRequest request(url("api/LogApi/Put"), "POST");
        request.body = "{\"data\" : \"x\"}";
        request.timeoutSeconds = 20;
        result = client->sendSynchronously(request);
    });
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, "{\"code\":200}");
    // A synchronous request hands its result to its caller and must leave nothing for the main
    // loop to run.
    EXPECT_EQ(platform::MainLoop::instance().runPending(), 0);
}

TEST_F(HttpClientLoopbackTest, ManyRequestsAtOnceAllComeBack) {
    server.script().setReply("/comic/many", ServerReply::text("ok"));
    ServerReply slow = ServerReply::text("ok");
    // Each reply is held back a little so that the 24 requests overlap instead of finishing one by
    // one.
    slow.delaySeconds = 0.05;
    server.script().setReply("/comic/many", slow);
    const int count = 24;
    int answered = 0;
    // Each request has its own "i" in the query, so 24 different URLs show that no callback
    // received another request's response.
    std::set<std::string> bodies;
    for (int i = 0; i < count; ++i) {
        client->start(HttpRequest(url("comic/many?i=" + std::to_string(i))),
                      [&](const HttpResponse& r) {
                          ++answered;
                          bodies.insert(r.url);
                      },
                      [&](const HttpError&) { ++answered; });
    }
    ASSERT_TRUE(runUntil([&] { return answered == count; }, 20));
    EXPECT_EQ(bodies.size(), static_cast<std::size_t>(count));
    // The server counts by path without the query, so all 24 requests add up under one name.
    EXPECT_EQ(server.script().requestCount("/comic/many"), count);
}

}  // namespace

TEST_F(HttpClientLoopbackTest, RequestsMadeAsTheWorkerGoesToSleepAreNotLeftWaiting) {
    // Requests from several threads with pauses around the worker's polling window, so that some are
    // made just as it stops polling and sleeps: each must be taken up at once, not at the worker's
    // next periodic wake-up. That wake-up is pushed out to a minute here, so a missed one stands out
    // from any delay a loaded machine causes.
    struct IdleSleep {
        // The setting is shared by the whole engine, so it is put back by a destructor, which also
        // runs when an assertion leaves the test early.
        IdleSleep() { HttpEngine::setIdleSleepMilliseconds(60000); }
        ~IdleSleep() { HttpEngine::setIdleSleepMilliseconds(1000); }
    } idleSleep;
    server.script().setReply("/comic/ping", ServerReply::text("pong"));
    constexpr int kThreads = 3;
    constexpr int kEach = 25;
    std::atomic<int> failures{0};
    std::atomic<long long> slowestMicros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A seed of its own gives each thread a different run of pauses, and the same one
            // every time the test is run.
            std::mt19937 engine(static_cast<unsigned>(t + 1));
            // In microseconds. The spread makes some requests land before the worker goes to
            // sleep, some after, and some right at that moment.
            std::uniform_int_distribution<int> pause(600, 1600);
            for (int i = 0; i < kEach; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(pause(engine)));
                const auto started = std::chrono::steady_clock::now();
                // Sent synchronously, since nothing runs the main loop while the test's own thread
                // waits in join.
                auto result = client->sendSynchronously(HttpRequest(url("comic/ping")));
                const auto micros =
                    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
                // Counted here and checked after the join, so that the assertions stay on the
                // test's own thread.
                if (!result.succeeded() || result.response.body != "pong") ++failures;
                long long seen = slowestMicros.load();
                // Keeps the largest time across threads. A failed exchange reloads seen: with 1200
                // in hand and 800 seen, another thread may store 1500 first. The exchange then
                // fails, seen becomes 1500, and the loop ends without lowering the maximum.
                while (micros > seen && !slowestMicros.compare_exchange_weak(seen, micros)) {
                }
            }
        });
    }
    // All threads have to be done before the totals are read, and before the sleep setting, the
    // counters and the client they use go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // 30 seconds in microseconds, half of the worker's sleep of 60: far above what a busy machine
    // adds, and well below what a missed wake-up would cost.
    EXPECT_LT(slowestMicros.load(), 30000000);  // a missed wake-up waits out the worker's minute
}

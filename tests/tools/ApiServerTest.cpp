// Routing, scripting and the server's own life cycle.
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/tools/ServerFixture.h"

namespace {
using apiserver::ApiReply;
using apiserver::ApiRequest;
using apiserver::ServerReply;
using toolstest::ServerFixture;

class ApiServerTest : public ServerFixture {};

TEST_F(ApiServerTest, StartsOnAFreeLoopbackPortAndRefusesATakenOne) {
    EXPECT_GT(server.port(), 0);
    EXPECT_TRUE(server.isRunning());
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    apiserver::ApiServer second;
    EXPECT_FALSE(second.start(server.port()));
    EXPECT_FALSE(second.isRunning());
    server.stop();
    server.stop();
    EXPECT_FALSE(server.isRunning());
}

TEST_F(ApiServerTest, PlainActionGetsQueryAndJsonBody) {
    ApiRequest seen;
    server.registerPlainAction("comicsdetail_v2", [&](const ApiRequest& request) {
        seen = request;
        return ApiReply::ok({{"bigbook_name", "海贼王"}});
    });
    auto result = send("comic/comicsdetail_v2?channelId=AppStore&appType=1", "POST", "{\n  \"bigbookid\" : \"12\"\n}");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(json(result), (nlohmann::json{{"code", 200}, {"code_msg", "成功"}, {"info", {{"bigbook_name", "海贼王"}}}}));
    EXPECT_EQ(seen.action, "comicsdetail_v2");
    EXPECT_FALSE(seen.sealed);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.param("channelId"), "AppStore");
    EXPECT_EQ(seen.body, (nlohmann::json{{"bigbookid", "12"}}));

    auto get = send("comic/comicsdetail_v2?bigbookid=7");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.param("bigbookid"), "7");
    EXPECT_TRUE(seen.body.is_null());
}

TEST_F(ApiServerTest, UnknownActionsAndPathsAre404Envelopes) {
    server.registerSealedAction("comicsread_v3", [](const ApiRequest&) { return ApiReply::ok(); });
    // A sealed action is not reachable as a plain one, nor the other way round.
    for (const char* path : {"comic/nothing", "comic/comicsread_v3", "comic_v2/nothing", "elsewhere"}) {
        SCOPED_TRACE(path);
        auto result = send(path);
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(result.response.status, 404);
        EXPECT_EQ(json(result)["code"], 404);
    }
}

TEST_F(ApiServerTest, HandlerThatThrowsAnswers500) {
    server.registerPlainAction("boom", [](const ApiRequest&) -> ApiReply { throw std::runtime_error("bad data"); });
    auto result = send("comic/boom");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.response.status, 500);
    EXPECT_EQ(json(result)["code"], 500);
}

TEST_F(ApiServerTest, ScriptedRepliesComeBeforeHandlersQueuedOnesFirst) {
    server.registerPlainAction("hot", [](const ApiRequest&) { return ApiReply::ok("handler"); });
    auto& script = server.script();
    script.setReply("comic/hot", ServerReply::json({{"code", 200}, {"info", "standing"}}));
    script.enqueueReply("/comic/hot", ServerReply::json({{"code", 901}}));
    script.enqueueReply("/comic/hot", ServerReply::text("not json", 503));

    EXPECT_EQ(json(send("comic/hot"))["code"], 901);
    auto second = send("comic/hot");
    EXPECT_EQ(second.response.status, 503);
    EXPECT_EQ(second.response.body, "not json");
    EXPECT_EQ(json(send("comic/hot"))["info"], "standing");
    EXPECT_EQ(json(send("comic/hot"))["info"], "standing");
    script.clearReply("/comic/hot");
    EXPECT_EQ(json(send("comic/hot"))["info"], "handler");
    EXPECT_EQ(script.requestCount("/comic/hot"), 5);
}

TEST_F(ApiServerTest, CountsAndLastRequestPerPath) {
    auto& script = server.script();
    send("comic/a?n=1");
    send("comic/a?n=2", "POST", "{\"k\":1}");
    send("comic/b");
    EXPECT_EQ(script.requestCount("/comic/a"), 2);
    EXPECT_EQ(script.requestCount("comic/b"), 1);
    EXPECT_EQ(script.requestCount("/comic/c"), 0);
    EXPECT_EQ(script.totalRequests(), 3);
    auto last = script.lastRequest("/comic/a");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->param("n"), "2");
    EXPECT_EQ(last->body, (nlohmann::json{{"k", 1}}));
    ASSERT_EQ(script.requests("/comic/a").size(), 2u);
    EXPECT_EQ(script.requests("/comic/a").front().param("n"), "1");
    EXPECT_FALSE(script.lastRequest("/comic/c").has_value());
    script.clear();
    EXPECT_EQ(script.requestCount("/comic/a"), 0);
    EXPECT_EQ(script.totalRequests(), 0);
}

TEST_F(ApiServerTest, RoutesComeBeforeActionsAndMatchTheirMethod) {
    server.registerSealedAction("gettoken", [](const ApiRequest&) { return ApiReply::ok("action"); });
    server.actions().addRoute("POST", "/comic_v2/gettoken", [](const ApiRequest& request) {
        return ServerReply::json({{"route", request.rawBody}});
    });
    EXPECT_EQ(json(send("comic_v2/gettoken", "POST", "abc"))["route"], "abc");
    // A GET finds no route of its method and goes on to the sealed action, which wants a token.
    EXPECT_EQ(json(send("comic_v2/gettoken"))["code"], 901);
}

TEST_F(ApiServerTest, StopEndsScriptedDelaysAtOnce) {
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 30;
    server.script().setReply("/slow", slow);
    std::thread caller([&] { send("slow"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.script().requestCount("/slow") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    caller.join();
    EXPECT_LT(took, 3.0);
}

// A held reply (its own delay, or its prefix's, as `server page-delay` holds page pictures) goes
// out at once when held replies are let go; when the server stops, it is dropped: the client finds
// the connection closed without a reply, as when a server goes away, so that a transfer outliving
// a program never gets the page its server was holding when the program ended. The server started
// again answers as before.
TEST_F(ApiServerTest, AHeldReplyGoesOutWhenLetGoAndNeverWhenTheServerStops) {
    server.actions().addRoutePrefix("GET", "/pics/", [](const ApiRequest&) { return ServerReply::text("picture"); });
    ServerReply slow = ServerReply::text("late");
    slow.delaySeconds = 600;
    server.script().setReply("/slow", slow);
    server.script().setFaults("pics/", {600, 0, 0});
    struct Case {
        const char* name;
        std::string path;
        bool stop;  // the server stops; else held replies are let go
        std::string body;  // what the client gets; empty: no reply at all
    };
    const Case cases[] = {
        {"its own delay, let go", "slow", false, "late"},
        {"its own delay, the server stopped", "slow", true, ""},
        {"its prefix's delay, let go", "pics/1.jpg", false, "picture"},
        {"its prefix's delay, the server stopped", "pics/2.jpg", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = server.baseUrl() + c.path;
        const int before = server.script().requestCount("/" + c.path);
        std::optional<platform::net::HttpResult> result;
        std::thread caller([&] {
            platform::net::HttpRequest request(address, "GET");
            request.timeoutSeconds = 120;  // only a guard: every case ends long before
            result = platform::net::HttpClient().sendSynchronously(request);
        });
        while (server.script().requestCount("/" + c.path) == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto started = std::chrono::steady_clock::now();
        if (c.stop) server.stop();
        else server.script().interruptDelays();
        caller.join();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 60.0);
        ASSERT_TRUE(result.has_value());
        if (c.body.empty()) {
            EXPECT_FALSE(result->succeeded()) << result->response.status << " " << result->response.body;
        } else {
            ASSERT_TRUE(result->succeeded()) << (result->error ? result->error->description : std::string());
            EXPECT_EQ(result->response.body, c.body);
        }
        server.script().allowDelays();
        if (c.stop) {
            ASSERT_TRUE(server.start(0));
            // Started again: an unheld reply goes out, and a held one waits again.
            server.script().setFaults("pics/", {0, 0, 0});
            const auto again = send("pics/3.jpg");
            ASSERT_TRUE(again.succeeded());
            EXPECT_EQ(again.response.body, "picture");
            server.script().setFaults("pics/", {600, 0, 0});
        }
    }
}

// Faults of a prefix: the delay is added to every reply under it (and to nothing else); of every
// third request the third fails with 500 and of every second the second is cut short, the
// failure winning where both fall; counted per prefix, from the clear on.
TEST_F(ApiServerTest, FaultsOfAPrefixDelayFailAndCutReplies) {
    server.actions().addRoutePrefix("GET", "/pics/", [](const ApiRequest&) { return ServerReply::text("0123456789"); });
    server.actions().addRoute("GET", "/other", [](const ApiRequest&) { return ServerReply::text("other"); });
    server.script().setFaults("pics/", {0.25, 3, 2});
    auto ask = [&](const std::string& path) {
        ApiRequest request;
        request.method = "GET";
        request.path = path;
        return server.answer(request);
    };
    struct Case {
        int status;
        std::optional<std::size_t> sent;
    } cases[] = {{200, std::nullopt}, {200, 5}, {500, std::nullopt}, {200, 5}, {200, std::nullopt}, {500, std::nullopt}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ServerReply reply = ask("/pics/" + std::to_string(i) + ".jpg");
        EXPECT_EQ(reply.status, cases[i].status);
        EXPECT_EQ(reply.sentBytes, cases[i].sent);
        EXPECT_DOUBLE_EQ(reply.delaySeconds, 0.25);
    }
    ServerReply other = ask("/other");
    EXPECT_EQ(other.delaySeconds, 0.0);
    EXPECT_FALSE(other.sentBytes.has_value());
    server.script().clearFaults();
    EXPECT_EQ(ask("/pics/9.jpg").delaySeconds, 0.0);
}

// A reply held by its prefix's delay follows that delay as it is now: lowered while the reply is
// held (the server made fast again once what a test needed held has happened), the reply goes out
// once it has been held the new delay, not the one in force when its request came.
TEST_F(ApiServerTest, AHeldReplyGoesOutWhenItsPrefixsDelayIsLowered) {
    server.actions().addRoutePrefix("GET", "/pics/", [](const ApiRequest&) { return ServerReply::text("0123456789"); });
    server.script().setFaults("pics/", {600, 0, 0});
    std::optional<platform::net::HttpResult> held;
    std::thread caller([&] {
        platform::net::HttpRequest request(server.baseUrl() + "pics/1.jpg", "GET");
        // Only a guard: the reply is due as soon as the delay is lowered.
        request.timeoutSeconds = 60;
        held = platform::net::HttpClient().sendSynchronously(request);
    });
    // The request has come and its reply is held.
    while (server.script().requestCount("/pics/1.jpg") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.script().setFaults("pics/", {0.2, 0, 0});
    caller.join();
    ASSERT_TRUE(held.has_value());
    ASSERT_TRUE(held->succeeded()) << (held->error ? held->error->description : std::string());
    EXPECT_EQ(held->response.body, "0123456789");
}

// A reply cut short announces its whole length and closes early: the client sees a transport
// error, not a short body.
TEST_F(ApiServerTest, AReplyCutShortIsATransportErrorAtTheClient) {
    server.actions().addRoute("GET", "/whole", [](const ApiRequest&) { return ServerReply::text(std::string(64 * 1024, 'x')); });
    server.script().setFaults("/whole", {0, 0, 1});
    auto result = send("whole");
    EXPECT_FALSE(result.succeeded());
    server.script().clearFaults();
    result = send("whole");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.response.body.size(), 64u * 1024u);
}

// A refused action is answered with the refusal's envelope and its handler never runs; a refused
// path prefix is answered 403; other actions and paths, and everything once the refusals end, are
// answered as before.
TEST_F(ApiServerTest, ARefusedActionOrPathIsAnsweredWithoutBeingActedOn) {
    int acted = 0;
    server.registerPlainAction("collect", [&](const ApiRequest&) { ++acted; return ApiReply::ok("done"); });
    server.registerPlainAction("other", [](const ApiRequest&) { return ApiReply::ok("other"); });
    server.actions().addRoutePrefix("GET", "/pics/", [](const ApiRequest&) { return ServerReply::text("picture"); });
    auto ask = [&](const std::string& path) {
        ApiRequest request;
        request.method = "GET";
        request.path = path;
        return server.answer(request);
    };
    server.script().refuse("collect");
    server.script().refuse("/pics/");
    const auto refused = nlohmann::json::parse(ask("/comic/collect").body);
    EXPECT_EQ(refused["code"], 403);
    EXPECT_EQ(refused["code_msg"], "请求被拒绝");
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(ask("/pics/1.jpg").status, 403);
    EXPECT_EQ(nlohmann::json::parse(ask("/comic/other").body)["info"], "other");
    // Faults cleared keep the refusals; ending them answers as before.
    server.script().clearFaults();
    EXPECT_EQ(ask("/pics/1.jpg").status, 403);
    server.script().endRefusals();
    EXPECT_EQ(nlohmann::json::parse(ask("/comic/collect").body)["info"], "done");
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(ask("/pics/1.jpg").body, "picture");
}

TEST_F(ApiServerTest, AnswersWithoutTheNetwork) {
    server.registerPlainAction("ping", [](const ApiRequest&) { return ApiReply::ok("pong"); });
    ApiRequest request;
    request.method = "GET";
    request.path = "/comic/ping";
    ServerReply reply = server.answer(request);
    EXPECT_EQ(nlohmann::json::parse(reply.body)["info"], "pong");
    EXPECT_EQ(server.script().requestCount("/comic/ping"), 1);
}

}  // namespace

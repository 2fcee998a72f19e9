// What a hostile client may send the stand-in server: page numbers past any list, bodies larger
// than any request needs, connections that idle or trickle. The server answers each and goes on
// serving everybody else.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/RequestBodyLimits.h"
#include "tools/apiserver/RequestStream.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {
using apiserver::ApiReply;
using apiserver::ApiRequest;
using apiserver::DeviceSession;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using toolstest::ServerFixture;

using toolstest::kIv;
using toolstest::kKey;
// Eighteen digits still fit a signed 64-bit number, so this reads as a valid integer and has to be
// refused by its range. A page number and a page size of this value would overflow when
// multiplied.
const std::string kHuge = "999999999999999999";

// A plain TCP connection to the server, for what an HTTP client would never send.
class RawConnection {
public:
    // Nothing is thrown when the connection fails: the outcome is kept for connected(), which
    // tests check before they send. A socket that could not be made has a negative descriptor, so
    // connect fails on it too.
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{10, 0};  // reads give up after this: a test never hangs on a silent server
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // The object owns its descriptor; a copy would close the same number a second time, perhaps
    // after another connection was given it.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // Repeats because the kernel may take only part of the bytes at once. MSG_NOSIGNAL turns
    // writing to a closed connection into a failed call instead of a SIGPIPE that would end the
    // test program. False means that the peer is gone or took nothing until the send time-out.
    bool send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Whether the server answered or closed the connection within `milliseconds`.
    bool heardWithin(int milliseconds) {
        // Nothing is read, so an answer stays in the socket for statusLine or closedWithin. A
        // closed or reset connection also makes poll return above zero, which is why it counts as
        // heard.
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) > 0;
    }
    // Whether the server closed the connection within `milliseconds`, whatever it answered first.
    bool closedWithin(int milliseconds) {
        // The end is fixed once, so a server that keeps sending small pieces can't stretch the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd entry{fd_, POLLIN, 0};
            // Time may run out between the loop's check and this one, and the cast drops fractions
            // of a millisecond. Without the minimum of 1, a negative rest would make poll wait
            // without end.
            if (::poll(&entry, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            // A server that closes while bytes sent to it are still unread makes the kernel send a
            // reset instead of an orderly end. That is a closed connection too; another error,
            // such as a read time-out, is not.
            if (n < 0) return errno == ECONNRESET;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // What closedWithin read before the end.
    const std::string& received() const { return received_; }
    // Ends what this side sends (the server reads the end of the stream).
    void closeSending() { ::shutdown(fd_, SHUT_WR); }
    // The first line of what the server answers, or empty when it closes or says nothing.
    std::string statusLine() {
        // The line may come in several pieces, so reading goes on until its end is there. What
        // follows the line in the same read is dropped and does not reach received(). If the
        // connection ends before a line end, the part that came is returned as it is.
        std::string received;
        char buffer[512];
        while (received.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received.substr(0, received.find("\r\n"));
    }

private:
    int fd_;
    bool connected_ = false;
    // Grows over repeated calls of closedWithin; statusLine keeps its bytes to itself.
    std::string received_;
};

// Adds a known device session to the running server, and a call() that reduces plain and sealed
// replies to the same three values, so that one table of cases can cover both kinds.
class HostileRequestTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Sealed requests name this session by `token=tok-1`. Its key and iv must be the ones
        // call() seals and opens with, or the sealed cases would fail for a reason other than
        // their paging arguments.
        server.sessions().put(DeviceSession{"device-1", kKey, kIv, "tok-1"});
    }

    // The starting values are also the result of a request that got no reply: code 0 equals no
    // expected code, and -1 items keeps "no list" apart from an empty list.
    struct Outcome {
        int code = 0;
        std::string message;
        long long items = -1;  // the number of listed items of a success
    };

    // Sends a request and reads the reply's code and, for a success, how many items it lists.
    Outcome call(const std::string& path, const std::string& method, const std::string& body, bool sealed) {
        auto result = send(path, method, sealed ? SealedEnvelope::seal(body, kKey, kIv) : body);
        if (!result.succeeded()) return {};
        auto reply = json(result);
        Outcome out;
        out.code = reply.value("code", 0);
        out.message = reply.value("code_msg", "");
        // An error's message is read before this return; its `info` is not looked at, since only a
        // success has a list to count.
        if (out.code != 200) return out;
        Json info = reply["info"];
        // A text that does not open becomes JSON null, so the count stays -1 and the case fails on
        // its number instead of on an exception.
        if (sealed) info = Json::parse(SealedEnvelope::open(info.get<std::string>(), kKey, kIv).value_or("null"));
        // The wrappers are taken off from the outside in: the second test looks at what the first
        // one left, so a list may be bare, under one name, or under both. Whatever is no array at
        // the end leaves the count at -1.
        if (info.is_object() && info.contains("comicsList")) info = info["comicsList"];
        if (info.is_object() && info.contains("data")) info = info["data"]["items"];
        if (info.is_array()) out.items = static_cast<long long>(info.size());
        return out;
    }
};

TEST_F(HostileRequestTest, PagingArgumentsOutOfEveryRangeAnswerAnArgumentErrorAndServingGoesOn) {
    const apiserver::SampleCatalogue catalogue;
    const auto packs = static_cast<long long>(catalogue.stickerPacks().size());
    const auto comics = static_cast<long long>(catalogue.comics().size());
    // The cases below need this much: a second page of one pack needs two packs, and a second page
    // of 30 comics needs a 31st, which would give min(31 - 30, 30) = 1 item.
    ASSERT_GE(packs, 2);
    ASSERT_GE(comics, 31);
    struct Case {
        const char* name;
        std::string path;
        std::string method;
        std::string body;
        bool sealed;
        int code;
        long long items;  // -1: not checked
    };
    // Both arguments are out of range together, for the actions that take them in the query.
    const std::string huge = "pageno=" + kHuge + "&pagesize=" + kHuge;
    // A size that is too large is cut to 100, while a page number that is too large is an error.
    // Page 1000000000 is still taken and lists nothing; with 100 items a page its offset is near
    // 100000000000, more than 32 bits hold. The author search counts its pages from 0, so index 1
    // with size 30 skips the first 30 comics.
    const Case cases[] = {
        {"sticker packs, page and size past any list", "comic/getpicpackagelist?" + huge, "GET", "", false, 400, -1},
        {"sticker packs, huge size is cut to the most", "comic/getpicpackagelist?pageno=1&pagesize=" + kHuge, "GET", "",
         false, 200, std::min(packs, 100LL)},
        {"sticker packs, second page of one", "comic/getpicpackagelist?pageno=2&pagesize=1", "GET", "", false, 200, 1},
        {"sticker packs, last page number taken", "comic/getpicpackagelist?pageno=1000000000&pagesize=100", "GET", "",
         false, 200, 0},
        {"sticker packs, one page number further", "comic/getpicpackagelist?pageno=1000000001", "GET", "", false, 400, -1},
        {"sticker packs, page zero", "comic/getpicpackagelist?pageno=0", "GET", "", false, 400, -1},
        {"sticker packs, negative page", "comic/getpicpackagelist?pageno=-1", "GET", "", false, 400, -1},
        {"sticker packs, page that is no number", "comic/getpicpackagelist?pageno=1e3", "GET", "", false, 400, -1},
        {"sticker packs, 19 digits", "comic/getpicpackagelist?pageno=1000000000000000000", "GET", "", false, 400, -1},
        {"sticker packs, size zero", "comic/getpicpackagelist?pagesize=0", "GET", "", false, 400, -1},
        {"sticker packs, negative size", "comic/getpicpackagelist?pagesize=-5", "GET", "", false, 400, -1},
        {"author search, index and size past any list", "comic/searchbookauthor_v2?pindex=" + kHuge + "&psize=" + kHuge,
         "GET", "", false, 400, -1},
        {"author search, huge size is cut", "comic/searchbookauthor_v2?pindex=0&psize=" + kHuge, "GET", "", false, 200,
         std::min(comics, 100LL)},
        {"author search, second page", "comic/searchbookauthor_v2?pindex=1&psize=30", "GET", "", false, 200,
         std::min(comics - 30, 30LL)},
        {"author search, negative index", "comic/searchbookauthor_v2?pindex=-1", "GET", "", false, 400, -1},
        {"hot list, page and size past any list", "comic_v2/comicsfilterlist_v2?token=tok-1", "POST",
         Json{{"pageno", kHuge}, {"pagesize", kHuge}}.dump(), true, 400, -1},
        {"hot list, numbers as JSON numbers", "comic_v2/comicsfilterlist_v2?token=tok-1", "POST",
         Json{{"pageno", 999999999999999999LL}, {"pagesize", 20}}.dump(), true, 400, -1},
        {"hot list, huge size is cut", "comic_v2/comicsfilterlist_v2?token=tok-1", "POST",
         Json{{"pageno", "1"}, {"pagesize", kHuge}}.dump(), true, 200, std::min(comics, 100LL)},
        {"topics", "comic/getdiscusslist_v2", "POST", Json{{"pageno", kHuge}, {"pagesize", kHuge}}.dump(), false, 400, -1},
        {"replies", "comic/getreplylist?discussid=4294967297&" + huge, "GET", "", false, 400, -1},
        {"praisers", "comic/praiseinfolist?discussid=4294967297&" + huge, "GET", "", false, 400, -1},
        {"bullet comments", "comic/pagediscusslist?pageid=p-1&" + huge, "GET", "", false, 400, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = call(c.path, c.method, c.body, c.sealed);
        EXPECT_EQ(out.code, c.code);
        // Zero is a real expectation, for a page past the end, so only -1 skips the check.
        if (c.items >= 0) {
            EXPECT_EQ(out.items, c.items);
        }
        if (c.code == 400) {
            EXPECT_EQ(out.message, "参数错误");
        }
    }
    EXPECT_TRUE(server.isRunning());
    // Without arguments the first page comes with at most 20 packs, which shows that the refused
    // values left nothing behind.
    EXPECT_EQ(call("comic/getpicpackagelist", "GET", "", false).items, std::min(packs, 20LL));
}

TEST_F(HostileRequestTest, BodiesOverTheLimitAreRefusedAndSmallerOnesServed) {
    // The handler overwrites this at each call, so it tells the size of the last body that reached
    // it.
    std::size_t received = 0;
    server.registerPlainAction("echolength", [&](const ApiRequest& request) {
        received = request.rawBody.size();
        return ApiReply::ok(static_cast<long long>(request.rawBody.size()));
    });
    // Just under the action's limit: read and answered.
    const std::string under(apiserver::RequestBodyLimits::forPath("/comic/echolength") - 1024, 'a');
    platform::net::HttpRequest request(server.baseUrl() + "comic/echolength", "POST");
    request.setHeader("Content-Type", "application/octet-stream");
    request.body = under;
    request.timeoutSeconds = 30;
    auto result = client->sendSynchronously(request);
    ASSERT_TRUE(result.succeeded());
    ASSERT_EQ(result.response.status, 200);
    // The handler answers with the length it saw, so equality shows that the whole body arrived
    // and not a cut one.
    EXPECT_EQ(json(result)["info"], under.size());

    // A body that announces 5 MB gets 413 without the server waiting for all of it.
    const std::string fiveMegabytes = std::to_string(5 * 1024 * 1024);
    {
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        // Only 64 KB of the announced 5242880 bytes are sent. A server that waited for the rest
        // would stay silent until the read time-out, and the status line would come back empty.
        connection.send("POST /comic/echolength HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + fiveMegabytes +
                        "\r\n\r\n" + std::string(64 * 1024, 'b'));
        EXPECT_EQ(connection.statusLine().substr(0, 12), "HTTP/1.1 413");
    }
    // One that asks before sending hears 413 at once.
    {
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send("POST /comic/echolength HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + fiveMegabytes +
                        "\r\nExpect: 100-continue\r\n\r\n");
        // No byte of the body has been sent here. An interim `100 Continue` would be the first
        // status line and fail the comparison.
        EXPECT_EQ(connection.statusLine().substr(0, 12), "HTTP/1.1 413");
    }
    // The handler never saw the large bodies, and the server goes on serving.
    EXPECT_EQ(received, under.size());
    auto after = send("comic/echolength", "POST", "xyz");
    ASSERT_TRUE(after.succeeded());
    EXPECT_EQ(json(after)["info"], 3);
}

TEST_F(HostileRequestTest, BodiesWithoutAnAnnouncedLengthAreCutOffAtTheLimit) {
    // `calls` starts again for each case; `largest` runs through all of them, so one check at the
    // end covers every body that was handed over.
    int calls = 0;
    std::size_t largest = 0;
    const auto record = [&](const ApiRequest& request) {
        ++calls;
        largest = std::max(largest, request.rawBody.size());
        return ApiReply::ok(static_cast<long long>(request.rawBody.size()));
    };
    server.registerPlainAction("echolength", record);
    // The same handler stands behind both kinds of action, so a sealed request whose body got
    // through would be counted as well.
    server.registerSealedAction("echolength", record);
    // In chunks of 16 KB: 320 of them make 5 MB.
    const auto chunked = [](int chunks) {
        // Chunk sizes are hexadecimal: 4000 is 16384 bytes, and 320 such chunks make 5242880. The
        // chunk of size 0 ends the body.
        std::string body;
        for (int i = 0; i < chunks; ++i) body += "4000\r\n" + std::string(16 * 1024, 'c') + "\r\n";
        return body + "0\r\n\r\n";
    };
    const std::string inChunks = " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        bool closeAfterSending;  // the body runs until the client ends its side of the connection
        const char* status;
        int calls;
    };
    const Case cases[] = {
        {"5 MB in chunks", "POST /comic/echolength" + inChunks, chunked(320), false, "HTTP/1.1 413", 0},
        {"5 MB in chunks to a sealed action", "POST /comic_v2/echolength?token=tok-1" + inChunks, chunked(320), false,
         "HTTP/1.1 413", 0},
        {"5 MB until the connection closes", "POST /comic/echolength HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         std::string(5 * 1024 * 1024, 'n'), true, "HTTP/1.1 413", 0},
        {"32 KB in chunks is served", "POST /comic/echolength" + inChunks, chunked(2), false, "HTTP/1.1 200", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.head);
        connection.send(c.body);  // the server may stop reading part way
        // With neither a length nor chunks, the end of the stream is the only mark of the body's
        // end. Just the sending side is shut, so the status line can still be read.
        if (c.closeAfterSending) connection.closeSending();
        EXPECT_EQ(connection.statusLine().substr(0, 12), c.status);
        // A refused body must not reach the handler at all, not even cut to the limit.
        EXPECT_EQ(calls, c.calls);
    }
    // The one body served was two chunks of 16384 bytes, and the chunk size lines are not counted
    // in it.
    EXPECT_EQ(largest, 32u * 1024u);
    auto after = send("comic/echolength", "POST", "xyz");
    ASSERT_TRUE(after.succeeded());
    EXPECT_EQ(json(after)["info"], 3);
}

TEST_F(HostileRequestTest, IdleAndTricklingConnectionsDoNotStopOthersBeingServed) {
    // Half the connections say nothing; the other half start a request and go on sending one byte
    // of a header at a time, each well within the server's read time-out, so that they hold their
    // threads for as long as they trickle.
    std::vector<std::unique_ptr<RawConnection>> slow;
    // Even numbers stay silent and odd ones start a header, 20 of each. The trickling thread walks
    // the same odd numbers.
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->connected()) << i;
        if (i % 2 == 1) slow.back()->send("GET /comic/getpicpackagelist?pageno=1 HTTP/1.1\r\nX-Slow: ");
    }
    // Declared after `slow`, so it is destroyed first: its destructor asks for the stop and joins
    // before the connections it uses are closed. The vector must not change while the thread runs,
    // as nothing locks it.
    std::jthread trickle([&slow](std::stop_token stop) {
        while (!stop.stop_requested()) {
            for (std::size_t i = 1; i < slow.size(); i += 2) slow[i]->send("s");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    platform::net::HttpRequest request(server.baseUrl() + "comic/getpicpackagelist", "GET");
    request.timeoutSeconds = 120;  // starved, it would wait for as long as the slow clients trickle
    auto result = client->sendSynchronously(request);
    ASSERT_TRUE(result.succeeded()) << result.error->underlying;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(json(result)["code"], 200);
}

TEST(SlowRequestTest, ARequestStillArrivingAfterTheRequestTimeIsCutOff) {
    apiserver::ApiServer::Options options;
    // Short enough for a test, yet five times the pause between two bytes, so a cut-off comes from
    // the time of the whole request and not from a pause.
    options.requestTime = std::chrono::seconds(1);
    apiserver::ApiServer server(options);
    ASSERT_TRUE(server.start(0));
    struct Case {
        const char* name;
        std::string start;  // then one byte every 200 ms, well within the time between two bytes
    };
    const Case cases[] = {
        {"head", "GET /comic/getpicpackagelist HTTP/1.1\r\nX-Slow: "},
        {"body", "POST /comic/getpicpackagelist HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.start);
        const auto started = std::chrono::steady_clock::now();
        bool cutOff = false;
        // Thirty tries of 200 ms bound the loop at about 6 seconds. They add at most 30 bytes, so
        // the announced body of 1000 never completes and the server can't answer because the
        // request is whole.
        for (int i = 0; i < 30 && !cutOff; ++i) {
            cutOff = connection.heardWithin(200);
            if (!cutOff) connection.send("s");
        }
        EXPECT_TRUE(cutOff);
        // The limit is 1 second, and the rest is slack for a busy machine. A server that started
        // its time anew at each byte would go past this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    }
    // A request that arrives at once is served as before.
    RawConnection connection(server.port());
    connection.send("GET /comic/getpicpackagelist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(connection.statusLine(), "HTTP/1.1 200 OK");
}

TEST_F(HostileRequestTest, EachActionTakesABodyOnlyUpToItsOwnLimit) {
    struct Case {
        const char* path;
        std::size_t bytes;
        bool refused;
    };
    // The same 100 KB is refused by one action and taken by another, so a single limit for all
    // could not pass. Where an action appears twice, the two sizes lie on either side of its
    // limit.
    const Case cases[] = {
        {"/comic/getproad?adgroupid=1", 100 * 1024, true},
        {"/comic/bigbookcollectadd", 100 * 1024, false},
        {"/comic/bigbookcollectadd", 1536 * 1024, true},
        {"/api/LogApi/Put", 300 * 1024, true},
        {"/comic_v2/addreply?token=tok-1", 100 * 1024, false},
        {"/comic_v2/addreply?token=tok-1", 4608 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bytes));
        // A JSON array of empty objects: many times its bytes once parsed.
        std::string body = "[";
        while (body.size() + 4 < c.bytes) body += "{},";
        // The last element has no comma after it, so the array is valid JSON. The length ends
        // within one byte of the wanted one: for 10 bytes the loop stops at 7, and these three
        // make 10.
        body += "{}]";
        // An announced length can be refused from the head alone, a chunked body only by counting
        // what arrives; both ways must come to the same verdict.
        for (bool announced : {true, false}) {
            RawConnection connection(server.port());
            ASSERT_TRUE(connection.connected());
            const std::string head = std::string("POST ") + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (announced) {
                connection.send(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            } else {
                connection.send(head + "Transfer-Encoding: chunked\r\n\r\n");
                for (std::size_t at = 0; at < body.size(); at += 16 * 1024) {
                    const std::string chunk = body.substr(at, 16 * 1024);
                    char size[16];
                    // The last chunk may be shorter, so each size is written out: 102400 bytes
                    // make six chunks of 4000 and one of 1000, in hexadecimal.
                    std::snprintf(size, sizeof size, "%zx", chunk.size());
                    // A failed send means that the server has stopped taking the body, so the rest
                    // is pointless and the status line is read next.
                    if (!connection.send(std::string(size) + "\r\n" + chunk + "\r\n")) break;
                }
                connection.send("0\r\n\r\n");
            }
            const std::string status = connection.statusLine();
            // Only 413 or not is compared. A body that was let in may still get another error from
            // its action, as these arrays are not what it expects.
            EXPECT_EQ(status.substr(0, 12) == "HTTP/1.1 413", c.refused) << status << (announced ? " announced" : " in chunks");
        }
    }
}

TEST_F(HostileRequestTest, AnErrorAnswerEndsTheConnection) {
    const std::string next = "GET /comic/getpicpackagelist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    struct Case {
        const char* name;
        std::string request;
    };
    // Each request is sent in full, so `next` begins exactly where it ends. In the last case the
    // header's value alone is as long as the whole head may be, so the name and the request line
    // put it over.
    const Case cases[] = {
        {"a request line that is not one", "NOT-A-REQUEST\r\n\r\n"},
        {"a body over the action's limit",
         "POST /comic/getproad HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'b')},
        {"a head over its limit",
         "GET /comic/getpicpackagelist HTTP/1.1\r\nX-Long: " + std::string(apiserver::RequestStream::kMaxHeadBytes, 'h') + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        // A well-formed request right behind it is never taken for the rest of the first.
        connection.send(c.request + next);
        EXPECT_TRUE(connection.closedWithin(5000));
        // `next` would be answered with 200 if the server read on after its error. closedWithin
        // has to run first, because it collects the bytes searched here.
        EXPECT_EQ(connection.received().find("HTTP/1.1 200"), std::string::npos) << connection.received();
    }
    auto after = send("comic/getpicpackagelist");
    ASSERT_TRUE(after.succeeded());
    EXPECT_EQ(json(after)["code"], 200);
}

TEST_F(HostileRequestTest, AnEndlessHeaderLineIsCutOffAtTheHeadLimit) {
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send("GET /comic/getpicpackagelist HTTP/1.1\r\nX-Endless: ");
    // The server stops reading long before the request time, however fast the line comes.
    const std::string piece(64 * 1024, 'e');
    bool refused = false;
    // At most 4 MB go out, without a line end. A send that fails ends the loop early, as the
    // server no longer takes the line.
    for (int i = 0; i < 64 && !refused; ++i) refused = !connection.send(piece);
    // The system's buffers may swallow every piece before the close is noticed, so when no send
    // failed the connection is watched for its end instead.
    EXPECT_TRUE(refused || connection.closedWithin(5000));
}

TEST(SlowRequestTest, AConnectionCutOffAtItsTimeIsClosed) {
    apiserver::ApiServer::Options options;
    options.requestTime = std::chrono::seconds(1);
    // With connections kept open between requests, a time-out must still end this one and not
    // leave it waiting for another request.
    options.keepAlive = true;
    apiserver::ApiServer server(options);
    ASSERT_TRUE(server.start(0));
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send("GET /comic/getpicpackagelist HTTP/1.1\r\nX-Slow: ");
    // One byte every 200 ms, within the time between two bytes, until the server is heard.
    bool heard = false;
    for (int i = 0; i < 30 && !heard; ++i) {
        heard = connection.heardWithin(200);
        if (!heard) connection.send("s");
    }
    ASSERT_TRUE(heard);
    // What was heard may have been only the answer. closedWithin reads past it and waits for the
    // end itself.
    EXPECT_TRUE(connection.closedWithin(3000)) << "the connection stays after its time-out: " << connection.received();
}

}  // namespace

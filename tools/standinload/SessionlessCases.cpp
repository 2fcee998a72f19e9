// Load cases of clients with no session or a made-up one: large bodies of every kind the server
// takes, many distinct paths, long topics listed at once, an endless header line, long replies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tools/standinload/LoadCaseKit.h"

namespace standinload {
namespace {

using Json = nlohmann::json;

// The seed fixes the text, so a run can be repeated with the same bytes; callers that need a
// different text for each job pass the job's index.
std::string randomLetters(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(count, 'a');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

// A JSON array of empty objects, `bytes` long: many times its size once parsed.
std::string emptyObjects(std::size_t bytes) {
    // The length grows in steps of three, so from 3 bytes up the result comes within one byte of
    // `bytes`: 10 gives exactly 10, 12 gives 13.
    std::string body = "[";
    while (body.size() + 4 < bytes) body += "{},";
    return body + "{}]";
}

// Runs `load` against a fresh server while the ordinary client measures; `describe` says what was done.
CaseOutcome runCase(const LoadSettings& settings, const std::string& name,
                    const std::function<std::string(int port, const std::filesystem::path& dataDir)>& load) {
    Prepared prepared = startServer(settings, name);
    if (!prepared.outcome.started) return prepared.outcome;
    // The order matters: the ordinary client is made before the load and finished after it, so
    // that its figures cover the load, and finishServer waits until both are done with the server.
    OrdinaryClient ordinary(plainListRequest(prepared.server->port()));
    prepared.outcome.load = load(prepared.server->port(), prepared.server->dataDir());
    ordinary.finish(prepared.outcome);
    finishServer(prepared);
    return prepared.outcome;
}

std::string answeredCount(const std::atomic<int>& count, int of, const char* what) {
    return std::to_string(count.load()) + " of " + std::to_string(of) + " " + what;
}

// A guest signed in on a new device, for the sealed posts; empty token when it failed.
StandInSession signedInGuest(int port, const std::filesystem::path& dataDir, long long& userid) {
    // The key comes from the server's own data folder. Callers have to check the token and
    // `userid` both: a login whose `info` can't be opened or parsed still returns a session with a
    // token, but sets `userid` to 0.
    auto publicKey = platform::crypto::RsaPublicKey::fromPemFile(dataDir / "public_key2.pem");
    if (!publicKey) return {};
    StandInSession session = openSession(port, *publicKey, "LOAD-GUEST-DEVICE");
    if (session.token.empty()) return session;
    HttpAnswer login = sealedRequest(port, session, "userlogin",
                                     Json{{"islogout", "1"}, {"uid", "load-guest"}, {"screen_name", "qvlg1"},
                                          {"access_token", "g1"}, {"platform", "1"}}
                                         .dump());
    // With exceptions off, a body that isn't JSON becomes a discarded value, which is_object()
    // turns down.
    Json reply = Json::parse(login.body, nullptr, false);
    if (!reply.is_object() || reply.value("code", 0) != 200) return {};
    auto info = Json::parse(apiserver::SealedEnvelope::open(reply.value("info", std::string()), session.key, session.iv).value_or(""),
                            nullptr, false);
    userid = info.is_object() ? info.value("id", 0LL) : 0;
    return session;
}

}  // namespace


// Each branch hands runCase a lambda that applies the load and returns the sentence to print for
// it. A name that matches no branch reaches the end without starting a server.
CaseOutcome runSessionlessCase(const LoadSettings& settings, const std::string& name) {
    if (name == "log-uploads") {
        return runCase(settings, name, [](int port, const std::filesystem::path&) {
            const std::string body = Json{{"system", "2"}, {"project", "1"}, {"machineid", "load"},
                                          {"data", randomLetters(3 * 1024 * 1024, 1)}}
                                         .dump();
            // The jobs hold `taken` and `body` by reference and the count is read straight after,
            // so this relies on runJobs returning only when its last job is done.
            std::atomic<int> taken{0};
            runJobs(100, 8, [&](int) {
                if (httpRequest(port, "POST", "/api/LogApi/Put", body, "application/json").status == 200) ++taken;
            });
            return "100 log uploads of 3 MB, 8 at a time; " + answeredCount(taken, 100, "answered 200");
        });
    }
    if (name == "json-bodies") {
        return runCase(settings, name, [](int port, const std::filesystem::path&) {
            // At three bytes an object this makes 1,397,760 empty objects in each body, or about
            // 8.4 million for the six requests together.
            const std::string body = emptyObjects(4 * 1024 * 1024 - 1024);
            std::atomic<int> taken{0};
            runJobs(6, 6, [&](int) {
                if (httpRequest(port, "POST", "/comic/getproad?adgroupid=1", body, "application/json").status == 200) ++taken;
            });
            return "6 plain POSTs of a 4 MB body \"[{},...]\" at once; " + answeredCount(taken, 6, "answered 200");
        });
    }
    if (name == "request-log") {
        return runCase(settings, name, [](int port, const std::filesystem::path&) {
            std::atomic<int> answered{0};
            runJobs(20000, 8, [&](int i) {
                // The job index is the seed, so the paths differ. Any status counts as answered, a
                // refusal included, since 0 alone means that no answer came.
                if (httpRequest(port, "GET", "/comic/" + randomLetters(8000, static_cast<unsigned>(i))).status != 0) ++answered;
            });
            return "20,000 requests of distinct paths of 8,000 bytes, 8 at a time; " + answeredCount(answered, 20000, "answered");
        });
    }
    if (name == "shelf-changes") {
        return runCase(settings, name, [](int port, const std::filesystem::path&) {
            // Without a reference, `auto` takes a copy of the list, which outlives the temporary
            // catalogue. The list must not be empty, as the loop below divides by its size.
            const auto comics = apiserver::SampleCatalogue().comics();
            Json infos = Json::array();
            std::string body;
            // The size is tested against the last body written, which is renewed only every 64
            // entries because writing out the whole array each time would be slow. At a little
            // over 2,000 bytes an entry, the body ends at most about 130 KB past the limit.
            for (int i = 0; body.size() < 3900 * 1024; ++i) {
                const auto& comic = comics[static_cast<std::size_t>(i) % comics.size()];
                // Each further round through the catalogue adds a million to the ids: with 10
                // comics, entry 23 takes comic 3 and adds 2,000,000. The ids stay distinct as long
                // as those of the catalogue lie less than a million apart.
                infos.push_back({{"bigbookid", std::to_string(comic.bigbookid + (i / static_cast<int>(comics.size())) * 1000000)},
                                 {"type", "0"},
                                 {"partname", randomLetters(2000, static_cast<unsigned>(i))}});
                if (i % 64 == 0) body = Json{{"userid", std::to_string(kUploader)}, {"syncinfos", infos}}.dump();
            }
            std::atomic<int> taken{0};
            runJobs(50, 8, [&](int) {
                // No session goes with this request; the user is named only by `userid` in the
                // body.
                if (httpRequest(port, "POST", "/comic/bigbookcollectadd", body, "application/json").status == 200) ++taken;
            });
            return "50 shelf changes of " + std::to_string(body.size() / 1024) + " KB for a known user, 8 at a time; " +
                   answeredCount(taken, 50, "answered 200");
        });
    }
    if (name == "topic-lists") {
        return runCase(settings, name, [](int port, const std::filesystem::path& dataDir) {
            long long userid = 0;
            const StandInSession guest = signedInGuest(port, dataDir, userid);
            // The failure is returned as the load's text, so runCase still finishes the ordinary
            // client and the server.
            if (guest.token.empty() || userid == 0) return std::string("the guest could not sign in");
            const std::string user = std::to_string(userid);
            // The proof sent with each topic is the MD5 of the constant followed by the user id in
            // decimal, as upper-case hex, so one key serves all posts of this guest.
            const std::string key = upperCased(platform::crypto::md5Hex(proofConstant() + user));
            // All topics share this content and differ in their titles; 2,000 of them carry 40 MB
            // of it.
            const std::string content = randomLetters(20000, 3);
            std::atomic<int> posted{0};
            runJobs(2000, 8, [&](int i) {
                const std::string body = Json{{"userid", user}, {"key", key}, {"communityid", "1"},
                                              {"title", randomLetters(200, static_cast<unsigned>(i))}, {"content", content}}
                                             .dump();
                if (Json::parse(sealedRequest(port, guest, "adddiscuss_v2", body).body, nullptr, false).value("code", 0) == 200)
                    ++posted;
            });
            std::atomic<int> listed{0};
            runJobs(16, 16, [&](int) {
                if (httpRequest(port, "GET", "/comic/getdiscusslist_v2?isgood=0&pageno=1&pagesize=20").status == 200) ++listed;
            });
            return std::to_string(posted.load()) + " topics of 20,000 characters posted, then 16 list requests at once (" +
                   std::to_string(listed.load()) + " answered)";
        });
    }
    if (name == "long-replies") {
        return runCase(settings, name, [](int port, const std::filesystem::path& dataDir) {
            long long userid = 0;
            const StandInSession guest = signedInGuest(port, dataDir, userid);
            if (guest.token.empty() || userid == 0) return std::string("the guest could not sign in");
            const long long topic = apiserver::SampleCatalogue::kFirstTopicId;
            // Whole characters are appended, so the text stays valid UTF-8, without which dump()
            // would throw. The loop ends at 2,918,400 bytes, which is 972,800 characters.
            std::string longText;
            while (longText.size() < 2850 * 1024) longText += "长";
            int taken = 0;
            // The replies go one after another, so a plain int is enough for the count, and the
            // index at the end makes the three texts differ.
            for (int i = 0; i < 3; ++i) {
                const std::string body = Json{{"userid", std::to_string(userid)}, {"discussid", std::to_string(topic)},
                                              {"content", longText + std::to_string(i)}, {"isdiscussreplay", "1"}}
                                             .dump();
                if (Json::parse(sealedRequest(port, guest, "addreply", body).body, nullptr, false).value("code", 0) == 200) ++taken;
            }
            // Read only after the posts, so that the page's size shows how much of the long
            // replies one answer carries.
            const HttpAnswer page = httpRequest(port, "GET", "/comic/getreplylist?discussid=" + std::to_string(topic) + "&pageno=1");
            return "3 replies of 2.85 MB (as UTF-8, of three-byte characters) to a topic; " + std::to_string(taken) +
                   " taken; reply page 1 is " + std::to_string(page.body.size() / 1024) + " KB";
        });
    }
    if (name == "endless-header") {
        return runCase(settings, name, [&settings](int port, const std::filesystem::path&) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Once the server stops reading and the buffers fill up, send() would block for good;
            // with this limit it fails after two seconds and the loop below ends.
            timeval wait{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            std::size_t sent = 0;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                // No line break follows the header's name, so the server never sees the end of
                // this line or of the request.
                const std::string start = "GET /comic/getpicpackagelist HTTP/1.1\r\nX-Endless: ";
                ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
                const std::string piece(64 * 1024, 'e');
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(settings.slowSeconds);
                while (std::chrono::steady_clock::now() < end) {
                    // MSG_NOSIGNAL turns a connection closed by the server into an error return;
                    // otherwise SIGPIPE would end the whole program. The clock is checked between
                    // sends, so the last one may run up to two seconds past `end`.
                    const ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                    if (n <= 0) break;
                    // send() may take only part of the piece, so its result is added and not the
                    // piece's size.
                    sent += static_cast<std::size_t>(n);
                }
            }
            ::close(fd);
            // The division rounds down to whole megabytes: 1,900,000 bytes are shown as 1 MB.
            return "one header line sent as fast as the server reads it for up to " + std::to_string(settings.slowSeconds) +
                   " s: " + std::to_string(sent / (1024 * 1024)) + " MB taken before the server stopped reading";
        });
    }
    CaseOutcome unknown;
    unknown.name = name;
    return unknown;
}

}  // namespace standinload

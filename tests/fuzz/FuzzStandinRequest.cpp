// The stand-in server's handling of one request, in-process (no sockets), on a server with the
// sample catalogue, the key exchange and one device session (token "fuzztoken"). Making a server
// takes long, so one serves many inputs: its script and sessions are reset for each, and it is
// made anew every kInputsPerServer inputs, so that what requests add to its state stays small.
//
// Input: the request line "METHOD TARGET" (TARGET is the path with its query), a blank line, then
// the body (without the blank line, all that follows the request line is the body). A body that
// starts with "!seal\n" is sealed with the session's key first, as the client seals it, so that
// sealed actions see bodies that open.
//
// Checked on every input: the reply has an HTTP status, and a JSON reply is one JSON value.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tests/fuzz/FuzzCheck.h"
#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/Log.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/PercentCoding.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {

constexpr int kInputsPerServer = 500;
// The device's channel belongs to the first sample user, so that sealed community actions get
// past the check of who is signed in.
const apiserver::DeviceSession kSession{"fuzzdevice", "Kq3vT8wz1NcY6pLd", "r5Hx0BmE7jUa2sGf", "fuzztoken",
                                        false, false, 3000000001LL};

const platform::crypto::RsaKeyPair& serverKeys() {
    static const platform::crypto::RsaKeyPair keys = *platform::crypto::RsaKeyPair::generate(2048);
    return keys;
}

// The sealed body as the client sends it: base64 with "+", "/" and "=" percent-escaped.
std::string sealedBody(const std::string& plain) {
    std::string escaped;
    for (char c : apiserver::SealedEnvelope::seal(plain, kSession.aesKey, kSession.aesIv)) {
        if (c == '+') escaped += "%2B";
        else if (c == '/') escaped += "%2F";
        else if (c == '=') escaped += "%3D";
        else escaped += c;
    }
    return escaped;
}

apiserver::ApiRequest requestOf(std::string_view input) {
    apiserver::ApiRequest request;
    const auto lineEnd = input.find('\n');
    std::string_view line = input.substr(0, lineEnd);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    if (body.starts_with('\n')) body.remove_prefix(1);
    else if (body.starts_with("\r\n")) body.remove_prefix(2);
    const auto space = line.find(' ');
    request.method = std::string(line.substr(0, space));
    const std::string_view target = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    const auto mark = target.find('?');
    request.path = std::string(target.substr(0, mark));
    if (mark != std::string_view::npos) request.query = apiserver::parseQuery(target.substr(mark + 1));
    constexpr std::string_view kSealMark = "!seal\n";
    if (body.starts_with(kSealMark)) request.rawBody = sealedBody(std::string(body.substr(kSealMark.size())));
    else request.rawBody = std::string(body);
    request.headers["host"] = "127.0.0.1:8080";
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    static std::unique_ptr<apiserver::ApiServer> server;
    static int inputs = 0;
    if (!server || ++inputs % kInputsPerServer == 0) {
        server = std::make_unique<apiserver::ApiServer>();
        server->installKeyExchange(serverKeys(), "fuzzproof");
    }
    server->script().clear();
    server->sessions().clear();
    server->sessions().put(kSession);
    const apiserver::ServerReply reply = server->answer(requestOf(input));

    FUZZ_CHECK(reply.status >= 100 && reply.status <= 599);
    if (reply.contentType.starts_with("application/json"))
        FUZZ_CHECK(!nlohmann::json::parse(reply.body, nullptr, false).is_discarded());
    platform::Log::clearCaptured();
    return 0;
}

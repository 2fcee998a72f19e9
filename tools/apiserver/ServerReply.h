#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace apiserver {

// One HTTP reply as the server writes it: status, body and headers, and, for tests, a delay before
// it is sent, the choice of a chunked body (no Content-Length) and a body cut short.
struct ServerReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    double delaySeconds = 0;
    // The prefixes whose fault delays `delaySeconds` includes, with what each added: a reply held
    // by a prefix's delay follows that delay as it is when the reply is due.
    std::vector<std::pair<std::string, double>> heldBy;
    bool chunked = false;
    // Set: the headers announce the whole body, but only this many of its bytes are sent before
    // the connection closes (a transfer cut short).
    std::optional<std::size_t> sentBytes;

    // A JSON body (compact).
    static ServerReply json(const nlohmann::json& value, int status = 200);
    // A plain text body.
    static ServerReply text(std::string body, int status = 200);
    // A redirect to `location`.
    static ServerReply redirect(std::string location, int status = 302);
};

}  // namespace apiserver

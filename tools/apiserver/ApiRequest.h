#pragma once
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/apiserver/DeviceSession.h"

namespace apiserver {

// One field of a multipart/form-data body.
struct FormField {
    std::string content;
    std::string fileName;
    std::string contentType;
};

// A request as handlers and tests see it, decoded.
struct ApiRequest {
    std::string method;                         // "GET", "POST", ...
    std::string path;                           // "/comic/comicsdetail_v2"
    std::string action;                         // "comicsdetail_v2" under "comic/" or "comic_v2/", else empty
    bool sealed = false;                        // under "comic_v2/"
    std::map<std::string, std::string> query;   // unescaped
    std::map<std::string, std::string> headers; // names in lower case
    std::string peer;                           // the client's address ("127.0.0.1"); empty in-process
    std::string rawBody;                        // as received
    nlohmann::json body;                        // the JSON body (opened when sealed); null when none or not JSON
    std::map<std::string, FormField> form;      // multipart fields by name
    std::optional<DeviceSession> session;       // the caller's session for a sealed action
    bool unreadableBody = false;                // sealed: it opened with the session's key, but is not JSON

    // A query parameter, or empty.
    std::string param(const std::string& name) const;
    // A header (any case), or empty.
    std::string header(const std::string& name) const;
};

}  // namespace apiserver

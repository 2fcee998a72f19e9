#pragma once
// Asks whether an HTTP server answers at an address before the program relies on it, and says why
// not in words a user can act on.
#include <optional>
#include <string>

class ServerProbe {
public:
    ServerProbe() = delete;

    // Nothing when an HTTP server answers a GET of `base` within the time (whatever its status);
    // otherwise the cause: "host not found", "connection refused", "no answer within N s", "not an
    // http or https address" and the like, followed by the transport's own text in parentheses.
    static std::optional<std::string> whyUnreachable(const std::string& base, double timeoutSeconds);
};

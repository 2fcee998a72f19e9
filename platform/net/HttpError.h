#pragma once
#include <string>

namespace platform::net {

// What went wrong with a transfer that produced no response.
enum class HttpErrorKind : int {
    Other = 0,
    CannotConnect = 1,  // the host could not be resolved or reached, or refused the connection
    TimedOut = 2,       // the request's time-out passed
    RefusedScheme = 3,  // an address (or a redirect's target) that is not http or https
    TooLarge = 4,       // the response body passed the request's size cap
    Cancelled = 5,      // the request was cancelled
    NotConnected = 6,   // the device has no network (NetworkLink)
};

// A transport failure: its kind, the platform's description text (what screens show) and the
// transport's own error text (the underlying error, for logs and probes).
struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string description;
    std::string underlying;

    // An error of the kind with the kind's description.
    static HttpError make(HttpErrorKind kind, std::string underlying);
    // The platform's description text of a kind.
    static std::string describe(HttpErrorKind kind);
};

}  // namespace platform::net

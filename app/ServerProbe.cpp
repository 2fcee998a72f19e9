/*
 * Sends one blocking GET to the address and reduces the outcome to nothing, when a server
 * answered, or to a cause in words. An address that is not http or https is turned away before a
 * request is built. A transport error goes through causeOf, which picks the words by the error's
 * kind and appends the transport's own text.
 */
#include "app/ServerProbe.h"

#include <cstdio>

#include "core/net/NetServiceHosts.h"
#include "platform/net/HttpClient.h"

namespace net = platform::net;

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

std::string causeOf(const net::HttpError& error, double timeoutSeconds) {
    std::string cause;
    switch (error.kind) {
    case net::HttpErrorKind::TimedOut: cause = "no answer within " + seconds(timeoutSeconds) + " s"; break;
    case net::HttpErrorKind::RefusedScheme: cause = "not an http or https address"; break;
    case net::HttpErrorKind::CannotConnect:
        // The kind alone doesn't tell a failed name lookup from a refused port, so the transport's
        // text is searched; with neither word in it the cause stays general.
        if (contains(error.underlying, "resolve")) cause = "host not found";
        else if (contains(error.underlying, "refused")) cause = "connection refused";
        else cause = "cannot connect";
        break;
    default: cause = "no HTTP answer"; break;
    }
    if (!error.underlying.empty()) cause += " (" + error.underlying + ")";
    return cause;
}

}  // namespace

std::optional<std::string> ServerProbe::whyUnreachable(const std::string& base, double timeoutSeconds) {
    if (!NetServiceHosts::isHttpAddress(base)) return std::string("not an http or https address");
    net::HttpRequest request(base, "GET");
    request.timeoutSeconds = timeoutSeconds;
    // A redirect is itself an answer from this address; following it would judge another one.
    request.followRedirects = false;
    request.maxResponseBytes = 64 * 1024;
    // A client of its own: the probe runs before the application and leaves the shared one alone.
    net::HttpClient client;
    const net::HttpResult result = client.sendSynchronously(std::move(request));
    if (result.succeeded()) return std::nullopt;
    // A body larger than the probe takes still came from a server.
    if (result.error->kind == net::HttpErrorKind::TooLarge) return std::nullopt;
    return causeOf(*result.error, timeoutSeconds);
}

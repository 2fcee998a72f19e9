// The network-type probes that screens use to tell Wi-Fi from mobile data.
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/util/NSStringAdditions.h"
#include "platform/device/StatusBar.h"
#include "platform/net/HttpClient.h"

namespace {

constexpr double kProbeTimeout = 5.0;

int mappedNetworkType(int statusBarType) {
    switch (statusBarType) {
    case 1:
    case 2:
    case 3:
    case 5: return statusBarType;
    default: return 0;  // 0, 4 and anything unknown read as no network
    }
}

}  // namespace

// Each indicator overwrites the one before: 5 followed by 1 gives 1, and 5 followed by 4 gives 0.
// Without indicators the result is 0.
int NetHTTPServer::dataNetworkTypeFromStatusBar() {
    int type = 0;
    // The last indicator decides.
    for (int indicator : platform::StatusBar::dataNetworkIndicators()) type = mappedNetworkType(indicator);
    return type;
}

bool NetHTTPServer::isWIFI() { return dataNetworkTypeFromStatusBar() == 5; }

bool NetHTTPServer::isWWAN() {
    const int type = dataNetworkTypeFromStatusBar();
    return type >= 1 && type <= 3;
}

// Both conditions must hold, so a time-out or a refused connection does not count as switched off.
bool NetHTTPServer::isCellularTurnedOffError(const platform::net::HttpError& error) {
    return error.kind == platform::net::HttpErrorKind::CannotConnect && contains(error.underlying, "Network is down");
}

// False means only that the switched-off state was not recognised: it is the answer to a received
// reply and also to any other failure, so callers can't take it as proof of a connection.
void NetHTTPServer::isTurnedOffCellularWithBlock(std::function<void(bool)> block) {
    platform::net::HttpRequest request(NetServiceHosts::setting(NetServiceHosts::kCellularProbeURL), "GET");
    request.timeoutSeconds = kProbeTimeout;
    request.setHeader("User-Agent", userAgent());
    // The success and the failure handler both need the one block, so they share its ownership and
    // keep it alive until the request lets go of them.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(block));
    platform::net::HttpClient::shared().start(
        std::move(request),
        [shared](const platform::net::HttpResponse&) {
            if (*shared) (*shared)(false);
        },
        [shared](const platform::net::HttpError& error) {
            if (*shared) (*shared)(isCellularTurnedOffError(error));
        });
}

#pragma once
// The one way to call the API server.
//
//     NetHTTPServer::requestWithURLString("comicsdetail_v2", {{"bigbookid", "12"}}, "POST", 0,
//         [weak](const platform::Value& info, const std::optional<std::string>& error) { ... });
//
// Plain actions (option 0) go to "<API base>comic/<action>", encrypted ones (option 1) to
// "<API base>comic_v2/<action>" with the token in the query and the body and "info" sealed with
// the key and initialisation vector of the key exchange (EncryptionManager). Every request carries
// the common parameters in its query. The reply envelope {"code", "code_msg", "info"} gives the
// caller "info" on 200; 901 and 902 renew the token or the key and send the call again, at most
// kMaxReplays times per call, after which the caller gets the exchange's failure text.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetCall.h"
#include "platform/foundation/Value.h"

namespace platform::net {
class HttpTask;
struct HttpError;
}  // namespace platform::net

class NetHTTPServer {
public:
    NetHTTPServer() = delete;

    using RequestHandle = std::shared_ptr<platform::net::HttpTask>;

    // Encryption options and run types.
    static constexpr int kEncryptOptionPlain = 0;
    static constexpr int kEncryptOptionSealed = 1;
    static constexpr int kRunTypeAsync = 0;
    static constexpr int kRunTypeSync = 1;
    // Time-out of API requests, in seconds.
    static constexpr double kRequestTimeout = 30.0;
    // The reply envelope's "code": success, the token expired, the key expired.
    static constexpr int kCodeSuccess = 200;
    static constexpr int kCodeTokenExpired = 901;
    static constexpr int kCodeKeyExpired = 902;
    // How often one call is sent again after 901 or 902.
    static constexpr int kMaxReplays = 3;
    static constexpr const char* kDefaultErrorText = "网络错误";
    // The largest reply body read, in bytes. The server's replies are lists and details of a few
    // hundred KB at most; a larger body fails as a transfer failure (too large) rather than taking
    // the memory and time of parsing it. Replies are parsed off the main loop.
    static constexpr std::size_t kMaxReplyBytes = 8u * 1024u * 1024u;

    // Sends a call: answers from canned replies when the configuration list's "isAPITest" is on,
    // queues an encrypted call in the key exchange when the key, initialisation vector or token is
    // missing (null handle then), else sends it at once. `params` null: none. `completeBlock` may be
    // empty. Call on the main loop.
    static RequestHandle requestWithURLString(const std::string& urlString, platform::Value params,
                                              const std::string& httpMethod, int encryptOption,
                                              NetCompleteBlock completeBlock);
    // Sends without the canned-reply and key checks. Run type 0 starts the request and answers on
    // the main loop; run type 1 sends it on the calling thread and answers there before returning
    // (null handle), for work already off the main loop.
    static RequestHandle requestWithURLString(const std::string& urlString, platform::Value params,
                                              const std::string& httpMethod, int encryptOption,
                                              NetCompleteBlock completeBlock, int RunType);
    // The entry as the key exchange sends a queued call again: a POST with the encrypted option,
    // through the same checks, keeping the call's count of 901 and 902 replies.
    static RequestHandle requestWithQueuedCall(NetQueuedCall call);

    // The actions of the asynchronous calls whose callers wait for their answer (sent, or waiting in
    // the key exchange), oldest first. A call leaves the list once its completion has run, or when
    // it is given up without one. For the program entry, which waits for a screen's requests.
    static std::vector<std::string> callsAwaitingAnswer();

    // Full address of an encrypted action ("<base>comic_v2/<action>") and of a plain one
    // ("<base>comic/<action>"), without query.
    static std::string encryptionUrlWithUrlString(const std::string& urlString, int encryptOption);
    static std::string unEncryptionUrlWithUrlString(const std::string& urlString);

    // The dictionary (an empty one when null) with the five common parameters set into it:
    // "channelId", "mobileModel", "osVersionCode", "appVersionName", "appType" (absent values leave
    // their key out). The parameters are read once per process.
    static platform::Value addCommomParamsWithDic(platform::Value dic);
    // Query text "key=value&key=value" in key order; each key and value is percent-escaped once
    // (URLQueryValueEncodedString), so a value can't add a parameter. Numbers in decimal.
    static std::string getParamsStrByDict(const platform::Value& dict);

    // Network type from the status bar: 0 none, 1-3 mobile data, 5 Wi-Fi.
    static int dataNetworkTypeFromStatusBar();
    static bool isWIFI();
    static bool isWWAN();
    // Asks the probe page (setting "cellularProbeURL", 5 s): the callback gets true when mobile
    // data is switched off for the application.
    static void isTurnedOffCellularWithBlock(std::function<void(bool)> block);
    // The probe's reading of a failure: a connection failure whose transport text says
    // "Network is down".
    static bool isCellularTurnedOffError(const platform::net::HttpError& error);

    // The User-Agent of API requests, built once per process:
    // "<name> <version> (<model>; <system name> <system version>; <locale>)".
    static std::string userAgent();

    // Tests: runs `hook` on the thread that reads each reply, just before the reply is parsed
    // (empty: none).
    static void setReplyReadHookForTesting(std::function<void()> hook);
    // Tests: a shorter time-out for API requests (nothing: the normal one).
    static void setRequestTimeoutForTesting(std::optional<double> seconds);
    static double requestTimeout();
};

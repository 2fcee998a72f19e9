#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

#include <sys/socket.h>

#include <zlib.h>

#include "platform/foundation/ProcessMemory.h"
#include "platform/foundation/Log.h"
#include "platform/net/AddressReading.h"
#include "platform/net/LoopbackRoute.h"
#include "platform/net/ProxyChoice.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkOrigin.h"

namespace platform::net {
namespace {

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// Only these schemes are ever fetched, for the first address and for every redirect.
constexpr const char* kAllowedSchemes = "http,https";
constexpr long kMaxRedirects = 10;

}  // namespace

curl_socket_t CurlTransfer::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    // The address the transfer asks for now: a redirect's target once it is followed.
    char* asked = nullptr;
    if (curl_easy_getinfo(transfer->easy_, CURLINFO_EFFECTIVE_URL, &asked) != CURLE_OK || !asked)
        asked = transfer->destination_.data();
    // None is opened to this device but to the API server or the proxy on the way (a redirect's
    // target, a name that leads here).
    if (!LoopbackRoute::mayConnect(&address->addr, asked, transfer->proxy_.port)) return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void ensureCurlInitialized() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Transfer bodies are large and short-lived: their memory is reused rather than mapped anew.
        keepFreedBuffersForReuse();
    });
}

CurlTransfer::CurlTransfer(std::shared_ptr<HttpTask> task, std::string userAgent, bool synchronous,
                           HttpEngine::Deliver deliver)
    : task_(std::move(task)), userAgent_(std::move(userAgent)), synchronous_(synchronous),
      deliver_(carriedWork(std::move(deliver))), origin_(currentWorkOrigin()) {
    easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
    if (easy_) curl_easy_cleanup(easy_);
    if (mime_) curl_mime_free(mime_);
    if (headerList_) curl_slist_free_all(headerList_);
}

std::optional<HttpError> CurlTransfer::configure() {
    if (!easy_) return HttpError::make(HttpErrorKind::Other, "curl_easy_init failed");
    const HttpRequest& request = task_->request();
    CURL* h = easy_;
    auto fail = [](CURLcode code) { return HttpError::make(HttpErrorKind::Other, curl_easy_strerror(code)); };

    // The request keeps the address it was made with (the one stored); a loopback address goes to
    // the API server where it is now, or, not being its, is never sent.
    const auto route = LoopbackRoute::destination(request.url);
    if (route.refused) {
        if (LoopbackRoute::firstRefusal(route)) Log::line(*route.refused);
        return HttpError::make(HttpErrorKind::CannotConnect, *route.refused);
    }
    destination_ = route.url;
    if (CURLcode rc = curl_easy_setopt(h, CURLOPT_URL, destination_.c_str()); rc != CURLE_OK) return fail(rc);
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &CurlTransfer::openSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    if (CURLcode rc = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kAllowedSchemes); rc != CURLE_OK) return fail(rc);
    if (CURLcode rc = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes); rc != CURLE_OK) return fail(rc);
    // The proxy the system's settings name, given to the transfer (none: "") rather than found by
    // it, so that the route judges its connections by the same choice; addresses on this device
    // never go through it.
    const auto reading = AddressReading::read(destination_);
    proxy_ = reading ? ProxyChoice::forScheme(reading->scheme) : ProxyChoice{};
    if (CURLcode rc = curl_easy_setopt(h, CURLOPT_PROXY, proxy_.proxy.c_str()); rc != CURLE_OK) return fail(rc);
    curl_easy_setopt(h, CURLOPT_NOPROXY, ProxyChoice::kNoProxyHosts);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (request.timeoutSeconds > 0) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0));
    }
    // The size cap counts the body as delivered (unpacked), in onBody; the announced length may be
    // that of a compressed body, so it is not compared with the cap.
    if (!userAgent_.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);

    for (const auto& [name, value] : request.headers) {
        // A header that can't be sent as it is (a value taken from a reply or from disk, such as a
        // page's referer or a resume's validator): such a request is not made.
        if (std::string problem = headerFieldProblem(name, value); !problem.empty()) {
            return HttpError::make(HttpErrorKind::Other, problem);
        }
        std::string line = name + ": " + value;
        if (value.empty()) line = name + ";";  // curl's way of sending a header with an empty value
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // Bodies go at once; waiting for "100 Continue" only slows small API requests down.
    if (request.header("Expect").empty()) headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList_);

    method_ = upperCased(request.method.empty() ? std::string("GET") : request.method);
    const bool hasForm = !request.formParts.empty();
    if (hasForm) {
        mime_ = curl_mime_init(h);
        for (const HttpFormPart& part : request.formParts) {
            curl_mimepart* field = curl_mime_addpart(mime_);
            curl_mime_name(field, part.name.c_str());
            curl_mime_data(field, part.data.data(), part.data.size());
            if (!part.fileName.empty()) {
                curl_mime_filename(field, part.fileName.c_str());
                curl_mime_type(field, part.contentType.empty() ? "application/octet-stream" : part.contentType.c_str());
            } else if (!part.contentType.empty()) {
                curl_mime_type(field, part.contentType.c_str());
            }
        }
    }
    if (method_ == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (hasForm) {
            curl_easy_setopt(h, CURLOPT_MIMEPOST, mime_);
        } else if (method_ == "POST" || !request.body.empty()) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (method_ != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    return std::nullopt;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    const HttpRequest& request = transfer->task_->request();
    const size_t cap = request.maxResponseBytes;
    if (cap > 0 && transfer->delivered_ + bytes > cap) {
        transfer->tooLarge_ = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->delivered_ += bytes;
    if (request.onBody) {
        curl_easy_getinfo(transfer->easy_, CURLINFO_RESPONSE_CODE, &transfer->response_.status);
        if (!request.onBody(transfer->response_, std::string_view(data, bytes))) {
            transfer->bodyRefused_ = true;
            return 0;
        }
    } else if (transfer->response_.body.empty()) {
        // Room for the announced length at once (within the cap, and within a bound for an
        // announcement that may lie), instead of growing the body chunk by chunk.
        constexpr curl_off_t kMaxReserve = 32 * 1024 * 1024;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(transfer->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0) {
            curl_off_t room = std::min(announced, kMaxReserve);
            if (cap > 0) room = std::min(room, static_cast<curl_off_t>(cap));
            transfer->response_.body.reserve(static_cast<size_t>(room));
        }
    }
    if (!request.onBody) transfer->response_.body.append(data, bytes);
    if (request.takesBodyCrc32) {
        transfer->bodyCrc_ = crc32(transfer->bodyCrc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(bytes));
    }
    if (const auto& progress = request.onProgress) {
        curl_off_t announced = -1;
        if (curl_easy_getinfo(transfer->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) announced = -1;
        const std::uint64_t received = transfer->delivered_;
        // The task goes along: the transfer may end before the loop runs this. The progress belongs
        // to the generation that started the transfer.
        WorkOrigin scope(transfer->origin_);
        MainLoop::instance().post([task = transfer->task_, progress, received, expected = static_cast<std::int64_t>(announced)] {
            if (!task->isCancelled()) progress(received, expected);
        });
    }
    return bytes;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim reply): keep only the last one's.
        transfer->response_.headers.clear();
        return bytes;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        transfer->response_.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return bytes;
}

HttpError CurlTransfer::errorFor(CURLcode code) const {
    std::string underlying = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(code));
    // The system's own reason ("Connection refused", "Network is down") goes with it.
    long osError = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0) {
        underlying += " (" + std::system_category().message(static_cast<int>(osError)) + ")";
    }
    if (tooLarge_) {
        return HttpError::make(HttpErrorKind::TooLarge,
                               "response body exceeds " + std::to_string(task_->request().maxResponseBytes) + " bytes");
    }
    if (bodyRefused_) return HttpError::make(HttpErrorKind::Other, "the response body could not be stored");
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpError::make(HttpErrorKind::TimedOut, underlying);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::make(HttpErrorKind::CannotConnect, underlying);
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::make(HttpErrorKind::RefusedScheme, underlying);
    case CURLE_FILESIZE_EXCEEDED: return HttpError::make(HttpErrorKind::TooLarge, underlying);
    default: return HttpError::make(HttpErrorKind::Other, underlying);
    }
}

HttpResult CurlTransfer::finish(CURLcode code) {
    HttpResult result;
    if (code != CURLE_OK) {
        result.error = errorFor(code);
        return result;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    const char* effective = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective);
    response_.status = status;
    // Not redirected: the response names the address as it was asked for.
    response_.url = effective && effective != destination_ ? effective : task_->request().url;
    if (task_->request().takesBodyCrc32) response_.bodyCrc32 = static_cast<std::uint32_t>(bodyCrc_);
    result.response = std::move(response_);
    return result;
}

}  // namespace platform::net

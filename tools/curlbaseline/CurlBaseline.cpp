/*
 * Downloads a list of addresses side by side on the calling thread and times the run. fetch opens
 * a file and sets up an easy handle for each usable address, then takes turns letting libcurl move
 * data, settling the transfers that ended and waiting for the network. libcurl holds each Transfer
 * as a raw pointer, for writeBody and as the handle's private data, so a Transfer must keep its
 * address until its handle is removed.
 */
#include "tools/curlbaseline/CurlBaseline.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// One transfer: its file, open while the body arrives.
struct Transfer {
    std::unique_ptr<CURL, void (*)(CURL*)> easy{nullptr, curl_easy_cleanup};
    std::FILE* file = nullptr;
    bool writeFailed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
        transfer->writeFailed = true;
        // A count other than the one given makes libcurl end this transfer with an error; the
        // others go on.
        return 0;
    }
    return bytes;
}

bool isHttpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

CurlBaseline::CurlBaseline(std::filesystem::path folder, long connectionsPerHost)
    : folder_(std::move(folder)), connectionsPerHost_(connectionsPerHost) {}

CurlBaseline::Result CurlBaseline::fetch(const std::vector<std::string>& urls) {
    Result result;
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi) {
        result.failed = static_cast<int>(urls.size());
        return result;
    }
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, connectionsPerHost_);
    // Without multiplexing a connection carries one transfer at a time, so the connection limit
    // also bounds the parallel transfers per host.
    curl_multi_setopt(multi.get(), CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    std::vector<std::unique_ptr<Transfer>> transfers;
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto transfer = std::make_unique<Transfer>();
        transfer->easy.reset(curl_easy_init());
        if (!isHttpAddress(urls[i]) || !transfer->easy) {
            ++result.failed;
            continue;
        }
        // The name is the address's place in the list, so if address 1 of three is refused, the
        // files are 0 and 2.
        transfer->file = std::fopen((folder_ / std::to_string(i)).c_str(), "wb");
        if (!transfer->file) {
            ++result.failed;
            continue;
        }
        CURL* easy = transfer->easy.get();
        curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // This rules out a proxy, even one set in the environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_multi_add_handle(multi.get(), easy);
        transfers.push_back(std::move(transfer));
    }
    int running = 0;
    do {
        curl_multi_perform(multi.get(), &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            // Buffered bytes may be written only on closing, so a failed close fails the body.
            // Clearing the pointer keeps the clean-up below from closing the file twice.
            const bool closed = std::fclose(transfer->file) == 0;
            transfer->file = nullptr;
            // Redirects are not followed, so a 301 counts as failed.
            if (message->data.result == CURLE_OK && status == 200 && closed && !transfer->writeFailed) ++result.stored;
            else ++result.failed;
            // Removing the handle invalidates the message, so its result has to be read before
            // this.
            curl_multi_remove_handle(multi.get(), message->easy_handle);
        }
        // Wakes early when a socket has something to do, else after a second.
        if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    } while (running > 0);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Handles still added (none after a full run) go with the multi handle.
    for (auto& transfer : transfers) {
        // libcurl accepts removing a handle that was already taken out. `transfers` is declared
        // after `multi`, so the easy handles are freed before the multi handle.
        if (transfer->file) std::fclose(transfer->file);
        curl_multi_remove_handle(multi.get(), transfer->easy.get());
    }
    return result;
}

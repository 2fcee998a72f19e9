/*
 * Runs one HTTP transfer to a file and passes its progress and outcome to the delegate. start()
 * sets running_ and hands two callbacks to FileDownload; both ignore whatever arrives once
 * running_ is false, which is how cancel() silences the delegate. The delegate is let go at the
 * end and on cancel, so another start() on the same object needs setDelegate() again to be heard.
 */
#include "diy/stamp/TarnFileDownloader.h"

#include <algorithm>

#include "platform/net/FileDownload.h"
#include "platform/net/HttpClient.h"

std::shared_ptr<TarnFileDownloader> TarnFileDownloader::initWithUrl(std::string url, std::string destPath) {
    return std::shared_ptr<TarnFileDownloader>(new TarnFileDownloader(std::move(url), std::move(destPath)));
}

double TarnFileDownloader::fractionOf(std::uint64_t received, std::int64_t expected) {
    // An unknown length gives -1, which the progress callback does not report; 50 of 200 gives
    // 0.25, and 300 of 200 is clamped to 1.
    if (expected <= 0) return -1;
    return std::clamp(static_cast<double>(received) / static_cast<double>(expected), 0.0, 1.0);
}

bool TarnFileDownloader::isRunning() const { return running_; }

void TarnFileDownloader::start() { start(platform::net::HttpClient::shared()); }

void TarnFileDownloader::start(platform::net::HttpClient& client) {
    if (running_) return;
    running_ = true;
    platform::net::FileDownloadRequest request;
    request.url = url_;
    request.destination = destPath_;
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxBytes = kMaxBytes;
    // The downloader stays alive until its download ends: the callbacks hold it.
    auto self = shared_from_this();
    request.onProgress = [weak = weak_from_this()](std::uint64_t received, std::int64_t expected) {
        auto self = weak.lock();
        if (!self || !self->running_) return;
        self->currentLength_ = received;
        self->totalLength_ = expected > 0 ? static_cast<std::uint64_t>(expected) : 0;
        const double fraction = fractionOf(received, expected);
        if (fraction >= 0 && self->delegate_) self->delegate_->fileDownloadingProgress(*self, fraction);
    };
    conn_ = platform::net::FileDownload::start(client, request, [self](const std::string& error) {
        if (!self->running_) return;
        self->running_ = false;
        self->conn_.reset();
        self->currentLength_ = 0;
        self->totalLength_ = 0;
        // State is reset and the delegate moved out before it is told, so a delegate that starts
        // the downloader again from its callback finds it idle.
        auto delegate = std::move(self->delegate_);
        if (!delegate) return;
        if (error.empty()) {
            delegate->fileDownloadFinished(*self);
        } else {
            delegate->fileDownloadError(*self, error);
        }
    });
}

void TarnFileDownloader::cancel() {
    if (!running_) return;
    // Cleared before the task is cancelled, so a completion the cancel might cause returns at its
    // first check.
    running_ = false;
    if (conn_) conn_->cancel();
    conn_.reset();
    delegate_.reset();
}

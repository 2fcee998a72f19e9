#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/ImageCache.h"

namespace platform::net {

class HttpClient;
struct DownloaderState;

// Loads pictures by address: from the memory cache at once, else from the disk cache or the network
// (decoded off the main loop), answering on the main loop. Only http and https addresses are
// fetched, with a time-out and a cap on the bytes; what is not a picture, or is larger than the
// pixel budget, is an error. Loads of one address at the same time share one transfer. Main thread.
struct ImageDownloaderOptions {
    double timeoutSeconds = 30;
    std::size_t maxBytes = 20u * 1024u * 1024u;
    ImageCodec::Options decode;
};

class ImageDownloader {
public:
    // The picture, or the null picture and an error text.
    using Completion = std::function<void(const Image& image, const std::string& error)>;
    using Options = ImageDownloaderOptions;

    // One caller's interest in a load; cancelling it drops its completion (and the transfer when
    // nobody else waits for it).
    class Token {
    public:
        void cancel();
        bool isCancelled() const { return cancelled_; }
        const std::string& url() const { return url_; }

    private:
        friend class ImageDownloader;
        std::weak_ptr<DownloaderState> owner_;
        std::string url_;
        std::uint64_t id_ = 0;
        bool cancelled_ = false;
    };

    // The process's downloader over the folder "CoverImageCache" and the shared HTTP client.
    static ImageDownloader& shared();

    // `client` is used as given and must outlive the downloader; none means the shared client.
    explicit ImageDownloader(std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(), Options options = {},
                             HttpClient* client = nullptr);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // A picture in the memory cache answers before this returns; everything else answers later on
    // the main loop (an address that is not http or https too).
    std::shared_ptr<Token> loadImage(const std::string& url, Completion completion);

    ImageCache& cache() { return *cache_; }
    const Options& options() const;
    // Loads still waiting for an answer.
    std::size_t pendingCount() const;

    // True for an http or https address with a host.
    static bool isAllowedURL(const std::string& url);

private:
    std::shared_ptr<ImageCache> cache_;
    std::shared_ptr<DownloaderState> state_;
};

}  // namespace platform::net

/*
 * Turns a picture's address into a decoded image by trying memory, then disk, then the network.
 * loadImage puts the caller's completion in the table of running loads, keyed by address, and only
 * the first caller for an address starts the work. Disk reads and decoding run on the io queue,
 * which posts results back to the main loop before the table is touched. Each load carries a
 * number that is checked there, so a step that returns after its load ended goes no further.
 */
#include "platform/net/ImageDownloader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform::net {

namespace {

struct Waiter {
    std::uint64_t id;
    ImageDownloader::Completion completion;
};

struct Pending {
    std::vector<Waiter> waiters;
    // Null while the disk is being read; set once download starts a transfer, so cancel has
    // something to stop.
    std::shared_ptr<HttpTask> task;
    // Which load of the address this is: a load given up by all its waiters ends, and the end of
    // its disk read or transfer (a cancelled transfer fails) must not answer a later load of it.
    std::uint64_t load = 0;
};

// The disk step leaves error empty: a null image there means going on to the network.
struct Decoded {
    Image image;
    std::string error;
};

}  // namespace

// Held by shared_ptr because its callbacks take weak_from_this; one that runs after the state is
// gone fails to lock and does nothing.
struct DownloaderState : std::enable_shared_from_this<DownloaderState> {
    std::shared_ptr<ImageCache> cache;
    ImageDownloader::Options options;
    HttpClient* client = nullptr;
    SerialQueue io{"ImageDownloader_io_queue"};
    std::map<std::string, Pending> pending;
    std::uint64_t nextId = 1;
    std::uint64_t nextLoad = 1;

    // Whether `load` is the running load of the address.
    bool isRunning(const std::string& url, std::uint64_t load) const {
        auto it = pending.find(url);
        return it != pending.end() && it->second.load == load;
    }

    // Ends a load with a picture or an error. The waiters are moved out and the entry erased
    // before the completions run, so a completion may load the same address again without joining
    // the load that is ending.
    void finish(const std::string& url, std::uint64_t load, const Image& image, const std::string& error) {
        if (!isRunning(url, load)) return;
        auto it = pending.find(url);
        std::vector<Waiter> waiters = std::move(it->second.waiters);
        pending.erase(it);
        // Stored before the completions run, so one that asks for this address again can be
        // answered from memory.
        if (!image.isNull()) cache->storeInMemory(url, image);
        for (auto& w : waiters)
            if (w.completion) w.completion(image, error);
    }

    // With waiters 4 and 5 on one address, cancelling 4 leaves the transfer running for 5;
    // cancelling 5 then stops it and erases the entry. A disk read has no task to stop, so it runs
    // on and isRunning drops its result.
    void cancel(const std::string& url, std::uint64_t id) {
        auto it = pending.find(url);
        if (it == pending.end()) return;
        auto& waiters = it->second.waiters;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [id](const Waiter& w) { return w.id == id; }),
                      waiters.end());
        if (waiters.empty()) {
            if (it->second.task) it->second.task->cancel();
            pending.erase(it);
        }
    }

    // Reads and decodes on the queue; the queue's tasks hold the cache, never the state itself.
    void lookOnDisk(const std::string& url, std::uint64_t load) {
        std::weak_ptr<DownloaderState> weak = weak_from_this();
        auto store = cache;
        auto decode = options.decode;
        io.async([weak, store, decode, url, load] {
            std::optional<std::string> bytes = store->dataFromDisk(url);
            Decoded result;
            if (bytes) {
                auto r = ImageCodec::decode(*bytes, decode);
                if (r.ok()) result.image = r.image;
                else store->removeFromDisk(url);  // damaged on disk: fetch it again
            }
            MainLoop::instance().post([weak, url, load, result] {
                auto self = weak.lock();
                // Without this check download would index pending with an address whose load has
                // ended and create an entry nobody waits for.
                if (!self || !self->isRunning(url, load)) return;
                if (!result.image.isNull()) self->finish(url, load, result.image, "");
                else self->download(url, load);
            });
        });
    }

    void download(const std::string& url, std::uint64_t load) {
        HttpRequest request(url);
        request.timeoutSeconds = options.timeoutSeconds;
        request.maxResponseBytes = options.maxBytes;
        request.setHeader("Accept", "image/*");
        std::weak_ptr<DownloaderState> weak = weak_from_this();
        HttpClient& http = client ? *client : HttpClient::shared();
        pending[url].task = http.start(
            std::move(request),
            [weak, url, load](const HttpResponse& response) {
                if (auto self = weak.lock()) self->received(url, load, response);
            },
            [weak, url, load](const HttpError& error) {
                if (auto self = weak.lock()) self->finish(url, load, Image(), error.description);
            });
    }

    void received(const std::string& url, std::uint64_t load, const HttpResponse& response) {
        if (!isRunning(url, load)) return;
        if (response.status < 200 || response.status > 299) {
            finish(url, load, Image(), "图片下载失败（HTTP " + std::to_string(response.status) + "）");
            return;
        }
        std::weak_ptr<DownloaderState> weak = weak_from_this();
        auto store = cache;
        auto decode = options.decode;
        std::string body = response.body;
        io.async([weak, store, decode, url, load, body] {
            // Decoded before storing, so bytes the decoder rejects are not written to disk.
            auto r = ImageCodec::decode(body, decode);
            Decoded result{r.image, r.error};
            // The picture is shown from the decoded bytes; a copy the disk can't take only makes the
            // next showing download it again.
            if (r.ok()) (void)store->storeOnDisk(url, body);
            MainLoop::instance().post([weak, url, load, result] {
                if (auto self = weak.lock()) self->finish(url, load, result.image, result.error);
            });
        });
    }
};

void ImageDownloader::Token::cancel() {
    if (cancelled_) return;
    // Needed besides the owner's table: the answer for a refused address is posted without a
    // waiter and looks at this flag.
    cancelled_ = true;
    if (auto owner = owner_.lock()) owner->cancel(url_, id_);
}

ImageDownloader& ImageDownloader::shared() {
    static ImageDownloader downloader;
    return downloader;
}

ImageDownloader::ImageDownloader(std::shared_ptr<ImageCache> cache, Options options, HttpClient* client)
    : cache_(cache ? std::move(cache) : std::make_shared<ImageCache>()), state_(std::make_shared<DownloaderState>()) {
    state_->cache = cache_;
    state_->options = options;
    state_->client = client;
}

ImageDownloader::~ImageDownloader() {
    for (auto& [url, p] : state_->pending)
        if (p.task) p.task->cancel();
    state_->pending.clear();
}

const ImageDownloader::Options& ImageDownloader::options() const { return state_->options; }

// Counts waiters, not addresses: two callers sharing one transfer count as two.
std::size_t ImageDownloader::pendingCount() const {
    std::size_t n = 0;
    for (const auto& [url, p] : state_->pending) n += p.waiters.size();
    return n;
}

bool ImageDownloader::isAllowedURL(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // The length of the matched scheme, so url[rest] is the first character of the host: 8 for
    // https, 7 for http, 0 for no match. An address that is only a scheme fails the size test
    // below.
    std::size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || url.size() <= rest) return false;
    char first = url[rest];
    return first != '/' && first != '?' && first != '#' && first != ':';
}

std::shared_ptr<ImageDownloader::Token> ImageDownloader::loadImage(const std::string& url, Completion completion) {
    auto token = std::make_shared<Token>();
    token->owner_ = state_;
    token->url_ = url;
    token->id_ = state_->nextId++;
    if (!isAllowedURL(url)) {
        std::weak_ptr<Token> weakToken = token;
        MainLoop::instance().post([weakToken, completion] {
            // A token the caller let go of locks to null and the completion still runs; only an
            // explicit cancel silences it.
            auto t = weakToken.lock();
            if (t && t->isCancelled()) return;
            if (completion) completion(Image(), "不支持的图片地址");
        });
        return token;
    }
    if (auto image = cache_->imageFromMemory(url)) {
        if (completion) completion(*image, "");
        return token;
    }
    Pending& p = state_->pending[url];
    // An entry just made by operator[] has neither waiters nor a task. Otherwise the caller joins
    // the load under way and its number stays.
    bool fresh = p.waiters.empty() && !p.task;
    if (fresh) p.load = state_->nextLoad++;
    p.waiters.push_back(Waiter{token->id_, std::move(completion)});
    if (fresh) state_->lookOnDisk(url, p.load);
    return token;
}

}  // namespace platform::net

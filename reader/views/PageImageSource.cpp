/*
 * Loads one page picture at a time from a downloaded file, the image cache or the network, and
 * reports the outcome through the handlers. A load takes its number from begin(), which first
 * cancels the one before; file reads compare that number with the shared current_ before they
 * start, and deliver() compares it with load_ before a handler hears of it. Reading and decoding
 * run off the main loop and hold the source weakly, with their own shares of the counter and the
 * decoding turn, so the source may go away meanwhile. A downloaded file that gives no picture can
 * pass on to the network path.
 */
#include "reader/views/PageImageSource.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/store/DEradazFileHelper.h"
#include "core/util/UIImageButtonBgColor.h"
#include "core/util/URLEscaping.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/PictureWait.h"
#include "platform/ui/View.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/PromotableTask.h"
#include "platform/runtime/SerialQueue.h"
#include "reader/views/PageImageCache.h"

namespace {

using Turn = platform::DecoderMemoryBudget::Turn;

// The pre-rendered picture of the bytes, decoded in that turn, or the null picture.
platform::Image pictureOf(const std::string& bytes, const std::shared_ptr<Turn>& turn) {
    // Empty and undecodable bytes both end as the null picture, which deliver() treats as a
    // failure.
    if (bytes.empty()) return {};
    platform::ImageCodec::Options options;
    options.turn = turn;
    auto decoded = platform::ImageCodec::decode(bytes, options);
    if (!decoded.ok()) return {};
    return preRenderedImage(decoded.image);
}

// Runs a load's reading and decoding on the global queue; the page on screen's at once, so that it
// never waits for a place behind pages decoded ahead, which may be waiting for the decoders' memory.
// A page decoded ahead that comes on screen while it still waits for a place starts then.
void runOffTheLoop(platform::PromotableTask& task, const Turn& turn, std::function<void()> work) {
    task.post(std::move(work), turn.priority() == platform::DecoderMemoryBudget::Priority::Visible);
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::string bytes;
    if (!platform::readFile(path, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

// The loads reach back through weak_from_this(), which stays empty unless a shared_ptr owns the
// source; creating it here ensures that.
std::shared_ptr<PageImageSource> PageImageSource::create(Handlers handlers) {
    return std::shared_ptr<PageImageSource>(new PageImageSource(std::move(handlers)));
}

PageImageSource::PageImageSource(Handlers handlers) : handlers_(std::move(handlers)) {}

PageImageSource::~PageImageSource() {
    // Queued reads share this counter and outlive the source; 0 tells them that their number is no
    // longer the current one.
    current_->store(0);
    if (task_) task_->cancel();
    // A decoding under way keeps its own share of the turn, so it is lowered here to stop it going
    // ahead of pages still on screen.
    if (turn_) turn_->setPriority(platform::DecoderMemoryBudget::Priority::Background);
}

// Serves both later loads, whose turn begin() creates from priority_, and the one in progress.
// Work is promoted just for Visible; going back to Background lowers the decoding turn but does
// not undo a promotion.
void PageImageSource::setDecodingPriority(platform::DecoderMemoryBudget::Priority priority) {
    priority_ = priority;
    if (turn_) turn_->setPriority(priority);
    if (work_ && priority == platform::DecoderMemoryBudget::Priority::Visible) work_->promote();
}

bool PageImageSource::isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string PageImageSource::refererFor(const std::string& url, const std::string& referer) {
    if (referer.empty()) return url;
    // A line break in the value would break up the request's header, so a referer with a control
    // character gives way to the page's own address. The bytes are read as unsigned because UTF-8
    // bytes from 0x80 up could otherwise be negative and count as below 0x20.
    for (unsigned char c : referer) {
        if (c < 0x20 || c == 0x7F) return url;
    }
    return referer;
}

// Gives each load a fresh number, turn and work item. The number moves twice: after load 4,
// cancel() goes to 5 and this to 6, so 5 marks the gap in which no load is current.
unsigned long long PageImageSource::begin() {
    cancel();
    current_->store(++load_);
    turn_ = std::make_shared<Turn>(priority_);
    work_ = platform::PromotableTask::create();
    wait_ = platform::ui::PictureWait::begin(shownIn_.lock());
    return load_;
}

void PageImageSource::awaitAddress() {
    // No begin() here, so no load is current and no outcome will follow. The handler is called
    // although nothing is requested, because it brings up the cell's refresh button.
    cancel();
    if (handlers_.requestStarted) handlers_.requestStarted();
}

void PageImageSource::cancel() {
    // Moving the number on is what makes the old load's outcome void; cancelling the task and
    // lowering the turn merely save work. No handler is called.
    current_->store(++load_);
    if (task_) {
        task_->cancel();
        task_.reset();
    }
    if (turn_) {
        turn_->setPriority(platform::DecoderMemoryBudget::Priority::Background);
        turn_.reset();
    }
    work_.reset();
    wait_.reset();
}

void PageImageSource::deliver(unsigned long long load, const platform::Image& image, Origin origin, Failure failure) {
    // Drops the outcome of a load that was cancelled or replaced after its work had been posted.
    if (load != load_) return;
    task_.reset();
    // The wait ends once the handler has shown the outcome (a handler may start the next load).
    const auto done = std::move(wait_);
    // The picture alone decides between success and failure; with a picture the `failure` argument
    // is ignored.
    if (!image.isNull()) {
        if (handlers_.loaded) handlers_.loaded(image, origin);
    } else if (handlers_.failed) {
        handlers_.failed(failure, origin);
    }
}

void PageImageSource::failLater(unsigned long long load, Failure failure) {
    // Not fetched at all; reported on the next turn of the loop, as every outcome is.
    std::weak_ptr<PageImageSource> weak = weak_from_this();
    platform::MainLoop::instance().post([weak, load, failure] {
        if (auto self = weak.lock()) self->deliver(load, {}, Origin::Network, failure);
    });
}

void PageImageSource::loadWithoutPicture() { failLater(begin(), Failure::NoPicture); }

void PageImageSource::loadDownloaded(long long bookId, long long partId, const std::string& pageId,
                                     NetworkFallback fallback) {
    const auto load = begin();
    if (pageId.empty()) return;
    std::weak_ptr<PageImageSource> weak = weak_from_this();
    // The work takes shares of the counter and the turn instead of reaching through the source,
    // which may be gone or busy with another load by the time this runs.
    runOffTheLoop(*work_, *turn_, [weak, load, current = current_, turn = turn_, bookId, partId, pageId,
                           fallback = std::move(fallback)]() mutable {
        if (current->load() != load) return;  // its outcome would be dropped
        auto bytes = DEradazFileHelper::getInstance().readPageByBookID(bookId, partId, pageId);
        platform::Image image = bytes ? pictureOf(*bytes, turn) : platform::Image{};
        bytes.reset();
        platform::MainLoop::instance().post([weak, load, image = std::move(image), fallback = std::move(fallback)] {
            auto self = weak.lock();
            if (!self || load != self->load_) return;
            if (image.isNull()) {
                // The fallback is called on the main loop, not in the work above, as it reads the
                // manager's page list. loadNetwork() begins a load with a new number, so the
                // handlers hear of that one and not of the file's failure.
                if (auto page = fallback ? fallback() : std::nullopt) {
                    self->loadNetwork(page->url, page->referer);
                    return;
                }
            }
            self->deliver(load, image, Origin::DownloadedFile, Failure::NoPicture);
        });
    });
}

void PageImageSource::loadNetwork(const std::string& url, const std::string& referer) {
    const auto load = begin();
    if (url.empty()) return;
    std::weak_ptr<PageImageSource> weak = weak_from_this();
    if (!isWebAddress(url)) {
        failLater(load, Failure::BadAddress);
        return;
    }
    // A cached picture is shown without the request-started handler, so the cell's bar and button
    // do not appear for it.
    if (auto path = PageImageCache::storedPathForURL(url)) {
        runOffTheLoop(*work_, *turn_, [weak, load, current = current_, turn = turn_, path = *path] {
            if (current->load() != load) return;  // its outcome would be dropped
            auto bytes = readFile(path);
            platform::Image image = bytes ? pictureOf(*bytes, turn) : platform::Image{};
            // A cache file that gives no picture is removed, so that the next try does not meet it
            // again. This load still ends as a failure with the cache's origin; it does not go on
            // to the network by itself.
            if (image.isNull()) {
                std::error_code removeError;
                std::filesystem::remove(path, removeError);
            } else {
                // The cache removes the least recently used files first, so a picture that was
                // shown must be marked to keep its place.
                PageImageCache::markUsed(path);
            }
            platform::MainLoop::instance().post([weak, load, image] {
                if (auto self = weak.lock()) self->deliver(load, image, Origin::CacheFile, Failure::NoPicture);
            });
        });
        return;
    }
    startRequest(load, url, refererFor(url, referer));
}

void PageImageSource::startRequest(unsigned long long load, const std::string& url, const std::string& referer) {
    // Just the request gets the escaped address. The cache path below is made from the address as
    // given, the form loadNetwork() looks it up by.
    platform::net::HttpRequest request(URLWholeEncodedString(url));
    request.setHeader("Referer", referer);
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxResponseBytes = kMaxBytes;
    request.onProgress = [weak = weak_from_this(), load](std::uint64_t received, std::int64_t expected) {
        auto self = weak.lock();
        // Without a known length there is no share to report, so the bar stays where it is. More
        // bytes than announced are capped: 120 of 100 gives 1.0.
        if (!self || load != self->load_ || expected <= 0 || !self->handlers_.progress) return;
        self->handlers_.progress(static_cast<float>(std::min(1.0, double(received) / double(expected))));
    };
    auto path = PageImageCache::pathForURL(url);
    std::weak_ptr<PageImageSource> weak = weak_from_this();
    // Announced before the request starts, so that the bar is on show by the time progress comes
    // in.
    if (handlers_.requestStarted) handlers_.requestStarted();
    task_ = platform::net::HttpClient::shared().startReading(
        std::move(request),
        [weak, load, path, turn = turn_, work = work_](platform::net::HttpResult result) -> std::function<void()> {
            // A failed reply hands back its delivery as a function; a good one posts the decoding
            // and hands back an empty function, since the posted work delivers the outcome itself.
            if (!result.succeeded()) {
                return [weak, load] {
                    if (auto self = weak.lock()) self->deliver(load, {}, Origin::Network, Failure::NetworkError);
                };
            }
            // The picture is decoded on the global queue, so that replies behind it are read meanwhile;
            // only bytes that decoded go into the cache.
            runOffTheLoop(*work, *turn, [weak, load, path, turn, body = std::move(result.response.body)] {
                // Unlike the file reads, this does not compare numbers first: a body that has
                // arrived is decoded and cached even when another load has begun, and deliver()
                // then drops the outcome. Coming back to the page can find the picture in the
                // cache.
                platform::Image image = pictureOf(body, turn);
                // The page shows the decoded picture; a copy not written (named in the log) only makes
                // the next showing fetch it again.
                if (!image.isNull() && path) (void)PageImageCache::writeFile(*path, body);
                platform::MainLoop::instance().post([weak, load, image] {
                    if (auto self = weak.lock()) self->deliver(load, image, Origin::Network, Failure::NoPicture);
                });
            });
            return {};
        });
}

#pragma once
// Where a page cell's picture comes from: a downloaded page file, the page image cache or the
// network (which fills the cache). Reading, decoding and pre-rendering run on the global queue; the
// outcome comes back on the main loop. A new load, `cancel` or the source's end drops the outcome
// of every earlier load, so a late picture never lands in a cell that shows another page.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/PromotableTask.h"

namespace platform::net {
class HttpTask;
}  // namespace platform::net
namespace platform::ui {
class PictureWait;
class View;
}  // namespace platform::ui

class PageImageSource : public std::enable_shared_from_this<PageImageSource> {
public:
    static constexpr double kTimeoutSeconds = 30.0;
    static constexpr std::size_t kMaxBytes = 20u * 1024u * 1024u;
    static constexpr const char* kFailureText = "图片下载失败，请刷新";
    static constexpr const char* kDataErrorLabel = "阅读器数据错误";
    static constexpr const char* kNetworkErrorLabel = "阅读器网络错误";
    static constexpr const char* kAnalyticsEvent = "image_download_related";

    enum class Origin { DownloadedFile, CacheFile, Network };
    enum class Failure {
        None,
        NoPicture,     // the file or the reply bytes are no picture (or nothing came)
        NetworkError,  // the request failed
        BadAddress,    // not an http or https address: nothing was asked
    };

    // A network page: the address as given and the referer to send.
    struct NetworkPage {
        std::string url;
        std::string referer;
    };

    struct Handlers {
        // The picture is in (pre-rendered, opaque, scale 1).
        std::function<void(const platform::Image&, Origin)> loaded;
        // The load failed (from that place); nothing was written to the cache.
        std::function<void(Failure, Origin)> failed;
        // A network request starts, or the page waits for its address (the cell shows its progress
        // bar and refresh button).
        std::function<void()> requestStarted;
        // The share of the picture received (0 to 1) while a request runs and its size is known.
        std::function<void(float)> progress;
    };

    static std::shared_ptr<PageImageSource> create(Handlers handlers);
    ~PageImageSource();

    // Where a downloaded page is on the network, asked on the main loop only when its file fails.
    using NetworkFallback = std::function<std::optional<NetworkPage>()>;

    // A downloaded page. When its file is missing, empty or no picture and `fallback` names the
    // page's network address, that is loaded instead; otherwise the load fails (NoPicture). The
    // file is read at once; the fallback is looked up only when the file fails.
    void loadDownloaded(long long bookId, long long partId, const std::string& pageId, NetworkFallback fallback);
    // A network page: from the cache file when there is one (an undecodable one is deleted and
    // the load fails), else through a GET with the "Referer" header. An empty referer, or one with
    // a control character, is replaced by the address itself.
    void loadNetwork(const std::string& url, const std::string& referer);
    // A network page whose entry in the page list names no picture: fails (NoPicture) without asking.
    void loadWithoutPicture();
    // A network page whose address is still to come (its chapter's page list has not arrived, or
    // could not come): drops the earlier load and shows the refresh button (`requestStarted`),
    // through which a person asks for the page again. Nothing is asked here.
    void awaitAddress();
    // Drops the outcome of the running load and cancels its request.
    void cancel();
    // The turn its pictures' decodings wait in for the decoders' memory: `Visible` for the page a
    // person is looking at (it goes before every decoding asked earlier), `Background` for a page
    // decoded ahead of the one being read; `Screen` until told. A decoding already waiting moves
    // with it, so a page decoded ahead that comes on screen goes first.
    void setDecodingPriority(platform::DecoderMemoryBudget::Priority priority);
    bool isRequestRunning() const { return static_cast<bool>(task_); }
    // The view that shows the pictures: it waits for each load's picture until the load ends.
    void setShownIn(std::weak_ptr<platform::ui::View> view) { shownIn_ = std::move(view); }

    // The header value a request sends for that referer.
    static std::string refererFor(const std::string& url, const std::string& referer);
    static bool isWebAddress(const std::string& url);

    PageImageSource(const PageImageSource&) = delete;
    PageImageSource& operator=(const PageImageSource&) = delete;

private:
    explicit PageImageSource(Handlers handlers);
    unsigned long long begin();
    void deliver(unsigned long long load, const platform::Image& image, Origin origin, Failure failure);
    void failLater(unsigned long long load, Failure failure);
    void startRequest(unsigned long long load, const std::string& url, const std::string& referer);

    Handlers handlers_;
    unsigned long long load_ = 0;
    // The load whose outcome counts, for the worker threads: a file load that is no longer it by
    // the time its task starts skips reading and decoding (a page picture can take tens of
    // megabytes). A network reply is decoded all the same, to fill the cache.
    std::shared_ptr<std::atomic<unsigned long long>> current_ = std::make_shared<std::atomic<unsigned long long>>(0);
    std::shared_ptr<platform::net::HttpTask> task_;
    // The turn of the running load's decoding; a dropped load's goes behind the pages looked at
    // (a network reply is decoded all the same, for the cache).
    platform::DecoderMemoryBudget::Priority priority_ = platform::DecoderMemoryBudget::Priority::Screen;
    std::shared_ptr<platform::DecoderMemoryBudget::Turn> turn_;
    // The running load's reading and decoding on the global queue, started at once when the page
    // comes on screen while it waits for a place.
    std::shared_ptr<platform::PromotableTask> work_;
    std::weak_ptr<platform::ui::View> shownIn_;
    // The view's wait for the running load's picture.
    std::shared_ptr<platform::ui::PictureWait> wait_;
};

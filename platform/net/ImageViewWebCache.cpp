/*
 * Ties a picture load to the view that shows it. The load's token, its address and the wait are
 * kept as associated values on the view, so setting a new address can find and cancel the earlier
 * load. The address stays after the load ends, and the completion compares it with its own before
 * touching the view.
 */
#include "platform/net/ImageViewWebCache.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/PictureWait.h"

namespace platform::net {
namespace {

constexpr const char* kLoadKey = "ImageViewWebCache.load";
constexpr const char* kURLKey = "ImageViewWebCache.url";
// The view's wait for the picture, held for as long as its load runs.
constexpr const char* kWaitKey = "ImageViewWebCache.wait";

}  // namespace

void cancelCurrentImageLoad(ui::View& view) {
    if (!view.hasAssociated(kLoadKey)) return;
    auto* token = std::any_cast<std::shared_ptr<ImageDownloader::Token>>(&view.associated(kLoadKey));
    if (token && *token) (*token)->cancel();
    view.removeAssociated(kLoadKey);
    view.removeAssociated(kWaitKey);
}

std::string imageURL(const ui::View& view) {
    if (!view.hasAssociated(kURLKey)) return {};
    auto& value = const_cast<ui::View&>(view).associated(kURLKey);
    auto* url = std::any_cast<std::string>(&value);
    return url ? *url : std::string();
}

void setImageWithURL(const std::shared_ptr<ui::View>& view, const std::string& url, const Image& placeholder,
                     std::function<void(const Image&)> show, ImageLoadCompletion completion,
                     ImageDownloader& downloader) {
    if (!view) return;
    cancelCurrentImageLoad(*view);
    if (show) show(placeholder);
    // Set before loadImage, since a picture in memory answers inside that call and the completion
    // checks this value.
    view->associated(kURLKey) = url;
    std::weak_ptr<ui::View> weak = view;
    // Tells whether the answer came inside loadImage. Recording the token and the wait after that
    // would leave them on the view with no answer to come that removes them.
    auto finished = std::make_shared<bool>(false);
    auto token = downloader.loadImage(url, [weak, url, show, completion, finished](const Image& image,
                                                                                   const std::string& error) {
        *finished = true;
        auto v = weak.lock();
        if (!v || imageURL(*v) != url) return;
        // Removed before show and completion run, so a new load started from either keeps its own
        // token and wait.
        v->removeAssociated(kLoadKey);
        v->removeAssociated(kWaitKey);
        if (!image.isNull() && show) show(image);
        if (completion) completion(image, error, url);
    });
    if (*finished) return;
    view->associated(kLoadKey) = token;
    view->associated(kWaitKey) = ui::PictureWait::begin(view);
}

void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const Image& placeholder,
                     ImageLoadCompletion completion, ImageDownloader& downloader) {
    if (!view) return;
    // Weak, because the running load keeps show and would otherwise keep the view alive.
    std::weak_ptr<ui::ImageView> weak = view;
    setImageWithURL(std::static_pointer_cast<ui::View>(view), url, placeholder,
                    [weak](const Image& image) {
                        if (auto v = weak.lock()) v->setImage(image);
                    },
                    std::move(completion), downloader);
}

}  // namespace platform::net

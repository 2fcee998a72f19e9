#pragma once
// Loading a picture by address into an image view (or any view that shows pictures), with a
// placeholder until it arrives.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"

namespace platform::ui {
class ImageView;
class View;
}  // namespace platform::ui

namespace platform::net {

// Runs after the view shows the loaded picture (or keeps its placeholder on failure).
using ImageLoadCompletion = std::function<void(const Image& image, const std::string& error, const std::string& url)>;

// Shows the placeholder, then the picture of the address once loaded. A later address set on the
// same view replaces the earlier load, whose picture is then never shown; nothing happens once the
// view is gone.
void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                     const Image& placeholder = Image(), ImageLoadCompletion completion = {},
                     ImageDownloader& downloader = ImageDownloader::shared());
// The same for a view that shows pictures its own way: `show` puts a picture on it.
void setImageWithURL(const std::shared_ptr<ui::View>& view, const std::string& url, const Image& placeholder,
                     std::function<void(const Image&)> show, ImageLoadCompletion completion = {},
                     ImageDownloader& downloader = ImageDownloader::shared());
// Drops the view's load in progress, if any.
void cancelCurrentImageLoad(ui::View& view);
// The address last set on the view, or empty.
std::string imageURL(const ui::View& view);

}  // namespace platform::net

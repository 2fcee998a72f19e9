#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/SerialQueue.h"
#include "platform/ui/ImageView.h"

// An image view that shows its picture with rounded corners without clipping: each picture is drawn
// rounded once, on the view's own serial queue, and the rounded copy is kept in a cache that all such
// views share. Only the latest picture set on a view is shown, whatever order the drawings finish in.
//
// The cache key is the picture's pixels, the bounds' width and height (truncated to whole points)
// and the radius; an entry keeps its source picture alive, so a key can't come back for other pixels.
class RoundCornerImageView : public platform::ui::ImageView {
public:
    using ImageView::ImageView;
    ~RoundCornerImageView() override;

    double cornerRadius() const { return cornerRadius_; }
    // Takes effect with the next picture set.
    void setCornerRadius(double r) { cornerRadius_ = r; }

    // Shows the picture, rounded when the radius is above 0 (at once from the cache, else once the
    // view's queue has drawn it); none or a radius of 0 shows it as it is.
    void setImage(platform::Image image) override;

    std::int64_t imageSetTimes() const { return imageSetTimes_; }
    // Empties the shared cache (the application does so on a memory warning).
    static void clearMemoryCache();
    static std::size_t cachedImageCount();
    // The cache key of a picture for a bounds size and radius.
    static std::string cacheKey(const platform::Image& image, platform::Size bounds, double radius);

    std::string className() const override { return "RoundCornerImageView"; }

private:
    double cornerRadius_ = 0;
    std::unique_ptr<platform::SerialQueue> serialQueue_;
    std::int64_t imageSetTimes_ = 0;
};

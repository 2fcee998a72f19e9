/*
 * Sizes and fills the picture grid of a post. `squareListSizeWithImageUrls` tells a caller the
 * space needed, and `setImageUrls` places the image views; both take the side from `sideForCount`
 * and the single height from `singlePictureHeight`, so the two must change together.
 * `setImageUrls` does not resize the view itself.
 */
#include "community/circle/SquareListView.h"

#include <algorithm>

#include "core/util/M2DeviceHelper.h"
#include "core/util/NSStringAdditions.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {

// Anything but an array, such as null, counts as no pictures.
std::size_t entryCount(const platform::Value& imageUrls) { return imageUrls.is_array() ? imageUrls.size() : 0; }

}  // namespace

double SquareListView::sideForCount(std::size_t count) {
    if (count == 1) return platform::Screen::bounds().width - 87;
    if (M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen()) return 73;
    if (M2DeviceHelper::isIphone6Screen()) return 86;
    return 100;
}

double SquareListView::singlePictureHeight(const platform::Value& entry, double width) {
    const double pictureWidth = floatValue(entry, "width");
    const double pictureHeight = floatValue(entry, "height");
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes
    // before the division.
    if (!(pictureWidth > 0) || !(pictureHeight > 0)) return width / kFallbackRatio;
    // Scales to the given width: a 400 × 600 picture shown 233 wide becomes 349.5 high.
    return width * pictureHeight / pictureWidth;
}

ui::Size SquareListView::squareListSizeWithImageUrls(const platform::Value& imageUrls) {
    const std::size_t n = std::min(entryCount(imageUrls), kMaxPictures);
    if (n == 0) return {0, 0};
    const double w = sideForCount(n);
    // Four pictures form a 2 × 2 block; the general formula below would give three columns.
    if (n == 4) return {2 * w + kGap, 2 * w + kGap};
    if (n == 1) return {w, singlePictureHeight(imageUrls[0], w)};
    const double columns = static_cast<double>(std::min<std::size_t>(n, 3));
    // Rounds up to whole rows. Five pictures with side 86 give 3 columns and (5 + 2) / 3 = 2 rows,
    // so 268 × 177 with the gaps.
    const double rows = static_cast<double>((n + 2) / 3);
    return {columns * w + kGap * (columns - 1), rows * w + kGap * (rows - 1)};
}

void SquareListView::setImageUrls(const platform::Value& imageUrls) {
    // Iterates over a copy, since removing a view changes the subview list. It runs before the
    // empty check so that a reused grid loses its old pictures.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews())) view->removeFromSuperview();
    const std::size_t count = entryCount(imageUrls);
    if (count == 0) return;
    const double w = sideForCount(count);
    const auto placeholder = platform::Image::named("place_hold_img_h");
    auto addPicture = [&](const ui::Rect& frame, const std::string& url, ui::ContentMode mode) {
        auto picture = ui::make<ui::ImageView>(frame);
        picture->setContentMode(mode);
        picture->setClipsToBounds(true);
        platform::net::setImageWithURL(picture, trim(url), placeholder);
        addSubview(picture);
    };
    if (count == 1) {
        const auto& entry = imageUrls[0];
        addPicture({0, 0, w, singlePictureHeight(entry, w)}, strValue(entry, "bigpicture", ""),
                   ui::ContentMode::ScaleAspectFit);
        return;
    }
    // With four entries, index 2 then starts the second row instead of ending the first.
    const std::size_t columns = (count == 2 || count == 4) ? 2 : 3;
    for (std::size_t i = 0; i < std::min(count, kMaxPictures); ++i) {
        const double x = (w + kGap) * static_cast<double>(i % columns);
        const double y = (w + kGap) * static_cast<double>(i / columns);
        // An entry without a URL still takes its square, so the following pictures keep their
        // places.
        addPicture({x, y, w, w}, strValue(imageUrls[i], "smallpicture", ""), ui::ContentMode::ScaleAspectFill);
    }
}

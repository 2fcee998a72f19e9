/*
 * Builds page pictures on demand and shares the encoded bytes between callers. The mutex covers
 * the map and the counter, while a once-flag in each entry covers the slow painting and encoding.
 */
#include "tools/apiserver/PagePictureStore.h"

#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PngWriter.h"

namespace apiserver {

std::shared_ptr<const std::string> PagePictureStore::picture(const PagePicture& picture, int pageNumber) {
    if (picture.html || picture.width <= 0 || picture.height <= 0) return nullptr;
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        auto& slot = entries_[Key{picture.width, picture.height, picture.png, picture.grainy, pageNumber}];
        if (!slot) slot = std::make_shared<Entry>();
        // The copied pointer lets the work below run without the mutex, so other pictures are not
        // held up.
        entry = slot;
    }
    std::call_once(entry->once, [&] {
        auto rgb = PagePainter::paint(picture.width, picture.height, pageNumber);
        if (picture.grainy && !picture.png) PagePainter::addGrain(rgb, pageNumber);
        std::string bytes = picture.png ? encodePngRgb(picture.width, picture.height, rgb)
                                        : encodeJpegRgb(picture.width, picture.height, rgb);
        // An empty encoding leaves bytes null for good, since the once-flag is then spent and
        // later calls do not try again.
        if (!bytes.empty()) entry->bytes = std::make_shared<const std::string>(std::move(bytes));
        std::lock_guard lock(mutex_);
        ++generated_;
    });
    return entry->bytes;
}

std::size_t PagePictureStore::generatedCount() const {
    std::lock_guard lock(mutex_);
    return generated_;
}

}  // namespace apiserver

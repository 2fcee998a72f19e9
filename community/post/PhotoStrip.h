#pragma once
// The rows of photo thumbnails of a composer, kept as the subviews of one container view in the
// order they were added: at most six, tagged 1 to n. Each row holds as many 68-point thumbnails,
// 76 points apart, as fit before the screen width less 90 points (four on 320 and 375 points, five
// on 414); a thumbnail removed closes its gap and the ones after it are renumbered.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class View;
}
class PhotoThumbnailView;

class PhotoStrip {
public:
    static constexpr std::size_t kMaxPhotos = 6;
    static constexpr double kStep = 76;

    PhotoStrip() = delete;

    static std::size_t count(const platform::ui::View& container);
    static bool isFull(const platform::ui::View& container) { return count(container) >= kMaxPhotos; }
    // Places the thumbnail after the last one (screen width `W`) and tags it; false, with nothing
    // added, when the strip already holds six.
    static bool add(platform::ui::View& container, const std::shared_ptr<PhotoThumbnailView>& thumbnail, double W);
    // Removes the thumbnail tagged `tag` and moves each later one into the frame of the one before it.
    static void remove(platform::ui::View& container, long tag);
    // The thumbnails in order.
    static std::vector<std::shared_ptr<PhotoThumbnailView>> thumbnails(const platform::ui::View& container);
    // Each photo as JPEG data at quality 0.0, in order; a photo that can't be encoded is left out.
    static std::vector<std::string> jpegData(const platform::ui::View& container);
};

#pragma once
// A picked photo on a composer: a 68 × 68 view showing the picture at (0, 10, 58, 58), filled and
// cut to its square, with a delete button ("postTopic_dele") over the top right corner at
// (45, 0, 23, 23). The thumbnail and its button carry the same tag, the photo's position from 1.
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

class PhotoThumbnailView : public platform::ui::View {
public:
    static constexpr double kSide = 68;

    explicit PhotoThumbnailView(const platform::Image& image);

    // The picture shown.
    const platform::Image& photo() const { return photo_; }
    // Tags the thumbnail and its delete button alike.
    void setPosition(long tag);
    // The delete button (named by each composer's own thumbnail kind).
    const std::shared_ptr<platform::ui::Button>& removeButton() const { return button_; }

protected:
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Button> button_;

private:
    platform::Image photo_;
};

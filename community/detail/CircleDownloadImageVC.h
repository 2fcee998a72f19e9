#pragma once
// The picture viewer of a community post: one picture fitted between the navigation bar and a
// bottom bar, a pinch to look closer that springs back to the fitted size on release, and a button
// that saves the picture to the photo album. The opener sets `downloadImage` (the picture already
// on its screen) and `communityName` (the title) before pushing it; the viewer loads nothing.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/BaseVC.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

class CircleDownloadImageVC : public BaseVC {
public:
    static constexpr double kTopBand = 64;       // below the navigation bar
    static constexpr double kBottomBarHeight = 48;
    static constexpr double kSnapBackSeconds = 0.25;
    static constexpr double kMessageSeconds = 1.0;
    static constexpr const char* kSavedMessage = "图片已保存到相册";
    static constexpr const char* kSaveFailedMessage = "保存图片失败";

    platform::Image downloadImage;
    std::string communityName;

    // The picture view's frame for a picture of `image` points on a screen of `screen` points: the
    // full width for a wide or square picture, centred in the band between the bars; the band's
    // height for a tall one, centred across and never wider than the screen.
    static platform::Rect fittedFrame(platform::Size image, platform::Size screen);

    // Writes the picture to the photo album as a PNG; the completion comes on the main loop with
    // the album's error, or an error of its own when the picture is null or can't be encoded.
    static void writeToSavedPhotosAlbum(const platform::Image& image,
                                        std::function<void(const std::optional<std::string>& error)> completion);

    void viewDidLoad() override;

    // The album's answer: "图片已保存到相册", or "保存图片失败" on any error.
    void imageSavedToPhotosAlbum(const platform::Image& image, const std::optional<std::string>& didFinishSavingWithError);

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::ui::Button> downloadButton() const { return downloadButton_.lock(); }

private:
    void saveImage();

    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::Button> downloadButton_;
};

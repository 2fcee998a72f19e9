#pragma once
// Where a picture picked for a post goes next. The posting screens live here, the screens that take
// the picture on (the wallpaper upload page, the picture post page, the crop step before the DIY
// editor) in a later part of the application, which fills these slots at start. An empty slot makes
// no screen, and the caller stays where it is. Main thread only.
#include <functional>
#include <memory>

#include "frame/PicturePostRouter.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class ViewController;
}
class CommunityItem;
class PostNewTopicRequest;

class PostPictureRouter {
public:
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    // The wallpaper upload page for the picture; `finishedUpload` runs after a successful upload.
    using UploadPage = std::function<Screen(std::shared_ptr<PostNewTopicRequest> request, platform::Image picture,
                                            std::function<void()> finishedUpload)>;
    // The page of a published picture post (the slot is frame's PicturePostRouter's, which the
    // circle lists reach too).
    using PicturePostPage = PicturePostRouter::PicturePostPage;
    // The crop step of the picture editor; `navIndex` is the position in the navigation stack of the
    // screen the editor returns to after posting.
    using CropStep =
        std::function<Screen(platform::Image image, std::shared_ptr<PostNewTopicRequest> request, long navIndex)>;

    PostPictureRouter() = delete;

    static void setUploadPage(UploadPage page);
    static void setPicturePostPage(PicturePostPage page);
    static void setCropStep(CropStep step);

    // The slot's screen, or none when the slot is empty.
    static Screen uploadPage(std::shared_ptr<PostNewTopicRequest> request, platform::Image picture,
                             std::function<void()> finishedUpload);
    static Screen picturePostPage(std::shared_ptr<CommunityItem> item, bool circleWallPaper = false);
    static Screen cropStep(platform::Image image, std::shared_ptr<PostNewTopicRequest> request, long navIndex);

    // Empties the three slots.
    static void resetForTesting();
};

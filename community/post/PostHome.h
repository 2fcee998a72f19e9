#pragma once
// The way back after a post: to the screen the post began on (the request's `homeVC`) while it is
// still on the navigation stack, else to the screen under the posting screen. A home screen that
// wants to hear of a successful picture post (the wallpaper and DIY boards) implements
// PictureUploadHome.
namespace platform::ui {
class ViewController;
}
class PostNewTopicRequest;

class PictureUploadHome {
public:
    virtual ~PictureUploadHome() = default;
    // Called after the upload page has returned to this screen.
    virtual void uploadTopicSuccess() = 0;
};

namespace composer {

// Pops `from`'s navigation stack as above; true when it went back to `homeVC` itself.
bool returnToHome(platform::ui::ViewController& from, const PostNewTopicRequest& request, bool animated);

}  // namespace composer

#pragma once
// Where a picture post (a wallpaper or DIY post, `discusstype` 2) opens from the community's
// lists. The wallpaper part installs the screen maker; until it does, the post opens as the
// registry's WallPaperDIYDetail screen by its id. Main thread only.
#include <functional>
#include <memory>

class CommunityItem;

namespace platform::ui {
class ViewController;
}

class PicturePostRoute {
public:
    using Maker = std::function<std::shared_ptr<platform::ui::ViewController>(const std::shared_ptr<CommunityItem>& post)>;

    PicturePostRoute() = delete;
    // Installs (or, with an empty maker, removes) the screen maker for picture posts.
    static void setPostPageMaker(Maker maker);
    // The screen of the post; none without a post.
    static std::shared_ptr<platform::ui::ViewController> postPageWithItem(const std::shared_ptr<CommunityItem>& post);
};

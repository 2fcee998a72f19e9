#pragma once
// The way from a list that shows picture posts (a circle's topic list, a user's page) to the
// picture post page, which the wallpaper screens build later in the build order: they fill the
// slot at start. An empty slot makes no screen, and the caller opens the registry's page by id.
// Main thread only.
#include <functional>
#include <memory>

class CommunityItem;
namespace platform::ui {
class ViewController;
}

class PicturePostRouter {
public:
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    // The page of a published picture post, the record itself handed over; `circleWallPaper` offers
    // saving its picture (the wallpaper board's posts).
    using PicturePostPage = std::function<Screen(std::shared_ptr<CommunityItem> item, bool circleWallPaper)>;

    PicturePostRouter() = delete;

    static void setPicturePostPage(PicturePostPage page) { slot() = std::move(page); }
    // The slot's screen, or none when the slot is empty.
    static Screen picturePostPage(std::shared_ptr<CommunityItem> item, bool circleWallPaper = false) {
        return slot() ? slot()(std::move(item), circleWallPaper) : nullptr;
    }

private:
    static PicturePostPage& slot() {
        static PicturePostPage page;
        return page;
    }
};

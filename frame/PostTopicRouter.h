#pragma once
// The way from a screen that starts a post (a circle's topic list) to the post-type chooser, which
// the posting screens build later in the build order: they fill the slot; while it is empty a tap
// on a post button opens nothing. Main thread only.
#include <functional>
#include <memory>

#include "core/net/PostNewTopicRequest.h"

namespace platform::ui {
class ViewController;
}

class PostTopicRouter {
public:
    // Shows the chooser over `homeVC` for the request (V3PostTopicView::showPostTopicViewWithHomeVc).
    using ShowPostTopicView = std::function<void(const std::shared_ptr<platform::ui::ViewController>& homeVC,
                                                 const std::shared_ptr<PostNewTopicRequest>& postTopicRequest)>;

    PostTopicRouter() = delete;

    static void setShowPostTopicView(ShowPostTopicView show) { slot() = std::move(show); }
    // False when nothing fills the slot (nothing is shown then).
    static bool showPostTopicViewWithHomeVc(const std::shared_ptr<platform::ui::ViewController>& homeVC,
                                            const std::shared_ptr<PostNewTopicRequest>& postTopicRequest) {
        if (!slot()) return false;
        slot()(homeVC, postTopicRequest);
        return true;
    }

private:
    static ShowPostTopicView& slot() {
        static ShowPostTopicView show;
        return show;
    }
};

#pragma once
// A post being composed, as it travels from the screen that starts it (a circle list, a comic's
// detail page, the wallpaper or DIY board) through the posting menu and a composer to
// CommunityNetworkHelper::postTopicWithRequest. Shared by those screens; made empty and filled
// field by field. A text that was never set stays absent and is left out of the post.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class ViewController;
}

class PostNewTopicRequest {
public:
    // Community kind of the target: "1" general, "2" comic circles, "3" wallpapers, "4" DIY,
    // "6" themes. The post is refused without one.
    std::optional<std::string> communityId;
    std::optional<std::string> communitysectionid;  // the target circle's id (circles only)
    std::optional<std::string> communityvalue;      // the reviewed comic's id (book reviews)
    std::optional<std::string> content;
    std::optional<std::string> title;
    std::optional<std::string> gradescore;          // a review's star, counted from 1, as decimal text
    std::optional<std::string> discusstype;         // "0" picture-and-text, "1" book review, "2" picture post
    std::vector<std::string> images;                // JPEG data of each picture, in the order chosen
    // The screen that started the post: the posting menu shows over it and a composer returns to it
    // after a successful post. Held weakly: it is never reached once it is gone.
    std::weak_ptr<platform::ui::ViewController> homeVC;
    // Set by the comic detail page: after posting, the composer opens the comic's circle.
    bool goToDisscussVC = false;
};

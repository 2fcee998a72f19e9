#pragma once
// What opens the picture editor: the picture, where the editor returns to, and why it was opened.
#include <memory>

#include "platform/graphics/Image.h"

class PostNewTopicRequest;

struct DiyActivityItem {
    // The picture to edit.
    platform::Image image;
    // The index, among the navigation controller's child screens, of the screen to return to.
    long navIndex = 0;
    // The post being composed; none for a page shared from the reader.
    std::shared_ptr<PostNewTopicRequest> postTopicRequest;
    // True for a page shared from the reader, false for a picture post.
    bool shareForDevavev = false;

    bool isShareForDevavev() const { return shareForDevavev; }
};

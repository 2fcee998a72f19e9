/*
 * Stores the factories for the upload page and the crop step in one process-wide place and passes
 * the picture post page on to PicturePostRouter. Asking for a screen whose factory isn't set gives
 * null, which the caller has to check.
 */
#include "community/post/PostPictureRouter.h"

#include <utility>

#include "core/net/CommunityItem.h"
#include "core/net/PostNewTopicRequest.h"
#include "platform/ui/ViewController.h"

namespace {

struct Slots {
    PostPictureRouter::UploadPage upload;
    PostPictureRouter::CropStep crop;
};

// The store is created on first use, so a slot can be filled during static initialisation whatever
// the order of the source files.
Slots& slots() {
    static Slots s;
    return s;
}

}  // namespace

void PostPictureRouter::setUploadPage(UploadPage page) { slots().upload = std::move(page); }
void PostPictureRouter::setPicturePostPage(PicturePostPage page) { PicturePostRouter::setPicturePostPage(std::move(page)); }
void PostPictureRouter::setCropStep(CropStep step) { slots().crop = std::move(step); }

PostPictureRouter::Screen PostPictureRouter::uploadPage(std::shared_ptr<PostNewTopicRequest> request,
                                                        platform::Image picture, std::function<void()> finishedUpload) {
    const auto& slot = slots().upload;
    // With an empty slot the arguments are dropped on return, and finishedUpload is never run.
    return slot ? slot(std::move(request), std::move(picture), std::move(finishedUpload)) : nullptr;
}

PostPictureRouter::Screen PostPictureRouter::picturePostPage(std::shared_ptr<CommunityItem> item, bool circleWallPaper) {
    return PicturePostRouter::picturePostPage(std::move(item), circleWallPaper);
}

PostPictureRouter::Screen PostPictureRouter::cropStep(platform::Image image, std::shared_ptr<PostNewTopicRequest> request,
                                                      long navIndex) {
    const auto& slot = slots().crop;
    return slot ? slot(std::move(image), std::move(request), navIndex) : nullptr;
}

void PostPictureRouter::resetForTesting() {
    slots() = Slots{};
    // This slot lives in PicturePostRouter, so replacing the local store doesn't reach it.
    PicturePostRouter::setPicturePostPage({});
}

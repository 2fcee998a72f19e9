/*
 * Gives PostPictureRouter a factory that creates an UploadTopicVC and fills in its request,
 * picture and finish callback before returning it, since the page reads the picture when its view
 * loads.
 */
#include "diy/post/DiyPostScreens.h"

#include <utility>

#include "community/post/PostPictureRouter.h"
#include "diy/post/UploadTopicVC.h"

void registerDiyPostScreens() {
    PostPictureRouter::setUploadPage([](std::shared_ptr<PostNewTopicRequest> request, platform::Image picture,
                                        std::function<void()> finishedUpload) -> PostPictureRouter::Screen {
        auto page = std::make_shared<UploadTopicVC>();
        page->request = std::move(request);
        page->uploadImage = std::move(picture);
        page->finishedUpload = std::move(finishedUpload);
        return page;
    });
}

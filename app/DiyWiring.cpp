#include "app/DiyWiring.h"

#include "community/post/PostPictureRouter.h"
#include "diy/editor/AdjustImageRatioVC.h"
#include "diy/editor/DiyActivityShareEditor.h"
#include "diy/stamp/StampPackStartUp.h"

void wireDiy() {
    PostPictureRouter::setCropStep([](platform::Image image, std::shared_ptr<PostNewTopicRequest> request, long navIndex) {
        auto step = std::make_shared<AdjustImageRatioVC>();
        step->setImage(image);
        step->postTopicRequest = std::move(request);
        step->navIndex = navIndex;
        return std::static_pointer_cast<platform::ui::ViewController>(step);
    });
    DiyShareEditor::setShared(std::make_shared<DiyActivityShareEditor>());
    // What killed pack downloads and deletes left is gone before the sticker panel lists packs.
    stamp::tidyStampPacksAtStartUp();
}

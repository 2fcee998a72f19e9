#pragma once
// The post-type chooser every new-post button leads to. For the book review circle (community 2,
// circle 2) it opens the comic picker straight away; otherwise it lays a full-screen panel over the
// application's window with three kinds of post: picture-and-text (the topic composer), book review
// (the comic picker) and doodle (a picture from the album or the camera, which goes to the wallpaper
// upload page for community 3, else to the crop step of the picture editor). For the wallpaper and
// DIY boards themselves ((3, 3) and (4, 4)) the panel stays hidden and only the picture source sheet
// opens. The chooser sets the request's `discusstype`: "0" picture-and-text, "1" book review, "2"
// doodle. At most one chooser lies in the window; every cancel removes it.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class ViewController;
}  // namespace platform::ui
class PostNewTopicRequest;

class V3PostTopicView : public platform::ui::View,
                        public platform::ui::ActionSheetDelegate,
                        public platform::ui::ImagePickerControllerDelegate,
                        public platform::ui::AlbumPickerControllerDelegate {
public:
    static constexpr const char* kEventId = "post_topic_related";
    static constexpr const char* kBookReviewLabel = "发书评贴";
    static constexpr const char* kPictureTextLabel = "发图文帖";
    static constexpr const char* kDoodleLabel = "发涂鸦帖";
    static constexpr const char* kNoPicture = "获取图片失败，请稍后再试";
    // The picture sheet's button titles ("相册", "拍照", "取消").
    static const platform::Color kPictureSheetTitleColor;
    // The panel's three kind buttons carry these tags (scripts find them by tag: their titles are
    // labels beside them).
    static constexpr long kPicButtonTag = 3101;
    static constexpr long kBookReviewButtonTag = 3102;
    static constexpr long kDiyButtonTag = 3103;
    // The picture source sheet's buttons.
    enum SheetButton { kAlbumButton = 0, kCameraButton = 1, kCancelButton = 2 };

    static void showPostTopicViewWithHomeVc(const std::shared_ptr<platform::ui::ViewController>& homeVC,
                                            std::shared_ptr<PostNewTopicRequest> postTopicRequest);
    // A chooser made as its layout describes it, for the screen and the request.
    static std::shared_ptr<V3PostTopicView> createWithXib(const std::shared_ptr<platform::ui::ViewController>& homeVC,
                                                          std::shared_ptr<PostNewTopicRequest> postTopicRequest);
    // The choosers lying in the application's window.
    static std::vector<std::shared_ptr<V3PostTopicView>> choosersInWindow();

    V3PostTopicView();

    // The panel's buttons.
    void picButtonTapped();
    void bookReviewButtonTapped();
    void diyButtonTapped();
    void cancelButtonTapped() { removeFromSuperview(); }
    // Opens the wallpaper upload page for a picture.
    void uploadTopicWithImage(const platform::Image& image);
    // The picture source sheet ("相册", "拍照", "取消"), shown in the home screen's view.
    void showPictureSourceSheet();

    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void imagePickerController(platform::ui::ImagePickerController&, const platform::ui::ImagePickerMediaInfo&) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController&) override;
    void assetPickerController(platform::ui::AlbumPickerController&,
                               const std::vector<platform::ui::AlbumAsset>& assets) override;
    void assetPickerControllerDidCancel(platform::ui::AlbumPickerController&) override;

    std::string className() const override { return "V3PostTopicView"; }

    std::weak_ptr<platform::ui::Button> picButton, bookReviewButton, diyButton, cancelButton;
    std::weak_ptr<platform::ui::ViewController> homeVC;
    std::shared_ptr<PostNewTopicRequest> postTopicRequest;

private:
    void buildPanel();
    void openCamera();
    void openAlbum();
    void pictureChosen(const platform::Image& image);
    std::shared_ptr<V3PostTopicView> self();
};

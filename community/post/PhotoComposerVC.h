#pragma once
// What the topic composer and the book review composer share: a post request to complete, a strip
// of up to six photos from the camera or the album, the publish button with its spinner, the login
// check, sending through CommunityNetworkHelper, and the way back after a post.
//
// Album photos decode off the main loop under a grey box with a spinner, the form frozen meanwhile;
// a file that is not a picture, or one over the pixel budget, is left out. Sending hides the publish
// button until the answer, so a post goes out once; a failure shows "发帖失败" and keeps the form.
// After a success the composer returns to the request's `homeVC` while that is on the navigation
// stack, else to the screen under the composer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseVC.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/ImagePickerController.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
}  // namespace platform::ui
class PhotoThumbnailView;
class PostNewTopicRequest;

class PhotoComposerVC : public BaseVC,
                        public platform::ui::ImagePickerControllerDelegate,
                        public platform::ui::AlbumPickerControllerDelegate {
public:
    static constexpr const char* kPlaceholder = "请输入话题内容，500字以内哦~喵~";
    static constexpr const char* kTooManyPhotos = "一次最多发布6张图片！";
    static constexpr const char* kEmptyPost = "发布内容不能都为空！";
    static constexpr const char* kPosted = "发帖成功";
    static constexpr const char* kPostFailed = "发帖失败";

    // The publish item: a 34 × 44 container holding "发布" and a grey spinner at (0, 12, 20, 20).
    void setRightNavigationBarItem() override;

    // The picture buttons: with six photos the toast "一次最多发布6张图片！" and nothing opens.
    void openSystemPhotoAlbum();
    void openSystemCarmera();
    bool isNumberOfPhotosArrivedMax() const;

    // A photo added after the last one, and one removed by its delete button's tag.
    void addPhotoToPhotoViewWithImage(const platform::Image& image);
    void removePhotoFromPhotoViewWithSender(long tag);
    // Each photo as JPEG data at quality 0.0, in order.
    std::vector<std::string> publishPhotos() const;
    std::size_t numberOfPhotos() const;

    // The album's conversion is running (the grey box is up).
    bool isImportingPhotos() const { return !loadingBox_.expired(); }
    // A post is on its way (the publish button is hidden).
    bool isSending() const { return sending_; }

    void imagePickerController(platform::ui::ImagePickerController&, const platform::ui::ImagePickerMediaInfo&) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController&) override;
    void assetPickerController(platform::ui::AlbumPickerController&,
                               const std::vector<platform::ui::AlbumAsset>& assets) override;
    void assetPickerControllerDidCancel(platform::ui::AlbumPickerController&) override;

    std::weak_ptr<platform::ui::View> photosView;
    std::shared_ptr<platform::ui::Button> rightButton;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;

protected:
    // The thumbnail kind of the composer.
    virtual std::shared_ptr<PhotoThumbnailView> makeThumbnail(const platform::Image& image) const = 0;
    // The publish button's action.
    virtual void publish() = 0;
    // The view frozen while album photos decode, and the one frozen while a post is on its way.
    virtual std::shared_ptr<platform::ui::View> importFrozenView() const = 0;
    virtual std::shared_ptr<platform::ui::View> sendingFrozenView() const = 0;
    // Called when a post succeeded, after the toast: the composer leaves.
    virtual void leaveAfterPosting(const PostNewTopicRequest& request);

    // The checks before a post: the keyboard goes down; nobody signed in pushes the login screen;
    // without a title, a text or a photo the toast "发布内容不能都为空！". The photos' data when the
    // post may go, nothing otherwise (the form stays as it is).
    std::optional<std::vector<std::string>> preparePost(const std::string& title, const std::string& text);
    // Sends the completed request (its pictures, title and text set by the composer).
    void send(std::shared_ptr<PostNewTopicRequest> request);
    // Pops to `homeVC` while it is on the stack, else to the screen under this one.
    void returnToHome(const PostNewTopicRequest& request, bool animated);

private:
    // False, with the toast "一次最多发布6张图片！", when the strip is full; else the keyboard goes down.
    bool mayAddPhotos();
    void finishSending(bool posted, const std::shared_ptr<PostNewTopicRequest>& request);
    void addConvertedPhotos(const std::vector<platform::Image>& images);

    bool sending_ = false;
    std::weak_ptr<platform::ui::View> loadingBox_;
};

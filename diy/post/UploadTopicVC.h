#pragma once
// "图片描述": the last step of posting one picture with a short text to a board or a circle. The
// picture shows under the text; "发布" (after the login check) sends the text as typed and the
// picture as the post's only image, JPEG at quality 0.0, through the community's post request.
// A post counts as sent unless the answer brings an error text (an answer without a result, a 200
// with empty info, is a post the server took); an error shows "上传失败，请稍后再试" and gives the
// form back with its text. After a post the page runs
// `finishedUpload`, returns to the request's `homeVC` (while that is still on the stack) and, when
// that screen wants to hear of it, tells it. The request stays the opener's: only its `content` and
// `images` are written.
#include <functional>
#include <memory>
#include <vector>

#include "frame/BaseVC.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/NotificationCenter.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class TextView;
}  // namespace platform::ui
class PostNewTopicRequest;

class UploadTopicVC : public BaseVC {
public:
    static constexpr const char* kTitle = "图片描述";
    static constexpr const char* kPlaceholder = "写下想说的话";
    static constexpr const char* kUploadFailed = "上传失败，请稍后再试";
    // The container's distance from the top of the screen.
    static constexpr double kContainerTop = 64;

    UploadTopicVC();
    ~UploadTopicVC() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The "发布" button and the spinner that takes its place while sending.
    void setRightNavigationBarItem() override;

    // The container ends at the top of the keyboard that is rising.
    void keyboardUp(const platform::Notification& notification);
    // Opens the login when nobody is signed in, else sends the post.
    void finishButtonClick();

    platform::Image uploadImage;
    std::shared_ptr<PostNewTopicRequest> request;
    std::function<void()> finishedUpload;

    std::weak_ptr<platform::ui::View> containerView;
    std::weak_ptr<platform::ui::TextView> textView;
    std::weak_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::Button> finishButton;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView;

private:
    void buildForm();
    void setSending(bool sending);
    void uploadFinished(bool posted);

    std::unique_ptr<platform::NotificationCenter::Token> keyboardObserver_;
    bool opened_ = false;
};

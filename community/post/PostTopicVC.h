#pragma once
// "新话题": a picture-and-text post with a title, a text and up to six photos from the camera or
// the album, sent as discusstype "0" to the community and circle the request names. The text's hint
// is a placeholder, never part of the text. Any one of title, text or photo is enough to publish
// (texts are not trimmed); none shows "发布内容不能都为空！". After a success the composer pops to
// the root and posts "kPostTopicVCDidPop" when the request asks to go to the circle, else returns
// to `homeVC` (or the screen under the composer when that is gone).
#include <memory>

#include "community/post/PhotoComposerVC.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::ui {
class ScrollView;
}
class PostNewTopicRequest;

class PostTopicVC : public PhotoComposerVC,
                    public platform::ui::TextFieldDelegate,
                    public platform::ui::TextViewDelegate {
public:
    static constexpr const char* kTitle = "新话题";
    static constexpr const char* kDidPopNotification = "kPostTopicVCDidPop";

    explicit PostTopicVC(std::shared_ptr<PostNewTopicRequest> request);
    ~PostTopicVC() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void publishNewTopic();
    // Both fields give up the keyboard.
    void hiddenKeyboard();
    // The text view's height for this screen (125, 145, 190, 230 on the phones, 300 on a tablet).
    static double textViewHeight();

    bool textFieldShouldReturn(platform::ui::TextField&) override;

    std::shared_ptr<PostNewTopicRequest> postTopicRequest;
    std::weak_ptr<platform::ui::ScrollView> topicScrollView;
    std::weak_ptr<platform::ui::View> contentView, titleView;
    std::weak_ptr<platform::ui::TextField> topicTitleTextField;
    std::weak_ptr<platform::ui::TextView> topicContentTextView;
    std::weak_ptr<platform::ui::Button> photoAlbumButton, carmeraButton;

protected:
    std::shared_ptr<PhotoThumbnailView> makeThumbnail(const platform::Image& image) const override;
    void publish() override { publishNewTopic(); }
    std::shared_ptr<platform::ui::View> importFrozenView() const override { return contentView.lock(); }
    std::shared_ptr<platform::ui::View> sendingFrozenView() const override { return contentView.lock(); }
    void leaveAfterPosting(const PostNewTopicRequest& request) override;

private:
    void buildForm();
};

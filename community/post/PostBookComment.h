#pragma once
// "发布书评": a review of one comic with a title (the comic's name at first), a grade of one to five
// stars (three at first), a text and up to six pictures, sent as discusstype "1" with the comic's id
// as "communityvalue" and the grade as "gradescore". While the composer is on screen its attachment
// bar lies in the key window and rides on top of the keyboard; its book button opens the comic picker
// for a name, which comes back appended to the text as "《name》". The text's hint is a placeholder,
// never part of the text. Publishing needs a title, a text or a picture; after a success the composer
// returns to `homeVC` (or the screen under it when that is gone).
#include <memory>
#include <vector>

#include "community/post/PhotoComposerVC.h"
#include "core/net/SearchBookItem.h"
#include "platform/runtime/NotificationCenter.h"

namespace platform::ui {
class TextField;
class TextView;
}  // namespace platform::ui
class PostBookCommentView;

class PostBookComment : public PhotoComposerVC {
public:
    static constexpr const char* kTitle = "发布书评";
    static constexpr int kStars = 5;

    ~PostBookComment() override;

    void setItem(std::shared_ptr<SearchBookItem> i) { item = std::move(i); }
    void setRequest(std::shared_ptr<PostNewTopicRequest> r) { request = std::move(r); }
    std::shared_ptr<SearchBookItem> item;
    std::shared_ptr<PostNewTopicRequest> request;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // A star's touch-down: the stars up to it light and the grade becomes its position from 1.
    void chooseGrade(std::size_t index);
    void publishBookComment();
    // Opens the comic picker for a name to append.
    void chooseBook();

    long gradeScore = 3;
    double textViewConstant = 0;
    std::weak_ptr<platform::ui::View> containerView;
    std::weak_ptr<platform::ui::TextField> bookTitle;
    std::vector<std::weak_ptr<platform::ui::Button>> gradeCollections;
    std::weak_ptr<platform::ui::TextView> commentContent;
    std::shared_ptr<PostBookCommentView> functionView;
    const std::shared_ptr<platform::ui::Button>& publishButton() const { return rightButton; }

protected:
    std::shared_ptr<PhotoThumbnailView> makeThumbnail(const platform::Image& image) const override;
    void publish() override { publishBookComment(); }
    std::shared_ptr<platform::ui::View> importFrozenView() const override { return containerView.lock(); }
    std::shared_ptr<platform::ui::View> sendingFrozenView() const override;

private:
    void buildForm();
    void observe();
    void keyboardWillChange(const platform::Notification& note, bool showing);
    void bookNamePicked(const platform::Notification& note);

    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
    bool focusTextOnAppear_ = true;
};

#pragma once
// The one-line reply input of a topic list, a topic page and a picture post page: a `ReplyView`
// kept just below the screen that rises above the keyboard while it is up, and a transparent cover
// under the navigation band that puts the keyboard away when tapped. It sends the typed text as a
// reply to the target its owner bound last (a post, or a record made from a reply), drives the send
// button and the spinner, and shows the three reply messages: an empty text is refused with
// "请输入回复内容" above the keyboard; a failure keeps the keyboard and the text; an accepted reply
// clears the text (unless the owner keeps it), lowers the keyboard, posts the owner's reply
// notification and calls `replied` before "回复成功" shows.
//
// The screen's view owns the views; the screen owns the bar. Callbacks hold the bar weakly and do
// nothing once it is gone. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net/CommunityItem.h"
#include "platform/runtime/NotificationCenter.h"

class ReplyView;
namespace platform::ui {
class View;
}  // namespace platform::ui

class TopicReplyBar : public std::enable_shared_from_this<TopicReplyBar> {
public:
    static constexpr const char* kEmptyReply = "请输入回复内容";
    static constexpr const char* kReplied = "回复成功";
    static constexpr const char* kReplyFailed = "回复失败，请稍后再试";
    static constexpr double kMessageSeconds = 1.0;

    struct Options {
        // The cover's top: the height of the navigation band.
        double coverTop = 64;
        // The text starts empty each time the keyboard rises.
        bool emptiesTextOnRise = false;
        // The text stays in the input after an accepted reply (otherwise it is cleared).
        bool keepsTextAfterReply = false;
        // The answer's two messages show above the keyboard as the empty-text one does; otherwise
        // they show in the screen's view.
        bool answerMessagesAboveKeyboard = false;
        // Every message shows over the key window (which holds the keyboard on this platform); this
        // wins over the two placements above.
        bool messagesOverKeyWindow = false;
        // Posted after an accepted reply, before `replied`, with the target's decimal id under
        // `community::kItemIdKey`; none when empty.
        const char* repliedNotification = nullptr;
    };

    // Adds the cover (hidden) and the bar (below the screen) to the screen's view and starts
    // following the keyboard.
    static std::shared_ptr<TopicReplyBar> install(const std::shared_ptr<platform::ui::View>& screenView, Options options);
    ~TopicReplyBar();

    // Called with the target's decimal id after the server accepted a reply.
    std::function<void(const std::string& targetId)> replied;
    // Called after a tap on the cover has put the keyboard away.
    std::function<void()> coverTapped;

    // The send button now replies to this target: the topic itself (`toTopic`) or a reply.
    void bindTarget(std::shared_ptr<CommunityItem> target, bool toTopic);
    // The text view takes the keyboard: the bar rises with it.
    void beginEditing();
    // The cover's tap: while the keyboard is up, the text view lets it go and the cover hides.
    void hideKeyBoard();
    // The send button's action, with the typed text.
    void send(const std::string& text);

    bool keyboardShow() const { return keyboardShow_; }
    std::shared_ptr<ReplyView> replyView() const { return replyView_.lock(); }
    std::shared_ptr<platform::ui::View> coverView() const { return coverView_.lock(); }
    const std::shared_ptr<CommunityItem>& target() const { return target_; }

private:
    TopicReplyBar() = default;
    void keyboardUp(const platform::Notification& notification);
    void keyboardDown();
    void moveBarTo(double y, bool restoreSendButton);
    void showMessage(const std::string& text, bool aboveKeyboard);

    Options options_;
    bool keyboardShow_ = false;
    std::shared_ptr<CommunityItem> target_;
    bool toTopic_ = true;
    std::weak_ptr<platform::ui::View> screenView_;
    std::weak_ptr<ReplyView> replyView_;
    std::weak_ptr<platform::ui::View> coverView_;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
};

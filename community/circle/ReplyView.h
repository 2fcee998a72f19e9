#pragma once
// The reply input bar at the bottom of a topic list or a post page: a text view with the
// placeholder " 回复楼主：", a send button whose colour tells whether there is text, and a spinner
// where the send button stands. The send button hands the typed text, unchanged, to
// `replyDiscuss`; the owner checks it and asks the bar to send it (`sendReply`), which drives the
// spinner and the button. On a page the bar waits below the screen's bottom edge, rises above the
// keyboard, and has a cover over the page that takes a tap while the keyboard is up. Built from its
// interface description. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
}  // namespace platform::ui

class CommunityItem;

class ReplyView : public platform::ui::View, public platform::ui::TextViewDelegate {
public:
    static constexpr const char* kPlaceholder = " 回复楼主：";
    static constexpr double kHeight = 48;

    // The bar its interface description builds.
    static std::shared_ptr<ReplyView> inputReplyView();
    // A bar for a page: added to `host` just below the screen's bottom edge, over a hidden cover
    // from `coverTop` down that calls `coverTapped` when tapped (the owner puts the keyboard away).
    static std::shared_ptr<ReplyView> installInputReplyView(platform::ui::View& host, double coverTop,
                                                            std::function<void()> coverTapped);

    // Called with the text view's text when the send button is tapped; may be empty.
    std::function<void(const std::string&)> replyDiscuss;

    // Moves the bar in 0.25 s to just above the keyboard that a will-show notification announces
    // (its "UIKeyboardFrameEndUserInfoKey" height), on a screen `screenHeight` points high, and
    // shows the cover.
    void riseAboveKeyboard(const platform::Notification& willShow, double screenHeight);
    // Moves the bar in 0.25 s to just below the screen's bottom edge, with the send button shown
    // again and the spinner stopped, and hides the cover.
    void dropBelowScreen(double screenHeight);

    // The record the replies answer until another is set: the post (`toPost`), or a record made
    // from a reply (its id and author).
    void setReplyTarget(std::shared_ptr<CommunityItem> target, bool toPost);
    const std::shared_ptr<CommunityItem>& replyTarget() const { return replyTarget_; }
    // Sends the text as a reply to the reply target, with the send button hidden and the spinner
    // running meanwhile; a failure brings the button back. `done` gets the error text (none on
    // success) and the target's id as text, on the main loop while the bar is there. Without a
    // target nothing is sent.
    void sendReply(const std::string& text,
                   std::function<void(const std::optional<std::string>& error, const std::string& targetId)> done);

    // Recolours the send button: red while there is text, grey while there is none.
    void textViewDidChange(platform::ui::TextView& textView) override;

    std::shared_ptr<platform::ui::TextView> textView() const { return textView_.lock(); }
    std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_.lock(); }
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView() const { return activityView_.lock(); }
    std::shared_ptr<platform::ui::View> coverView() const { return coverView_.lock(); }

    void drawRect(platform::GraphicsContext& context, const platform::ui::Rect& rect) override;
    std::string className() const override { return "ReplyView"; }

private:
    static void registerNib();
    void awakeFromNib();
    void refreshSendButton();

    std::weak_ptr<platform::ui::TextView> textView_;
    std::weak_ptr<platform::ui::Button> sendButton_;
    std::weak_ptr<platform::ui::ActivityIndicatorView> activityView_;
    std::weak_ptr<platform::ui::View> coverView_;
    std::shared_ptr<CommunityItem> replyTarget_;
    bool replyToPost_ = true;
};

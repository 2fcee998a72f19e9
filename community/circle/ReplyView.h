#pragma once
// The reply input bar at the bottom of a topic list or a post page: a text view with the
// placeholder " 回复楼主：", a send button whose colour tells whether there is text, and a spinner
// where the send button stands. The send button hands the typed text, unchanged, to
// `replyDiscuss`; the owner (`TopicReplyBar`) checks it, sends it and drives the spinner and the
// button. Built from its interface description. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
}  // namespace platform::ui

class ReplyView : public platform::ui::View, public platform::ui::TextViewDelegate {
public:
    static constexpr const char* kPlaceholder = " 回复楼主：";
    static constexpr double kHeight = 48;

    // The bar its interface description builds.
    static std::shared_ptr<ReplyView> inputReplyView();

    // Called with the text view's text when the send button is tapped; may be empty.
    std::function<void(const std::string&)> replyDiscuss;

    // Recolours the send button: red while there is text, grey while there is none.
    void textViewDidChange(platform::ui::TextView& textView) override;

    std::shared_ptr<platform::ui::TextView> textView() const { return textView_.lock(); }
    std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_.lock(); }
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityView() const { return activityView_.lock(); }

    void drawRect(platform::GraphicsContext& context, const platform::ui::Rect& rect) override;
    std::string className() const override { return "ReplyView"; }

private:
    static void registerNib();
    void awakeFromNib();
    void refreshSendButton();

    std::weak_ptr<platform::ui::TextView> textView_;
    std::weak_ptr<platform::ui::Button> sendButton_;
    std::weak_ptr<platform::ui::ActivityIndicatorView> activityView_;
};

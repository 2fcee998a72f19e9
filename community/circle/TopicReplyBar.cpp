/*
 * Adds a reply input and a tap cover to a screen's view, moves them with the keyboard and sends
 * the typed text. The keyboard's notifications drive all movement: showing or dropping the
 * keyboard only changes the first responder, and the notification that follows moves the bar and
 * updates `keyboardShow_`. A send reads the target bound at that moment, so `bindTarget` has to
 * come first, or the text goes nowhere. The send button and spinner change when a request leaves,
 * and come back either in the failure branch or when the keyboard goes down.
 */
#include "community/circle/TopicReplyBar.h"

#include "community/circle/ReplyView.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"

namespace ui = platform::ui;
using platform::Value;

// A null screen view still gives a bar, but one without views or keyboard observers; the other
// methods lock their weak view pointers and skip what is absent. The constructor is private, which
// rules out `std::make_shared` here.
std::shared_ptr<TopicReplyBar> TopicReplyBar::install(const std::shared_ptr<ui::View>& screenView, Options options) {
    std::shared_ptr<TopicReplyBar> bar(new TopicReplyBar());
    bar->options_ = options;
    bar->screenView_ = screenView;
    if (!screenView) return bar;
    const auto screen = platform::Screen::bounds();
    std::weak_ptr<TopicReplyBar> weak = bar;

    // The cover starts at `coverTop` but has the full screen height, so it reaches past the bottom
    // edge and leaves no gap above the input. It is added before the input, which therefore lies
    // over it and gets its own taps.
    auto cover = ui::make<ui::View>(ui::Rect{0, options.coverTop, screen.width, screen.height});
    cover->setHidden(true);
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto s = weak.lock();
        if (!s) return;
        s->hideKeyBoard();
        if (s->coverTapped) s->coverTapped();
    }));
    screenView->addSubview(cover);
    bar->coverView_ = cover;

    auto input = ReplyView::inputReplyView();
    // A top equal to the screen height puts the input just out of sight; `keyboardDown` returns it
    // to the same place.
    input->setFrame({0, screen.height, screen.width, ReplyView::kHeight});
    input->replyDiscuss = [weak](const std::string& text) {
        if (auto s = weak.lock()) s->send(text);
    };
    screenView->addSubview(input);
    bar->replyView_ = input;

    auto& centre = platform::NotificationCenter::defaultCenter();
    bar->observers_.push_back(centre.addObserver("UIKeyboardWillShowNotification", [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardUp(n);
    }));
    bar->observers_.push_back(centre.addObserver("UIKeyboardWillHideNotification", [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->keyboardDown();
    }));
    return bar;
}

TopicReplyBar::~TopicReplyBar() = default;

void TopicReplyBar::bindTarget(std::shared_ptr<CommunityItem> target, bool toTopic) {
    target_ = std::move(target);
    toTopic_ = toTopic;
}

// The bar is not moved here: taking first responder brings up the keyboard, and `keyboardUp` does
// the rest.
void TopicReplyBar::beginEditing() {
    if (auto input = replyView_.lock()) input->textView()->becomeFirstResponder();
}

void TopicReplyBar::hideKeyBoard() {
    // With the keyboard down there is nothing to dismiss, and the cover is already hidden.
    // Otherwise the bar itself sinks later, in `keyboardDown`.
    if (!keyboardShow_) return;
    if (auto input = replyView_.lock()) input->textView()->resignFirstResponder();
    if (auto cover = coverView_.lock()) cover->setHidden(true);
}

void TopicReplyBar::showMessage(const std::string& text, bool aboveKeyboard) {
    auto& box = CLMsgBox::sharedInstance();
    // This branch returns before the screen's view is looked up, so `aboveKeyboard` has no effect
    // on it.
    if (options_.messagesOverKeyWindow) {
        box.showHUDTextOnly(text, kMessageSeconds, nullptr);
        return;
    }
    auto view = screenView_.lock();
    if (aboveKeyboard) box.showHUDTextAboveKeyboard(text, kMessageSeconds, view);
    else box.showHUDTextOnly(text, kMessageSeconds, view);
}

// The empty check comes before the target check, so an empty text gets its message even when no
// target is bound. Only a zero-length string counts as empty; spaces are sent.
void TopicReplyBar::send(const std::string& text) {
    if (text.empty()) {
        showMessage(kEmptyReply, true);
        return;
    }
    // A target without an author names nobody to answer: nothing is sent.
    const auto target = target_;
    if (!target || target->userid == 0) return;
    auto input = replyView_.lock();
    // With the button hidden, it cannot be tapped again while the request runs.
    if (input) {
        input->sendButton()->setHidden(true);
        input->activityView()->startAnimating();
    }
    std::weak_ptr<TopicReplyBar> weak = weak_from_this();
    // The id is copied into the callback, so binding another target before the answer arrives does
    // not change which id is reported.
    const std::string targetId = std::to_string(target->identifer);
    NetworkService::postReplyWithDiscussId(
        targetId, text, std::to_string(target->userid), toTopic_ ? 1 : 0,
        [weak, targetId](const Value&, const std::optional<std::string>& error) {
            auto s = weak.lock();
            if (!s) return;
            auto input = s->replyView_.lock();
            const bool above = s->options_.answerMessagesAboveKeyboard;
            if (error) {
                // The keyboard and the text stay for another try.
                s->showMessage(kReplyFailed, above);
                // The keyboard stays up after a failure, so no hide notification will restore the
                // button; it has to be done here.
                if (input) {
                    input->activityView()->stopAnimating();
                    input->sendButton()->setHidden(false);
                }
                return;
            }
            // The button and spinner are not touched on success: giving up first responder lowers
            // the keyboard, and `keyboardDown` restores them.
            if (input) {
                if (!s->options_.keepsTextAfterReply) input->textView()->setText("");
                input->textView()->resignFirstResponder();
            }
            if (const char* name = s->options_.repliedNotification) {
                const Value info = {{community::kItemIdKey, targetId}};
                platform::NotificationCenter::defaultCenter().post(name, {}, &info);
            }
            if (s->replied) s->replied(targetId);
            s->showMessage(kReplied, above);
        });
}

// The bar's top is the screen height less the keyboard's height and the bar's own. On a 568-point
// screen with a 216-point keyboard that is 352 minus `ReplyView::kHeight`. Without a frame in the
// notification the height counts as 0, and the bar sits at the screen's bottom edge.
void TopicReplyBar::keyboardUp(const platform::Notification& notification) {
    keyboardShow_ = true;
    if (auto cover = coverView_.lock()) cover->setHidden(false);
    auto input = replyView_.lock();
    if (input && options_.emptiesTextOnRise) input->textView()->setText("");
    double height = 0;
    if (notification.userInfo && notification.userInfo->contains("UIKeyboardFrameEndUserInfoKey"))
        height = realOfValue((*notification.userInfo)["UIKeyboardFrameEndUserInfoKey"].value("height", Value(0))).value_or(0);
    moveBarTo(platform::Screen::bounds().height - height - ReplyView::kHeight, false);
}

void TopicReplyBar::keyboardDown() {
    keyboardShow_ = false;
    if (auto cover = coverView_.lock()) cover->setHidden(true);
    moveBarTo(platform::Screen::bounds().height, true);
}

// Changes only the vertical position, keeping x and size. `restoreSendButton` is true only on the
// way down, so a rising keyboard leaves a running spinner alone.
void TopicReplyBar::moveBarTo(double y, bool restoreSendButton) {
    std::weak_ptr<ReplyView> weakInput = replyView_;
    ui::View::animateWithDuration(0.25, [weakInput, y, restoreSendButton] {
        auto input = weakInput.lock();
        if (!input) return;
        auto frame = input->frame();
        frame.origin.y = y;
        input->setFrame(frame);
        if (restoreSendButton) {
            input->sendButton()->setHidden(false);
            input->activityView()->stopAnimating();
        }
    });
}

/*
 * Models an alert as state and callbacks, without drawing it. A shown alert joins a process-wide
 * list that owns it and keeps the order of showing, so the newest is at the back. A tap runs the
 * click callbacks and then the dismissal, which removes the alert from the list between the
 * delegate's "will" and "did" calls.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

namespace platform::ui {
namespace {

std::vector<std::shared_ptr<AlertView>>& shown() {
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        buttons_.push_back({*cancelButtonTitle, {}});
    }
    for (auto& t : otherButtonTitles) buttons_.push_back({t, {}});
}

// Gives the alert the shared ownership that show, tapButtonAtIndex and
// dismissWithClickedButtonIndex need for shared_from_this.
std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[index].title : std::string();
}

int AlertView::firstOtherButtonIndex() const {
    // Cancel can only be at 0, so the others start at 1 with it and at 0 without it; an alert with
    // only a cancel button answers -1.
    int first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

int AlertView::addButtonWithTitle(const std::string& title, std::function<void()> callback) {
    buttons_.push_back({title, std::move(callback)});
    // The new button goes last, so the indexes handed out earlier stay valid.
    return numberOfButtons() - 1;
}

void AlertView::show() {
    if (visible_) return;
    visible_ = true;
    shown().push_back(shared_from_this());
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    // Erasing from the list may release the last other reference, and members are still used after
    // it.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    // The delegate is locked anew, since the "will" call may have replaced or released it.
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::tapButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    // A copy is run, because the callback may add a button and so move the stored ones in memory.
    if (auto cb = buttons_[index].callback) cb();
    if (auto h = handler_) h(index);
    // Does nothing if one of the callbacks has already dismissed the alert.
    dismissWithClickedButtonIndex(index, true);
}

// Returns a copy, so a caller can dismiss alerts while going through it.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

std::shared_ptr<AlertView> AlertView::topAlert() { return shown().empty() ? nullptr : shown().back(); }

void AlertView::resetForTesting() {
    // Lets alerts owned elsewhere be shown again; delegates hear nothing of this.
    for (auto& a : shown()) a->visible_ = false;
    shown().clear();
}

}  // namespace platform::ui

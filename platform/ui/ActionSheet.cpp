/*
 * Models a sheet of buttons as state and callbacks. Showing a sheet puts it in a process-wide list
 * that owns it, a tap runs the click callbacks and then dismisses, and dismissing takes it off the
 * list between the "will" and "did" callbacks. The sheet must be owned by a shared_ptr, because
 * showing and dismissing use shared_from_this.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace platform::ui {
namespace {

std::vector<std::shared_ptr<ActionSheet>>& sheets() {
    static std::vector<std::shared_ptr<ActionSheet>> list;
    return list;
}

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(t);
    if (cancelButtonTitle) {
        // Taken before the push, so it is the last position: with a destructive button and two
        // others, the indexes are 0, 1 and 2, and cancel gets 3.
        cancelIndex_ = static_cast<int>(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

Color ActionSheet::buttonTitleColorAtIndex(int index) const {
    if (titleColor_) return *titleColor_;
    return index == destructiveIndex_ ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255);
}

int ActionSheet::firstOtherButtonIndex() const {
    int first = destructiveIndex_ == 0 ? 1 : 0;
    // With only a destructive and a cancel button, first is 1, which is the cancel index, so the
    // answer is -1.
    return first < numberOfButtons() && first != cancelIndex_ ? first : -1;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (visible_) return;
    visible_ = true;
    shownIn_ = view;
    sheets().push_back(shared_from_this());
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    // The list may hold the last reference; this one keeps the sheet alive through the "did"
    // callback.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    auto& list = sheets();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

void ActionSheet::tapButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    // The handler is copied, so it can call setHandler while it runs. If a callback has already
    // dismissed the sheet, the dismissal below does nothing.
    if (auto h = handler_) h(index);
    dismissWithClickedButtonIndex(index, true);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return sheets(); }

void ActionSheet::resetForTesting() {
    // Flags are cleared first, so a sheet still owned elsewhere can be shown again; no delegate is
    // told.
    for (auto& s : sheets()) s->visible_ = false;
    sheets().clear();
}

}  // namespace platform::ui

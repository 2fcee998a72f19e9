#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"

namespace platform::ui {

class ActionSheet;
class View;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int buttonIndex) { (void)buttonIndex; }
};

// A sheet of choices that rises from the bottom: the destructive button first, the other buttons
// next, the cancel button last. A tap on a button tells the delegate its index, runs the handler and
// dismisses the sheet. Tests answer it with `tapButtonAtIndex`.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;
    void setHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    // The colour of a button's title: the one set for every button, else the system's (red for the
    // destructive button, blue for the others).
    Color buttonTitleColorAtIndex(int index) const;
    void setButtonTitleColor(std::optional<Color> color) { titleColor_ = color; }

    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return visible_; }
    std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }
    void dismissWithClickedButtonIndex(int index, bool animated);
    void tapButtonAtIndex(int index);

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static void resetForTesting();

private:
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1, destructiveIndex_ = -1;
    long tag_ = 0;
    std::function<void(int)> handler_;
    std::optional<Color> titleColor_;
    bool visible_ = false;
    std::weak_ptr<View> shownIn_;
};

}  // namespace platform::ui

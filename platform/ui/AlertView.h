#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
};

// A system alert: title, message and buttons, the cancel button first (index 0) and the others
// after it. A tap on a button tells the delegate the button's index, runs that button's callback
// and the alert's handler, and dismisses the alert. Shown alerts stay alive until dismissed; tests
// find them with `visibleAlerts` and answer them with `tapButtonAtIndex`.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    enum class Style { Default, SecureTextInput, PlainTextInput };

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    Style alertViewStyle() const { return style_; }
    void setAlertViewStyle(Style s) { style_ = s; }
    // The text typed into a text-input alert.
    const std::string& inputText() const { return input_; }
    void setInputText(std::string t) { input_ = std::move(t); }

    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;
    // Adds a button; answers its index. The callback, if any, runs when it is tapped.
    int addButtonWithTitle(const std::string& title, std::function<void()> callback = {});
    // Runs with the tapped button's index, after the delegate and the button's own callback.
    void setHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    void show();
    bool isVisible() const { return visible_; }
    // Dismisses as if the button were chosen, without telling anyone it was clicked.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Test hook: a tap on button `index`. Out of range does nothing.
    void tapButtonAtIndex(int index);

    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // The alert shown last that is still visible, or none.
    static std::shared_ptr<AlertView> topAlert();
    static void resetForTesting();

private:
    struct Button {
        std::string title;
        std::function<void()> callback;
    };
    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<Button> buttons_;
    int cancelIndex_ = -1;
    long tag_ = 0;
    Style style_ = Style::Default;
    std::string input_;
    std::function<void(int)> handler_;
    bool visible_ = false;
};

}  // namespace platform::ui

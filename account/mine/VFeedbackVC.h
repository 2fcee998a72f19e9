#pragma once
// The form "求书&反馈": a request for a comic or feedback of at most 500 characters (UTF-16 units)
// and a QQ or mobile number, sent as the plain action "addfeedback". Return in the text moves on to
// the QQ field, return in the QQ field to the phone field, return in the phone field submits; the
// form scrolls the field being edited into view (not on an iPad). One submission sends one
// request: "提交" and the phone field's return do nothing while it is on its way. After a success
// the form closes itself 1 s after its message; after a failure it keeps what was typed.
#include <memory>
#include <optional>
#include <string>

#include "frame/BaseVC.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::ui {
class Button;
class Label;
class ScrollView;
}  // namespace platform::ui

class VFeedbackVC : public BaseVC, public platform::ui::TextViewDelegate, public platform::ui::TextFieldDelegate {
public:
    static constexpr std::size_t kMaxContentLength = 500;
    static constexpr double kQQFieldOffset = 130;
    static constexpr double kPhoneFieldOffset = 150;

    void viewDidLoad() override;
    void setRightNavigationBarItem() override;

    // Validates and sends the form (the "提交" button and the phone field's return key).
    void submit();
    // The message of the first rule the form breaks, or nothing when it may be sent.
    std::optional<std::string> validate() const;
    // A submission is on its way, or the form was sent and is closing.
    bool isSubmitting() const { return submitting_; }

    bool textViewShouldChangeTextInRange(platform::ui::TextView&, std::size_t location, std::size_t length,
                                         const std::string& replacement) override;
    void textViewDidBeginEditing(platform::ui::TextView&) override;
    void textFieldDidBeginEditing(platform::ui::TextField&) override;
    bool textFieldShouldReturn(platform::ui::TextField&) override;

    // The form's parts; the view hierarchy holds them.
    std::weak_ptr<platform::ui::ScrollView> scrollView;
    std::weak_ptr<platform::ui::View> assitantView;
    std::weak_ptr<platform::ui::TextView> textView;
    std::weak_ptr<platform::ui::TextField> qqTextField, phoneTextField;
    std::weak_ptr<platform::ui::Label> lastLabel1, lastLabel2, qqGroupLabel;
    std::weak_ptr<platform::ui::Button> submitButton;

private:
    void buildForm();
    void scrollFormTo(double offset);
    void showMessage(const std::string& text);
    void finishSubmission(const std::optional<std::string>& error);

    bool submitting_ = false;
};

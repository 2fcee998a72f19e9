/*
 * Lays out the form in code, moves the focus and scroll position from input to input, and sends
 * what was typed. The bar button and the phone field's return key both end in submit, which runs
 * validate, sets submitting_ and posts the request. The reply goes to finishSubmission, which
 * either unlocks the form for another try or leaves it locked and closes the screen. The views are
 * held through weak pointers, so each use locks them first.
 */
#include "account/mine/VFeedbackVC.h"

#include "account/mine/SupportContacts.h"
#include "core/net/NetHTTPServer.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ConfigDefine.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/NSObjectBlock.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;
using platform::Value;

namespace {

constexpr const char* kTitle = "求书&反馈";
constexpr const char* kPlaceholder = "请输入求书或反馈内容，500字以内哦~喵~";
constexpr const char* kClosingText =
    "我们会尽快处理您的求书和反馈，处理结果将通过QQ或短信告诉您。找不到想看的漫画，也欢迎加群告诉我们。";

std::shared_ptr<ui::Label> closingLabel(const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(kClosingText);
    // Zero lifts the limit on lines, so the text wraps within whatever frame the label is given.
    label->setNumberOfLines(0);
    label->setFont(Font::systemFontOfSize(13));
    label->setTextColor(Color::rgb(150, 150, 150));
    return label;
}

std::shared_ptr<ui::TextField> field(const ui::Rect& frame, const std::string& placeholder,
                                     ui::TextField::KeyboardType keyboard, ui::TextField::ReturnKey returnKey) {
    auto f = ui::make<ui::TextField>(frame);
    f->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    f->setPlaceholder(placeholder);
    f->setFont(Font::systemFontOfSize(15));
    f->setTextColor(Color::rgb(53, 53, 53));
    f->setKeyboardType(keyboard);
    f->setReturnKeyType(returnKey);
    return f;
}

}  // namespace

void VFeedbackVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle(kTitle);
    buildForm();

    endEditingOnTapOutsideInputs();
}

void VFeedbackVC::setRightNavigationBarItem() {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 60, 40});
    button->setTitle("提交", ui::ControlStates::Normal);
    button->setTitleColor(Color::black(), ui::ControlStates::Normal);
    // The screen's navigation item holds this button and with it the handler; a strong pointer
    // here would make the screen keep itself alive.
    std::weak_ptr<VFeedbackVC> weak = std::static_pointer_cast<VFeedbackVC>(shared_from_this());
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->submit();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    submitButton = button;
}

// The form as its interface description lays it out: the scroll view below the bar, a content view
// of the screen's size, the text, the two fields, the closing text and the support group.
void VFeedbackVC::buildForm() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, 64, W, H - 64});
    // Width 0 leaves nothing to scroll sideways. The height H is 64 more than the visible part, so
    // the form can be dragged up a little.
    scroll->setContentSize({0, H});
    scroll->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(scroll);
    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, H});
    scroll->addSubview(content);

    // The frames below are fixed and depend on each other: the text ends at 165, the QQ field
    // covers 180 to 220, the phone field 230 to 270, and the closing text starts at 285.
    auto text = ui::make<ui::TextView>(ui::Rect{15, 15, W - 30, 150});
    text->setPlaceholder(kPlaceholder);
    text->setPlaceholderColor(Color::rgb(206, 206, 206));
    text->setTextColor(Color::rgb(53, 53, 53));
    text->setFont(Font::systemFontOfSize(17));
    text->setTextContainerInset({4, 4, 4, 4});
    text->setBackgroundColor(Color::white());
    text->layer().setCornerRadius(5);
    text->layer().setBorderWidth(1);
    text->layer().setBorderColor(Color::rgb(226, 226, 226));
    content->addSubview(text);

    auto qq = field({15, 180, W - 30, 40}, "QQ号", ui::TextField::KeyboardType::NumberPad, ui::TextField::ReturnKey::Next);
    auto phone =
        field({15, 230, W - 30, 40}, "手机号", ui::TextField::KeyboardType::PhonePad, ui::TextField::ReturnKey::Send);
    content->addSubview(qq);
    content->addSubview(phone);

    // The narrow screens of the 3.5- and 4-inch phones show the closing text in a taller label.
    auto last1 = closingLabel({15, 285, W - 30, 40});
    auto last2 = closingLabel({15, 285, W - 30, 60});
    // Both labels are built at the same place, and exactly one of them is visible.
    const bool narrow = M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen();
    last1->setHidden(narrow);
    last2->setHidden(!narrow);
    content->addSubview(last1);
    content->addSubview(last2);

    // Starts below the taller closing label, which ends at 285 + 60 = 345, so the line fits either
    // variant without moving.
    auto group = ui::make<ui::Label>(ui::Rect{15, 350, W - 30, 20});
    group->setText(std::string("Q群：") + kSupportQQGroup);
    group->setFont(Font::systemFontOfSize(14));
    group->setTextColor(Color::rgb(53, 53, 53));
    content->addSubview(group);

    auto self = std::static_pointer_cast<VFeedbackVC>(shared_from_this());
    text->setTextViewDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    qq->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    phone->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));

    // The members are weak, and the local pointers end with this method. A part stays alive only
    // because it was added to the view hierarchy above.
    scrollView = scroll;
    assitantView = content;
    textView = text;
    qqTextField = qq;
    phoneTextField = phone;
    lastLabel1 = last1;
    lastLabel2 = last2;
    qqGroupLabel = group;
}

// Tests the text, its length and then the contact fields, and stops at the first failure. A view
// that no longer exists counts as empty.
std::optional<std::string> VFeedbackVC::validate() const {
    auto text = textView.lock();
    if (!text || text->text().empty()) return std::string("请填写反馈内容");
    // The limit is inclusive: 500 units pass and 501 fail. A common Chinese character is one unit,
    // while most emoji take two or more, so fewer of those fit.
    if (platform::utf16Length(text->text()) > kMaxContentLength) return std::string("内容在500字以哦~");
    auto qq = qqTextField.lock();
    auto phone = phoneTextField.lock();
    // One filled field is enough; the message appears only when both are empty.
    if ((!qq || qq->text().empty()) && (!phone || phone->text().empty())) return std::string("QQ和手机号至少填一项");
    return std::nullopt;
}

void VFeedbackVC::showMessage(const std::string& text) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, 1.0, view());
}

void VFeedbackVC::scrollFormTo(double offset) {
    if (auto scroll = scrollView.lock()) scroll->setContentOffset({0, offset}, true);
}

void VFeedbackVC::submit() {
    if (submitting_) return;
    if (auto message = validate()) {
        showMessage(*message);
        return;
    }
    scrollFormTo(0);
    auto qq = qqTextField.lock();
    auto phone = phoneTextField.lock();
    if (qq) qq->resignFirstResponder();
    if (phone) phone->resignFirstResponder();

    // Set after validation, so a rejected form stays usable, and before the request, so that
    // finishSubmission finds it set however soon the reply comes.
    submitting_ = true;
    Value params = Value::object();
    // The lock is used without a test because validate lets the form through only while the text
    // view exists.
    params["content"] = textView.lock()->text();
    // A field left blank is sent as an empty text; the key is not left out.
    params["qq"] = qq ? qq->text() : std::string();
    params["mobile"] = phone ? phone->text() : std::string();
    params["version"] = ConfigDefine::appVersionName();
    std::weak_ptr<VFeedbackVC> weak = std::static_pointer_cast<VFeedbackVC>(shared_from_this());
    NetHTTPServer::requestWithURLString("addfeedback", std::move(params), "POST", NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value&, const std::optional<std::string>& error) {
                                            // Only the error decides the outcome; the reply's
                                            // value is not looked at. If the screen has gone, the
                                            // result is dropped.
                                            if (auto s = weak.lock()) s->finishSubmission(error);
                                        });
}

void VFeedbackVC::finishSubmission(const std::optional<std::string>& error) {
    // A missing error and an empty one both count as success.
    if (!error || error->empty()) {
        // The form stays locked while it closes: what was sent is not sent again.
        showMessage("反馈成功，感谢您的支持");
        std::weak_ptr<VFeedbackVC> weak = std::static_pointer_cast<VFeedbackVC>(shared_from_this());
        // Waits as long as the message is shown, so the user can read it before the screen goes.
        performBlock(
            [weak] {
                auto s = weak.lock();
                auto nav = s ? s->navigationController() : nullptr;
                // Pops only while this screen is still on top. If the user has gone back within
                // that second, another pop would close the wrong screen.
                if (nav && nav->topViewController() == s) nav->popViewControllerAnimated(true);
            },
            1.0);
        return;
    }
    // Unlocks the form so that the same text can be submitted again, then puts the cursor back
    // into it.
    submitting_ = false;
    showMessage("反馈失败");
    if (auto text = textView.lock()) text->becomeFirstResponder();
}

bool VFeedbackVC::textViewShouldChangeTextInRange(ui::TextView&, std::size_t, std::size_t,
                                                  const std::string& replacement) {
    // Only a replacement that is exactly one line break is taken as the return key; a pasted
    // "a\nb" goes in unchanged. Length is not limited here but in validate.
    if (replacement != "\n") return true;
    // The return key moves on to the QQ field; line breaks come in only by pasting.
    if (auto qq = qqTextField.lock()) qq->becomeFirstResponder();
    // Offset 130 places the QQ field, which starts at 180, 50 below the top of the scroll view.
    if (!M2DeviceHelper::isIpadSeries()) scrollFormTo(kQQFieldOffset);
    return false;
}

void VFeedbackVC::textViewDidBeginEditing(ui::TextView&) { scrollFormTo(0); }

void VFeedbackVC::textFieldDidBeginEditing(ui::TextField& field) {
    if (M2DeviceHelper::isIpadSeries()) return;
    // Both fields share this delegate, so they are told apart by address. An expired pointer gives
    // null, which matches neither field.
    if (&field == qqTextField.lock().get()) scrollFormTo(kQQFieldOffset);
    else if (&field == phoneTextField.lock().get()) scrollFormTo(kPhoneFieldOffset);
}

bool VFeedbackVC::textFieldShouldReturn(ui::TextField& field) {
    if (&field == qqTextField.lock().get()) {
        if (auto phone = phoneTextField.lock()) phone->becomeFirstResponder();
    } else if (&field == phoneTextField.lock().get()) {
        submit();
    }
    // The return key is fully handled above, so the field's own handling is declined in every
    // case.
    return false;
}

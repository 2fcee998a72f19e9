/*
 * Tests the feedback form from typing to the entry kept by the server. Fields are usually filled
 * directly and sent with the submit button, after which a test waits for the server's state or for
 * the message on the form. The form checks its input before sending, allows one submission at a
 * time and closes itself after a success. Other tests follow the keyboard as it moves between the
 * fields and compare the scroll offset that goes with each one.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/mine/MineScreens.h"
#include "account/mine/VFeedbackVC.h"
#include "core/util/ConfigDefine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/ScreenRequests.h"
#include "tests/account/MineFixture.h"
#include "tests/support/Replies.h"

namespace {

using minetest::MineFixture;
using platform::Value;
namespace ui = platform::ui;

// Returns an empty string for zero times. The count refers to copies of the text, which for an
// emoji is not the number of UTF-16 units.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // one character of two UTF-16 units

// The form is replaced each time openForm is called, and the helpers work on the latest one.
class VFeedbackVCTest : public MineFixture {
protected:
    std::shared_ptr<VFeedbackVC> openForm() {
        form = open<VFeedbackVC>();
        return form;
    }
    // Sets the text without giving any field the keyboard, so neither scrolling nor return key
    // handling is involved.
    void fill(const std::string& text, const std::string& qq, const std::string& phone) {
        form->textView.lock()->setText(text);
        form->qqTextField.lock()->setText(qq);
        form->phoneTextField.lock()->setText(phone);
    }
    void tapSubmit() {
        // Sends both the press and the release, so the button responds whichever of the two its
        // action is attached to.
        form->submitButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    }
    // Runs until the server has kept `count` feedback entries.
    bool waitForFeedback(std::size_t count) {
        // Looks at the server's side, so it can be true before the answer has reached the form.
        // Tests that need the form's reaction wait for its message as well.
        return runUntil([&] { return state->feedback().size() >= count; }, 10);
    }
    double offset() const { return form->scrollView.lock()->contentOffset().y; }
    std::shared_ptr<ui::View> firstResponder() const { return window->firstResponder(); }

    std::shared_ptr<VFeedbackVC> form;
};

TEST_F(VFeedbackVCTest, TheFormIsAsTheScreenDescribesIt) {
    openForm();
    EXPECT_EQ(form->navigationItem().title(), "求书&反馈");
    auto text = form->textView.lock();
    EXPECT_EQ(text->placeholder(), "请输入求书或反馈内容，500字以内哦~喵~");
    EXPECT_EQ(text->placeholderColor(), platform::Color::rgb(206, 206, 206));
    EXPECT_EQ(text->textColor(), platform::Color::rgb(53, 53, 53));
    EXPECT_EQ(text->font().size, 17);
    EXPECT_EQ(text->textContainerInset(), (platform::EdgeInsets{4, 4, 4, 4}));
    EXPECT_EQ(text->layer().cornerRadius(), 5);
    EXPECT_EQ(text->layer().borderWidth(), 1);
    EXPECT_EQ(text->layer().borderColor(), platform::Color::rgb(226, 226, 226));
    auto scroll = form->scrollView.lock();
    EXPECT_EQ(scroll->frame().y(), 64);
    // A width of 0 leaves nothing to scroll sideways, while the height of 667 is fixed.
    EXPECT_EQ(scroll->contentSize(), (platform::Size{0, 667}));
    auto submit = form->submitButton.lock();
    EXPECT_EQ(submit->currentTitle(), "提交");
    EXPECT_EQ(submit->frame().size, (platform::Size{60, 40}));
    EXPECT_EQ(form->qqGroupLabel.lock()->text().rfind("Q群：", 0), 0u);
    // A 4.7-inch screen shows the first closing text.
    EXPECT_FALSE(form->lastLabel1.lock()->isHidden());
    EXPECT_TRUE(form->lastLabel2.lock()->isHidden());
}

TEST_F(VFeedbackVCTest, ValidationComesFirstAndOnlyAValidFormIsSent) {
    // One submission and its outcome. Without a message the form is expected to be sent and kept
    // by the server.
    struct Case {
        const char* name;
        std::string text, qq, phone;
        std::optional<std::string> message;  // none: sent
    };
    // The limit counts UTF-16 units: 250 emoji of two units make exactly 500 and pass, and one
    // more letter makes 501 and fails. The text is checked before the contact fields, so 501
    // letters without a contact get the length message.
    const std::vector<Case> cases = {
        {"empty text", "", "12345", "", "请填写反馈内容"},
        {"empty everything", "", "", "", "请填写反馈内容"},
        {"500 units of emoji", repeat(kEmoji, 250), "12345", "", std::nullopt},
        {"501 units", repeat(kEmoji, 250) + "a", "12345", "", "内容在500字以哦~"},
        {"501 letters, no contact", repeat("a", 501), "", "", "内容在500字以哦~"},
        {"10,000 characters", repeat("长", 10000), "12345", "13800000000", "内容在500字以哦~"},
        {"no contact", "求一本漫画", "", "", "QQ和手机号至少填一项"},
        {"phone only", "求一本漫画", "", "13800000000", std::nullopt},
    };
    // The server keeps entries over the whole loop, so this running total is what the next valid
    // case is compared with.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        fill(c.text, c.qq, c.phone);
        // Created before the tap so that it sees the requests of this case.
        testsupport::ScreenRequests feedback(server.script(), {"/comic/addfeedback"});
        tapSubmit();
        if (c.message) {
            EXPECT_EQ(message(form->view()), *c.message);
            EXPECT_FALSE(form->isSubmitting());
            // Waits briefly before counting, so a request sent in spite of the message would be
            // noticed.
            EXPECT_EQ(feedback.settledCount(0.2), 0);
            EXPECT_EQ(feedbackRequests(), static_cast<int>(sent));
        } else {
            ++sent;
            ASSERT_TRUE(waitForFeedback(sent));
            const auto entry = state->feedback().back();
            EXPECT_EQ(entry["content"], c.text);
            EXPECT_EQ(entry["qq"], c.qq);
            EXPECT_EQ(entry["mobile"], c.phone);
            EXPECT_EQ(entry["version"], ConfigDefine::appVersionName());
            EXPECT_TRUE(runUntil([&] { return message(form->view()) == "反馈成功，感谢您的支持"; }, 10));
        }
        // Three seconds outlast the message and the form's own closing after a success, so nothing
        // left over interferes with the next case.
        advance(3);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(VFeedbackVCTest, WhatIsTypedReachesTheServerByteForByte) {
    // Mixes quotes, markup, an entity, an emoji and both kinds of line break, any of which would
    // change if the text were escaped or normalised on the way.
    const std::string text = "it's \"quoted\"; DROP TABLE feedback;-- <script>alert(1)</script> &amp; " + kEmoji +
                             "\r\n粘贴的\n换行";
    openForm();
    // The contact fields are passed on as typed too: a QQ entry that is not a number is sent and
    // the phone number keeps its spaces and dashes.
    fill(text, "' OR 1=1 --", "+86 138-0000-0000");
    tapSubmit();
    ASSERT_TRUE(waitForFeedback(1));
    const auto entry = state->feedback().back();
    EXPECT_EQ(entry["content"], text);
    EXPECT_EQ(entry["qq"], "' OR 1=1 --");
    EXPECT_EQ(entry["mobile"], "+86 138-0000-0000");
    // Only the form's four fields go; the server added the id it keeps with them.
    EXPECT_EQ(entry.size(), 5u);
}

TEST_F(VFeedbackVCTest, ASuccessThanksAndClosesTheFormASecondLater) {
    openForm();
    fill("求一本漫画", "12345", "");
    tapSubmit();
    tapSubmit();  // a second tap while the first is on its way sends nothing
    // The message marks the moment the answer was handled, and the closing delay is measured from
    // here.
    ASSERT_TRUE(runUntil([&] { return message(form->view()) == "反馈成功，感谢您的支持"; }, 10));
    EXPECT_EQ(feedbackRequests(), 1);
    // 0.9 seconds is just short of the delay and 0.2 more passes it at 1.1, so the form must still
    // be there now and leave after the next step and its transition.
    advance(0.9);
    EXPECT_EQ(nav->topViewController(), form);
    advance(0.2);
    advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
    // Still nothing more was sent.
    EXPECT_EQ(feedbackRequests(), 1);
}

TEST_F(VFeedbackVCTest, AFailureKeepsTheFormAndGivesTheTextTheKeyboard) {
    // The scripted reply takes the place of the server's own handling, which is why no entry is
    // kept even after two requests.
    server.script().setReply("/comic/addfeedback", apiserver::ServerReply::json(Value{{"code", 500}, {"code_msg", "服务器繁忙"}, {"info", nullptr}}));
    openForm();
    fill("求一本漫画", "12345", "13800000000");
    // The keyboard starts in the phone field, so finding it in the text view afterwards shows that
    // the failure moved it there.
    form->phoneTextField.lock()->becomeFirstResponder();
    tapSubmit();
    EXPECT_EQ(firstResponder(), nullptr);  // the fields gave up the keyboard while it was sent
    ASSERT_TRUE(runUntil([&] { return message(form->view()) == "反馈失败"; }, 10));
    EXPECT_EQ(firstResponder(), form->textView.lock());
    EXPECT_EQ(form->textView.lock()->text(), "求一本漫画");
    EXPECT_EQ(form->qqTextField.lock()->text(), "12345");
    EXPECT_EQ(form->phoneTextField.lock()->text(), "13800000000");
    advance(3);
    EXPECT_EQ(nav->topViewController(), form);
    // The form may be sent again.
    tapSubmit();
    // A second request can go out just if the failure released the block on repeated submissions.
    EXPECT_TRUE(runUntil([&] { return feedbackRequests() == 2; }, 10));
    EXPECT_TRUE(state->feedback().empty());
}

TEST_F(VFeedbackVCTest, ReturnKeysMoveThroughTheFormAndScrollIt) {
    openForm();
    auto text = form->textView.lock();
    auto qq = form->qqTextField.lock();
    auto phone = form->phoneTextField.lock();
    ASSERT_TRUE(text->becomeFirstResponder());
    text->insertText("求");
    // Return in the text view is taken as a move to the next field, so the line break never
    // becomes part of the text.
    text->insertText("\n");
    EXPECT_EQ(text->text(), "求");  // no line break
    EXPECT_EQ(firstResponder(), qq);
    advance(1);
    // Each field has its own offset: 0 for the text, 130 for QQ and 150 for the phone number.
    EXPECT_EQ(offset(), 130);

    text->becomeFirstResponder();
    advance(1);
    EXPECT_EQ(offset(), 0);
    qq->becomeFirstResponder();
    advance(1);
    EXPECT_EQ(offset(), 130);
    qq->insertText("12345");
    qq->pressReturn();
    EXPECT_EQ(firstResponder(), phone);
    advance(1);
    EXPECT_EQ(offset(), 150);

    // The phone field's return submits, once however often it is pressed.
    phone->pressReturn();
    advance(1);
    EXPECT_EQ(offset(), 0);
    // A second return and a tap on the button follow while the first submission is still under
    // way, and neither may add a request.
    phone->becomeFirstResponder();
    phone->pressReturn();
    tapSubmit();
    ASSERT_TRUE(waitForFeedback(1));
    // The answer is handled, and no second request follows it.
    EXPECT_TRUE(testsupport::settleReplies(0.2)) << "the feedback was never answered";
    // Counted after the answer has been handled, when a queued second submission would have gone
    // out.
    EXPECT_EQ(feedbackRequests(), 1);
    EXPECT_EQ(state->feedback().back()["content"], "求");
}

TEST_F(VFeedbackVCTest, OnAnIPadTheFieldsNeverScrollTheForm) {
    // The model is set before the form is opened, so the form is built for that device from the
    // start.
    platform::Device::setModel("iPad");
    openForm();
    auto text = form->textView.lock();
    ASSERT_TRUE(text->becomeFirstResponder());
    text->insertText("\n");
    // Return still moves the keyboard to the next field; it is just the scrolling that is left
    // out.
    EXPECT_EQ(firstResponder(), form->qqTextField.lock());
    form->phoneTextField.lock()->becomeFirstResponder();
    advance(1);
    EXPECT_EQ(offset(), 0);
}

TEST_F(VFeedbackVCTest, ATapBesideTheInputsPutsTheKeyboardAway) {
    openForm();
    auto qq = form->qqTextField.lock();
    // Starts with a tap inside the QQ field to show that touching an input keeps the keyboard
    // there, before the point outside the inputs is tried.
    window->tap(qq->convertPointToView({20, 20}, window.get()));
    EXPECT_EQ(firstResponder(), qq);
    window->tap({200, 600});
    EXPECT_EQ(firstResponder(), nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(VFeedbackVCTest, TheFeedbackScreenKindOpensTheForm) {
    // The lookup before registration has to yield no form, which proves that registerMineScreens
    // is what connects the screen kind to it. The order of the two checks therefore matters.
    EXPECT_FALSE(std::dynamic_pointer_cast<VFeedbackVC>(ScreenRegistry::makeScreen(ScreenKind::Feedback, Value::object())));
    registerMineScreens();
    EXPECT_TRUE(std::dynamic_pointer_cast<VFeedbackVC>(ScreenRegistry::makeScreen(ScreenKind::Feedback, Value::object())));
}

}  // namespace

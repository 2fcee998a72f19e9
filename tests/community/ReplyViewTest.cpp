// The reply input bar: its placeholder, the send button's colour by the text, and the text it hands
// to its owner unchanged.
#include "community/circle/ReplyView.h"

#include <gtest/gtest.h>

#include "platform/device/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {

namespace ui = platform::ui;
const platform::Color kSendRed = platform::Color::rgb(231, 55, 12);
const platform::Color kSendGrey = platform::Color::rgb(184, 184, 184);

class ReplyViewTest : public uitest::UITest {
protected:
    // The bar goes into the window at y 400 and is laid out at once, because tapSend() needs the
    // button's real frame in window coordinates.
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        bar = ReplyView::inputReplyView();
        ASSERT_TRUE(bar);
        bar->setY(400);
        window->addSubview(bar);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        bar.reset();
        // The bounds belong to the whole process, so the 320 by 568 set above would otherwise stay
        // in force for later tests.
        platform::Screen::reset();
        UITest::TearDown();
    }
    // Taps the button's centre through the window, so the touch has to find the button as a user's
    // would.
    void tapSend() {
        auto send = bar->sendButton();
        window->tap(send->convertPointToView({send->width() / 2, send->height() / 2}, nullptr));
    }
    std::shared_ptr<ReplyView> bar;
};

TEST_F(ReplyViewTest, AFreshBarShowsThePlaceholderAndAGreyButton) {
    auto text = bar->textView();
    EXPECT_EQ(text->placeholder(), " 回复楼主：");
    EXPECT_TRUE(text->showsPlaceholder());
    EXPECT_EQ(text->placeholderColor(), platform::Color::rgb(150, 150, 150));
    EXPECT_EQ(bar->sendButton()->backgroundColor(), kSendGrey);
    EXPECT_EQ(bar->sendButton()->layer().cornerRadius(), 5);
    EXPECT_FALSE(bar->activityView()->isAnimating());
}

TEST_F(ReplyViewTest, TheButtonTurnsRedWhileThereIsText) {
    auto text = bar->textView();
    ASSERT_TRUE(text->becomeFirstResponder());
    text->insertText("好");
    EXPECT_EQ(bar->sendButton()->backgroundColor(), kSendRed);
    text->deleteBackward();
    EXPECT_EQ(bar->sendButton()->backgroundColor(), kSendGrey);
    // The field is empty again after the deletion, so this single space alone must turn the button
    // red: the text is not trimmed before the check.
    text->insertText(" ");
    EXPECT_EQ(bar->sendButton()->backgroundColor(), kSendRed) << "spaces are text";
    EXPECT_TRUE(bar->sendButton()->isEnabled());
}

TEST_F(ReplyViewTest, SendHandsOverTheTextUnchanged) {
    std::vector<std::string> sent;
    bar->replyDiscuss = [&](const std::string& t) { sent.push_back(t); };
    // Nothing has been typed yet. The grey button still sends, which gives the empty string at the
    // head of the expected list.
    tapSend();
    auto text = bar->textView();
    ASSERT_TRUE(text->becomeFirstResponder());
    for (const char* typed : {"  ", "好看！😀"}) {
        // Clears what the round before typed, since insertText adds to the text already there and
        // the second entry would otherwise begin with two spaces.
        text->setText("");
        text->insertText(typed);
        tapSend();
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"", "  ", "好看！😀"}));

    bar->replyDiscuss = nullptr;
    tapSend();  // without a block nothing happens
    EXPECT_EQ(sent.size(), 3u);
}

}  // namespace

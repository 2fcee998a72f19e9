// The placed toast, the centred message that lets touches through, and the empty-list placeholder.
#include <gtest/gtest.h>

#include "core/util/M2NoDataView.h"
#include "core/util/MessageView.h"
#include "core/util/Toast.h"
#include "core/util/Tool.h"
#include "platform/ui/Button.h"
#include "tests/core/util/MessageTestFixture.h"

namespace ui = platform::ui;

namespace {

class ToastTest : public MessageTest {};

TEST_F(ToastTest, AToastStartsHiddenAndCentredOnTheScreen) {
    auto toast = ui::make<Toast>();
    EXPECT_TRUE(toast->isHidden());
    EXPECT_EQ(toast->alpha(), 0);
    EXPECT_EQ(toast->size(), (ui::Size{220, 40}));
    // Centred at 160 with a width of 220, the toast runs from 50 to 270.
    EXPECT_NEAR(toast->center().x, 160, 0.01);
    EXPECT_EQ(toast->layer().cornerRadius(), 6);
    auto label = toast->iTextLbl();
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->width(), 320);
    // The label is wider than the toast: 320 centred at 110 reaches from -50 to 270 in the toast's
    // coordinates, 50 points past both edges.
    EXPECT_NEAR(label->center().x, 110, 0.01);
    EXPECT_EQ(label->font(), platform::Font::systemFontOfSize(14));
    toast->setText("下载完成");
    EXPECT_EQ(label->text(), "下载完成");
}

TEST_F(ToastTest, ShowFadesInStaysAndFadesOutButStaysInItsSuperview) {
    auto toast = ui::make<Toast>(ui::Rect{0, 300, 200, 40});
    window->addSubview(toast);
    toast->show();
    EXPECT_FALSE(toast->isHidden());
    // The alpha property has its final value as soon as the animation starts, so no wait is needed
    // before this check.
    EXPECT_EQ(toast->alpha(), 1);
    wait(Toast::kFadeSeconds);   // the fade-in completes
    wait(Toast::kShowSeconds);   // then the fade-out begins
    // Here too the property reads 0 once the fade-out has begun, before it has finished.
    EXPECT_EQ(toast->alpha(), 0);
    wait(5);
    // Fading out does not detach the toast, so whoever added it to a superview must also remove
    // it.
    EXPECT_EQ(toast->superview().get(), window.get());
}

TEST_F(ToastTest, MessageIsCentredOnTheWindowAboveItsMiddle) {
    MessageView message("下载完成");
    // Fixed advances: four bold wide characters of 16.8 make 68 by one line of 20.
    EXPECT_EQ(message.frame(), (ui::Rect{111, 234, 98, 60}));
    EXPECT_EQ(message.alpha(), 0.8);
    EXPECT_EQ(message.numberOfLines(), 0);
    EXPECT_EQ(message.font(), platform::Font::boldSystemFontOfSize(16));
    EXPECT_TRUE(message.clipsToBounds());
}

TEST_F(ToastTest, AShownMessageLetsTapsThroughAndLeavesByItself) {
    // The button fills the window, so a tap on the message's centre can count only if the message
    // lets it through.
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 320, 568});
    int taps = 0;
    button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    window->addSubview(button);
    Tool::showMessage("暂无更新", window);
    // showMessage hands nothing back here, so the message is picked up as the window's last
    // subview, the one added after the button.
    auto message = std::dynamic_pointer_cast<MessageView>(window->subviews().back());
    ASSERT_TRUE(message);
    wait(0.2);
    EXPECT_NEAR(message->alpha(), 0.8, 1e-9);
    window->tap(message->center());
    EXPECT_EQ(taps, 1);
    wait(2.0);  // hideView
    // Hiding and removal are two steps: 2.2 seconds in, alpha is already 0 but the view is still
    // attached, and it leaves its superview within the next 0.3 seconds.
    EXPECT_EQ(message->alpha(), 0);
    EXPECT_TRUE(message->superview());
    wait(0.3);
    EXPECT_FALSE(message->superview());
}

TEST_F(ToastTest, HidingWithoutAnimationIsAtOnceAndRemovalFollows) {
    auto message = ui::make<MessageView>("好");
    window->addSubview(message);
    message->hideView(false);
    EXPECT_EQ(message->alpha(), 0);
    // Without animation the removal still comes 0.3 seconds after the call: the view is there at
    // 0.29 and gone at 0.30.
    wait(0.29);
    EXPECT_TRUE(message->superview());
    wait(0.01);
    EXPECT_FALSE(message->superview());
}

TEST_F(ToastTest, NoDataPlaceholderSpansTheScreenWidth) {
    // Given the text alone, the placeholder uses mid-grey and 13 points; the constructor with
    // three arguments, used below, replaces both.
    M2NoDataView plain("暂无数据！");
    EXPECT_EQ(plain.frame(), (ui::Rect{0, 0, 320, 30}));
    EXPECT_EQ(plain.label()->frame(), plain.bounds());
    EXPECT_EQ(plain.label()->textColor(), (platform::Color{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(plain.label()->font(), platform::Font::systemFontOfSize(13));
    EXPECT_EQ(plain.label()->textAlignment(), ui::TextAlignment::Center);
    plain.setText("还没有下载漫画喔~");
    EXPECT_EQ(plain.label()->text(), "还没有下载漫画喔~");

    M2NoDataView styled("没有下载中的漫画喔~", platform::Color::rgb(255, 0, 0), platform::Font::systemFontOfSize(15));
    EXPECT_EQ(styled.label()->textColor(), platform::Color::rgb(255, 0, 0));
    EXPECT_EQ(styled.label()->font(), platform::Font::systemFontOfSize(15));
}

}  // namespace

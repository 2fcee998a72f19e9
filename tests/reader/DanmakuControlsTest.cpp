// The bullet-comment count button (looks, count, place) and the colour row of the send view.
#include <gtest/gtest.h>

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/UIColorHex.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/danmaku/TextColorView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// Pins the state the tests depend on: a 320 by 568 screen and one picture for every image name.
// Both are set through static calls, so they would outlive a test unless TearDown undid them.
class DanmakuControlsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        // The loader ignores the name it is given, so no picture files are needed. Its 41 by 45
        // size is the size the button frames are checked against.
        platform::Image::setNamedLoader([](const std::string&) { return platform::Image::filled(Color::black(), {41, 45}); });
    }
    void TearDown() override {
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        UITest::TearDown();
    }
    // A failed write is reported here but does not stop the test. Call it before making a button,
    // because the tests expect a new button to look as the setting says.
    static void setDanmu(bool on) { EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, on)); }
};

TEST_F(DanmakuControlsTest, TheButtonSitsInTheLowerRightCornerAndRisesWithThePanel) {
    setDanmu(true);
    auto button = std::make_shared<DanmuInfoButton>();
    // At rest the origin is 320 - 61 = 259 and 568 - 75 = 493. With the panel up it is y = 403, so
    // the button rises by 90 points.
    EXPECT_EQ(button->frame(), (ui::Rect{320 - 61, 568 - 75, 41, 45}));
    button->changeToFrameSetupViewShow();
    EXPECT_EQ(button->frame(), (ui::Rect{320 - 61, 568 - 165, 41, 45}));
    button->changeToFrameSetupViewHidden();
    EXPECT_EQ(button->frame(), (ui::Rect{320 - 61, 568 - 75, 41, 45}));
    // W and H are read at each use.
    platform::Screen::setBounds(375, 667);
    // The same button must land at 314, 502 after the screen grows, which fails if it keeps the
    // size it saw when it was made.
    button->changeToFrameSetupViewShow();
    EXPECT_EQ(button->frame(), (ui::Rect{375 - 61, 667 - 165, 41, 45}));

    const auto& label = button->danmuNumLabel();
    EXPECT_EQ(label->superview(), button);
    EXPECT_EQ(label->frame(), (ui::Rect{8, 6, 25, 15}));
    EXPECT_EQ(label->font(), platform::Font::systemFontOfSize(10));
    EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
    const Color yellow{1.0, 197 / 255.0, 22 / 255.0, 1};
    EXPECT_EQ(label->textColor(), yellow);
    EXPECT_EQ(label->layer().borderColor(), yellow);
    EXPECT_EQ(label->layer().borderWidth(), 1);
    EXPECT_EQ(label->layer().cornerRadius(), 5);
}

TEST_F(DanmakuControlsTest, TheLooksFollowTheSettingAndTheCountGrowsBySends) {
    struct Case {
        bool on;
        bool labelShown;
        const char* image;
    };
    for (Case c : {Case{true, true, "danmu_info_bg"}, Case{false, false, "danmu_info_close"}}) {
        setDanmu(c.on);
        // A new button for each setting shows that the look is taken from the stored value at
        // construction, with no call to open or pause.
        auto button = std::make_shared<DanmuInfoButton>();
        EXPECT_EQ(!button->danmuNumLabel()->isHidden(), c.labelShown);
        EXPECT_EQ(button->imageForState(ui::ControlStates::Normal).name(), c.image);
        EXPECT_EQ(button->imageForState(ui::ControlStates::Highlighted).name(), c.image);
    }

    auto button = std::make_shared<DanmuInfoButton>();
    button->openDanmuFunction();
    EXPECT_EQ(button->danmuNumLabel()->text(), "0");
    button->stopAnimatingWithDanmuNum(7);
    EXPECT_EQ(button->danmuNumLabel()->text(), "7");
    button->danmuSendSuccess();
    EXPECT_EQ(button->danmuNumLabel()->text(), "8");
    // The on look starts the count again.
    button->pauseDanmuFunction();
    EXPECT_TRUE(button->danmuNumLabel()->isHidden());
    button->openDanmuFunction();
    EXPECT_FALSE(button->danmuNumLabel()->isHidden());
    // The count stood at 8 before the pause. Reading 1 after one send proves that reopening went
    // back to 0 instead of carrying on to 9.
    button->danmuSendSuccess();
    EXPECT_EQ(button->danmuNumLabel()->text(), "1");
}

TEST_F(DanmakuControlsTest, TheColourRowStartsOnWhiteAndATapPicksAnotherColour) {
    auto row = std::make_shared<TextColorView>();
    // The row has to be in the window because the taps below go through the window's coordinates.
    window->addSubview(row);
    EXPECT_EQ(row->frame(), (ui::Rect{15, 121, 240, 30}));
    EXPECT_EQ(row->colors(),
              (std::vector<std::string>{"#FF630E", "#63E499", "#3CB3FF", "#13ECD5", "#FFDE28", "#FFFFFF"}));
    EXPECT_EQ(row->textColorStr(), "#FFFFFF");
    const auto& buttons = row->colorButtons();
    ASSERT_EQ(buttons.size(), 6u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Buttons 30 wide start every 42 points, leaving gaps of 12. The sixth runs from 210 to
        // 240, exactly the row's width.
        EXPECT_EQ(buttons[i]->frame(), (ui::Rect{42.0 * i, 0, 30, 30}));
        EXPECT_EQ(buttons[i]->tag(), static_cast<long>(i));
        EXPECT_EQ(buttons[i]->backgroundColor(), colorWithHexString(row->colors()[i]));
        EXPECT_EQ(buttons[i]->layer().cornerRadius(), 9);
        EXPECT_TRUE(buttons[i]->clipsToBounds());
        EXPECT_EQ(buttons[i]->layer().borderColor(), Color::rgb(0xFF, 0x21, 0x16));
        // Only the chosen button has a visible border. White is the last colour, so index 5 starts
        // with it.
        EXPECT_EQ(buttons[i]->layer().borderWidth(), i == 5 ? 1.5 : 0) << i;
    }

    // Aims at a button's centre: the row's origin (15, 121) plus the button's offset plus half its
    // size. Button 2 is hit at x = 15 + 84 + 15 = 114, y = 136.
    auto tapButton = [&](std::size_t i) { window->tap({15 + 42.0 * i + 15, 121 + 15}); };
    tapButton(2);
    EXPECT_EQ(row->selectedIndex(), 2);
    EXPECT_EQ(row->textColorStr(), "#3CB3FF");
    for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->layer().borderWidth(), i == 2 ? 1.5 : 0) << i;

    // Picking the chosen colour again changes nothing, even a border someone else set.
    buttons[4]->layer().setBorderWidth(3);
    // The odd width on button 4 is a probe: had this tap redrawn the borders, it would have gone
    // back to 0.
    tapButton(2);
    EXPECT_EQ(row->selectedIndex(), 2);
    EXPECT_EQ(buttons[4]->layer().borderWidth(), 3);
    tapButton(0);
    EXPECT_EQ(row->textColorStr(), "#FF630E");
    // A real change of colour sets the border of the other buttons too, so the probe on button 4
    // is wiped although that button was never picked.
    EXPECT_EQ(buttons[4]->layer().borderWidth(), 0);
}

}  // namespace

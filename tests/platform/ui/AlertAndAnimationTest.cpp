/*
 * Drives alerts, action sheets, view animations and a text view by method calls in place of
 * touches, with time moved on by the tests. Answers come back through a delegate, a handler or a
 * completion, and most tests collect them in a vector, so that their order and number are checked
 * along with their content. Showing, tapping and advancing the clock are separate steps, which
 * lets a test look at the state between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace {

class AlertAndAnimationTest : public uitest::UITest {};

// Puts both delegate calls into one log, so the order of click and dismissal can be compared as a
// whole. The click entry holds the alert's tag and then the index, as in "clicked 6001 1".
class Answers : public ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView& a, int i) override {
        log.push_back("clicked " + std::to_string(a.tag()) + " " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int i) override { log.push_back("dismissed " + std::to_string(i)); }
    std::vector<std::string> log;
};

TEST_F(AlertAndAnimationTest, AnAlertIsAnsweredByItsTestHookWithTheTappedIndex) {
    auto answers = std::make_shared<Answers>();
    auto alert = ui::AlertView::create("Pellivar", "您确认删除您所下载的漫画章节吗？", answers, "取消", {"确定"});
    alert->setTag(6001);
    int handled = -1;
    alert->setHandler([&](int i) { handled = i; });
    // The cancel title takes index 0 and the other titles follow it, which makes 确定 index 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    alert->show();
    alert.reset();  // shown alerts stay alive
    auto shown = ui::AlertView::topAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message(), "您确认删除您所下载的漫画章节吗？");
    // One tap gives three answers: the delegate hears the click and then the dismissal, and the
    // handler gets the same index.
    shown->tapButtonAtIndex(1);
    EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 6001 1", "dismissed 1"}));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // The local pointer keeps the object usable after it has left the visible alerts. A second tap
    // must add nothing to the log.
    shown->tapButtonAtIndex(0);  // already gone
    EXPECT_EQ(answers->log.size(), 2u);
}

TEST_F(AlertAndAnimationTest, DismissingByProgramTellsNoOneOfAClickAndButtonsCanCarryCallbacks) {
    auto answers = std::make_shared<Answers>();
    // Without a cancel title the first added button gets index 0, and cancelButtonIndex is -1 so
    // that it matches no button.
    auto alert = ui::AlertView::create("标题", "", answers, std::nullopt);
    bool rated = false;
    int index = alert->addButtonWithTitle("去评分", [&] { rated = true; });
    EXPECT_EQ(index, 0);
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    alert->show();
    // The index passed here reaches the delegate as a dismissal only. Neither the click call nor
    // the button's own callback runs.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(answers->log, std::vector<std::string>{"dismissed 0"});
    EXPECT_FALSE(rated);
    // A dismissed alert can be shown again, and its button still carries the callback.
    alert->show();
    alert->tapButtonAtIndex(0);
    EXPECT_TRUE(rated);
}

TEST_F(AlertAndAnimationTest, ActionSheetsPutTheDestructiveButtonFirstAndCancelLast) {
    // No destructive title here, so the two others take 0 and 1 and cancel takes 2. In the sheet
    // below 删除 takes 0, the others move to 1 and 2, and cancel becomes 3.
    ui::ActionSheet sheetValue("发帖", {}, "取消", std::nullopt, {"拍照", "从相册选择"});
    auto sheet = std::make_shared<ui::ActionSheet>("发帖", std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "删除",
                                                   std::vector<std::string>{"拍照", "从相册选择"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheetValue.cancelButtonIndex(), 2);
    int chosen = -1;
    sheet->setHandler([&](int i) { chosen = i; });
    sheet->showInView(window);
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    ui::ActionSheet::visibleSheets()[0]->tapButtonAtIndex(2);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "从相册选择");
}

TEST_F(AlertAndAnimationTest, AnAnimationTakesItsFinalValuesAtOnceAndCompletesOnTheClock) {
    auto v = ui::make(ui::Rect{0, 0, 100, 100});
    window->addSubview(v);
    std::vector<bool> done;
    // The first block runs inside the call, so alpha reads 0 on the next line. Only the completion
    // waits: 1.4 seconds is short of 1.5, and a further 0.2 makes 1.6.
    ui::View::animateWithDuration(1.5, [&] { v->setAlpha(0); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(v->alpha(), 0);
    advance(1.4);
    EXPECT_TRUE(done.empty());
    advance(0.2);
    EXPECT_EQ(done, std::vector<bool>{true});
    ui::View::animateWithDuration(0, [&] { v->setAlpha(1); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(done.size(), 1u) << "even a zero duration completes on the loop, not inside the call";
    // No time has to pass for a zero duration; running the pending work once is enough to deliver
    // the completion.
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
}

TEST_F(AlertAndAnimationTest, AnAnimationInterruptedByTheMoveToTheBackgroundReportsItDidNotFinish) {
    auto v = ui::make(ui::Rect{0, 0, 100, 100});
    window->addSubview(v);
    std::vector<std::string> events;
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto token = centre.addObserver("UIApplicationDidEnterBackgroundNotification",
                                    [&](const platform::Notification&) { events.push_back("background"); });
    ui::View::animateWithDuration(0.382, [&] { v->setAlpha(1); }, [&](bool finished) {
        events.push_back(finished ? "finished" : "interrupted");
    });
    // The running animation is ended with finished false before the notification goes out, so an
    // observer of the notification runs after the completion.
    ui::Application::shared().enterBackground();
    EXPECT_EQ(events, (std::vector<std::string>{"interrupted", "background"}));
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::Application::State::Background);
    // One second is longer than 0.382, so the animation's planned end goes by as well and a second
    // completion would show up as a third event.
    advance(1);
    EXPECT_EQ(events.size(), 2u) << "the completion runs once";
    ui::Application::shared().becomeActive();
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::Application::State::Active);
}

TEST_F(AlertAndAnimationTest, RemovingALayersAnimationsStopsOnlyThatViewsAnimations) {
    auto a = ui::make(ui::Rect{0, 0, 10, 10}), b = ui::make(ui::Rect{0, 0, 10, 10});
    std::vector<std::string> done;
    ui::View::animateWithDuration(1, [&] { a->setCenter({50, 50}); }, [&](bool f) { done.push_back(f ? "a done" : "a stopped"); });
    ui::View::animateWithDuration(1, [&] { b->setAlpha(0.5); }, [&](bool f) { done.push_back(f ? "b done" : "b stopped"); });
    // The completion of a runs inside this call with finished false, while b keeps its full second
    // and finishes within the 1.1 below.
    a->layer().removeAllAnimations();
    EXPECT_EQ(done, std::vector<std::string>{"a stopped"});
    advance(1.1);
    EXPECT_EQ(done, (std::vector<std::string>{"a stopped", "b done"}));
}

TEST_F(AlertAndAnimationTest, TextViewShowsItsPlaceholderOnlyWhileEmpty) {
    auto tv = ui::make<ui::TextView>(ui::Rect{0, 0, 300, 100});
    tv->setPlaceholder("说点什么吧");
    window->addSubview(tv);
    EXPECT_TRUE(tv->showsPlaceholder());
    window->tap({50, 50});
    EXPECT_TRUE(tv->isFirstResponder());
    tv->insertText("好看");
    EXPECT_EQ(tv->text(), "好看");
    EXPECT_FALSE(tv->showsPlaceholder());
    // Two characters were inserted, and each call removes a whole character and not one byte of
    // its UTF-8 form, so two calls empty the text.
    tv->deleteBackward();
    tv->deleteBackward();
    EXPECT_TRUE(tv->showsPlaceholder());
    EXPECT_EQ(tv->text(), "");
}

}  // namespace

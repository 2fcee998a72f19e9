/*
 * Registers a factory that makes a new feedback form for each request and ignores the value passed
 * in.
 */
#include "account/mine/MineScreens.h"

#include "account/mine/VFeedbackVC.h"
#include "frame/ScreenRegistry.h"

void registerMineScreens() {
    ScreenRegistry::registerScreen(ScreenKind::Feedback, [](const platform::Value&) -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<VFeedbackVC>();
    });
}

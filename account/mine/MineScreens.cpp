#include "account/mine/MineScreens.h"

#include "account/mine/V3MineVC.h"
#include "account/mine/VFeedbackVC.h"
#include "frame/ScreenRegistry.h"
#include "frame/TabScreens.h"

void registerMineScreens() {
    ScreenRegistry::registerScreen(ScreenKind::Feedback, [](const platform::Value&) -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<VFeedbackVC>();
    });
    TabScreens::registerScreen(TabScreens::kMine, [] { return std::make_shared<V3MineVC>(); });
}

#include "frame/CircleListJumpHelper.h"

#include "frame/ScreenRegistry.h"
#include "platform/ui/NavigationController.h"

void CircleListJumpHelper::circleListJumpWithBigBookId(long long bigBookId,
                                                       const std::shared_ptr<platform::ui::ViewController>& andHomeVC) {
    if (!andHomeVC) return;
    auto nav = andHomeVC->navigationController();
    if (!nav) return;
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicCircle, platform::Value{{"bigBookId", bigBookId}}),
                            true);
}

/*
 * Turns the parameters of the two circle screen kinds into a topic list screen with its
 * `circleItem` filled in. The makers only build and fill the screen; showing it is left to the
 * caller.
 */
#include "community/circle/CircleScreens.h"

#include <nlohmann/json.hpp>

#include "community/circle/VBookDiscussVC.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"
#include "frame/ScreenRegistry.h"

using platform::Value;

std::shared_ptr<VBookDiscussVC> makeComicCircleScreen(long long bigBookId) {
    auto screen = std::make_shared<VBookDiscussVC>();
    // Set before the lookup, so it holds even when the comic has no stored record; the id and
    // title then keep their defaults.
    screen->circleItem.communityid = 2;
    if (const auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(bigBookId)) {
        if (auto book = BigBook::bookWithDictionary(*row)) {
            screen->circleItem.identifer = book->communitysectionid;
            screen->circleItem.sectiontitle = book->bigbook_name.value_or("");
        }
    }
    return screen;
}

void registerCircleScreens() {
    ScreenRegistry::registerScreen(ScreenKind::ComicCircle, [](const Value& params) -> std::shared_ptr<platform::ui::ViewController> {
        // Parameters that are not an object count as comic id 0.
        return makeComicCircleScreen(params.is_object() ? idValue(params, "bigBookId") : 0);
    });
    ScreenRegistry::registerScreen(ScreenKind::DiscussCircle, [](const Value& params) -> std::shared_ptr<platform::ui::ViewController> {
        auto screen = std::make_shared<VBookDiscussVC>();
        // Without an object the screen keeps its default circle.
        if (params.is_object()) {
            screen->circleItem.communityid = intValue(params, "communityid");
            screen->circleItem.identifer = idValue(params, "identifer");
            screen->circleItem.sectiontitle = strValue(params, "sectiontitle", "");
        }
        return screen;
    });
}

/*
 * Registers the boards' screen maker and their reset action, both of which read the category
 * through one strict parser, so that bad parameters give no screen and reset nothing.
 */
#include "diy/boards/WallPaperOrDIYScreens.h"

#include "diy/boards/BoardCategory.h"
#include "diy/boards/WallPaperOrDIYManager.h"
#include "diy/boards/WallPaperOrDIYVC.h"
#include "frame/ScreenRegistry.h"

using platform::Value;

namespace {

// The category of the parameters, or none when it is missing, no integer or names no board.
std::optional<int> categoryOf(const Value& params) {
    if (!params.is_object()) return std::nullopt;
    auto it = params.find("category");
    if (it == params.end() || !it->is_number_integer()) return std::nullopt;
    const auto category = it->get<long long>();
    // The narrowed number is tested first, then compared with the full one: 4294967296 narrows to
    // 0, which names a category, and it is the second test that rejects it.
    if (!board::isCategory(static_cast<int>(category)) || category != static_cast<int>(category)) return std::nullopt;
    return static_cast<int>(category);
}

}  // namespace

void registerWallPaperOrDIYScreens() {
    ScreenRegistry::registerScreen(ScreenKind::WallPaperOrDIYList,
                                   [](const Value& params) -> std::shared_ptr<platform::ui::ViewController> {
                                       auto category = categoryOf(params);
                                       if (!category) return nullptr;
                                       auto screen = std::make_shared<WallPaperOrDIYVC>();
                                       // Set before the screen is handed out, since viewDidLoad
                                       // picks the tab and loads the list from it.
                                       screen->category = *category;
                                       return screen;
                                   });
    ScreenRegistry::registerAction(ScreenRegistry::kResetWallPaperOrDIYCategory, [](const Value& params) {
        if (auto category = categoryOf(params)) WallPaperOrDIYManager::sharedWallPaperOrDIYManager().resetItemForCategory(*category);
    });
}

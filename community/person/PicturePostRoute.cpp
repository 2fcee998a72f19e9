/*
 * Keeps one process-wide maker for the screens of picture posts and falls back to the screen
 * registry when none is installed or it returns no screen.
 */
#include "community/person/PicturePostRoute.h"

#include <string>

#include "core/net/CommunityItem.h"
#include "frame/ScreenRegistry.h"

namespace {
PicturePostRoute::Maker& maker() {
    // Created at first use, so its order among other static objects does not matter.
    static PicturePostRoute::Maker m;
    return m;
}
}  // namespace

void PicturePostRoute::setPostPageMaker(Maker m) { maker() = std::move(m); }

std::shared_ptr<platform::ui::ViewController> PicturePostRoute::postPageWithItem(const std::shared_ptr<CommunityItem>& post) {
    if (!post) return nullptr;
    if (maker()) {
        if (auto screen = maker()(post)) return screen;
    }
    return ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail,
                                      platform::Value{{"idValue", std::to_string(post->identifer)}, {"circleWallPaper", true}});
}

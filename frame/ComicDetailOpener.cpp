#include "frame/ComicDetailOpener.h"

#include "frame/ScreenRegistry.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

bool ComicDetailOpener::isComicId(const std::string& bookId) {
    if (bookId.empty() || bookId.size() > 18) return false;
    for (char c : bookId)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ComicDetailOpener::push2DetailVCWithNav(const std::shared_ptr<platform::ui::NavigationController>& nav,
                                             const std::string& bookId) {
    if (!isComicId(bookId)) {
        platform::Log::line("comic link ignored: the comic id is not a number");
        return false;
    }
    if (!nav) return false;
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicDetail, platform::Value{{"bigBookId", bookId}}),
                            true);
    return true;
}

/*
 * Checks a comic id given as text and pushes the comic's detail page for it.
 */
#include "frame/ComicDetailOpener.h"

#include "frame/ScreenRegistry.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

bool ComicDetailOpener::isComicId(const std::string& bookId) { return platform::decimalValue(bookId).has_value(); }

bool ComicDetailOpener::push2DetailVCWithNav(const std::shared_ptr<platform::ui::NavigationController>& nav,
                                             const std::string& bookId) {
    // The id is checked before the controller, so a bad id is logged even when there is nothing to
    // push on.
    if (!isComicId(bookId)) {
        platform::Log::line("comic link ignored: the comic id is not a number");
        return false;
    }
    if (!nav) return false;
    // The id is handed on as the text it came as, not as a number.
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicDetail, platform::Value{{"bigBookId", bookId}}),
                            true);
    return true;
}

#include "frame/PlaceholderScreen.h"

#include "core/util/ValuePath.h"

PlaceholderScreen::PlaceholderScreen(ScreenKind kind, platform::Value params) : kind_(kind), params_(std::move(params)) {}

void PlaceholderScreen::viewDidLoad() {
    BaseVC::viewDidLoad();
    std::string title = ScreenRegistry::kindName(kind_);
    if (params_.is_object()) {
        for (const char* key : {"titleStr", "name", "sectiontitle"}) {
            auto text = strValue(params_, key);
            if (text && !text->empty()) {
                title = *text;
                break;
            }
        }
    }
    setNavigationTitle(title);
}

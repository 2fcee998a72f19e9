#pragma once
// What the download screens' tests read of a window: whether a label shows a text, and what its
// toast says.
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace screenstest {

// A label with exactly this text somewhere under the view, none of its way hidden.
inline bool showsText(const std::shared_ptr<platform::ui::View>& view, const std::string& text) {
    if (!view || view->isHidden()) return false;
    if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view); label && label->text() == text) return true;
    for (const auto& child : view->subviews()) {
        if (showsText(child, text)) return true;
    }
    return false;
}

// A toast (a label right over the window's views) says this text, within the spaces that pad it.
inline bool toastSays(const std::shared_ptr<platform::ui::View>& window, const std::string& text) {
    if (!window) return false;
    for (const auto& child : window->subviews()) {
        auto label = std::dynamic_pointer_cast<platform::ui::Label>(child);
        if (!label || label->isHidden()) continue;
        const std::string& shown = label->text();
        const auto first = shown.find_first_not_of(' ');
        const auto last = shown.find_last_not_of(' ');
        if (first != std::string::npos && shown.substr(first, last - first + 1) == text) return true;
    }
    return false;
}

}  // namespace screenstest

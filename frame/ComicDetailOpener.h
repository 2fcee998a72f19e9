#pragma once
// Opens a comic's detail page on a navigation controller, through the screen registry (the
// catalogue registers the page). A comic id from outside names a comic only when it is a decimal
// number; anything else is ignored with a log line.
#include <memory>
#include <string>

namespace platform::ui {
class NavigationController;
}

class ComicDetailOpener {
public:
    ComicDetailOpener() = delete;
    // True when the text is a non-empty run of decimal digits.
    static bool isComicId(const std::string& bookId);
    // Pushes the detail page (animated); false when there is no navigation controller or the id
    // is not a decimal number.
    static bool push2DetailVCWithNav(const std::shared_ptr<platform::ui::NavigationController>& nav,
                                     const std::string& bookId);
};

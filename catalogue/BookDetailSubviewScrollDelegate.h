#pragma once
// How the chapter list below the comic detail page's header reports its scrolling to the page: the
// end of each drag with its direction, and every change of its content offset.
namespace platform::ui {
class ScrollView;
class View;
}  // namespace platform::ui

class BookDetailSubviewScrollDelegate {
public:
    virtual ~BookDetailSubviewScrollDelegate() = default;
    // A drag ended; `scrollDirection` is true when the content offset at its end is greater than at
    // its start (the user moved on towards the end of the list).
    virtual void scrollView(platform::ui::View& scrollView, bool scrollDirection) = 0;
    // The list's content offset changed.
    virtual void subScrollViewDidScroll(platform::ui::ScrollView& scrollView) = 0;
};

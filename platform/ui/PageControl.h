#pragma once
#include "platform/ui/Control.h"

namespace platform::ui {

// A row of dots, one per page, the current one marked. A tap on the left half goes back a page, on
// the right half forward, sending ValueChanged.
class PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool h) { hidesForSingle_ = h; }
    Color pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const Color& c) { tint_ = c; }
    Color currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const Color& c) { currentTint_ = c; }
    // Whether dots show at all (none for one page when `hidesForSinglePage`).
    bool showsIndicators() const { return !(hidesForSingle_ && pages_ <= 1); }
    // 16 points per dot, 37 high.
    static Size sizeForNumberOfPages(int n) { return {16.0 * (n < 0 ? 0 : n), 37}; }
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    bool overridesSingleTapGestures() const override { return true; }
    std::string className() const override { return "PageControl"; }

protected:
    void endTracking(const Touch& touch) override;

private:
    int pages_ = 0, current_ = 0;
    bool hidesForSingle_ = false;
    Color tint_ = Color::white().withAlpha(0.2), currentTint_ = Color::white();
};

}  // namespace platform::ui

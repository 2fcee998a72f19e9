#pragma once
#include <string>

#include "platform/graphics/Image.h"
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
    // The thumb-image style: pictures instead of tinted dots, `thumbSpacing` points apart. The names
    // are kept so that a screen's look can be checked without the pictures.
    void setThumbImages(const std::string& currentName, const std::string& otherName, double spacing);
    bool usesThumbImages() const { return !currentThumbName_.empty(); }
    const std::string& currentThumbImageName() const { return currentThumbName_; }
    const std::string& thumbImageName() const { return thumbName_; }
    const Image& currentThumbImage() const { return currentThumb_; }
    const Image& thumbImage() const { return thumb_; }
    double thumbSpacing() const { return thumbSpacing_; }
    // Whether dots show at all (none for one page when `hidesForSinglePage`).
    bool showsIndicators() const { return !(hidesForSingle_ && pages_ <= 1); }
    // 16 points per dot, 37 high.
    static Size sizeForNumberOfPages(int n) { return {16.0 * (n < 0 ? 0 : n), 37}; }
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    bool overridesSingleTapGestures() const override { return true; }
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "PageControl"; }

protected:
    void endTracking(const Touch& touch) override;

private:
    int pages_ = 0, current_ = 0;
    bool hidesForSingle_ = false;
    std::string currentThumbName_, thumbName_;
    Image currentThumb_, thumb_;
    double thumbSpacing_ = 0;
    Color tint_ = Color::white().withAlpha(0.2), currentTint_ = Color::white();
};

}  // namespace platform::ui

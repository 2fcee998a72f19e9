#pragma once
// What the strip reader and the landscape reader share: a zoomable content view holding the pages
// one under the other, each as wide as the view and as tall as its ratio says, after a spring of
// empty content above the first page. Pages above the current one that change height (a count
// change, a picture's real ratio) shorten the spring instead, so the page being read stays where it
// is; a spring that runs low is refilled with content and offset moved together. A count change of
// the page's own chapter renumbers the page within the new count and keeps it where it is too (for
// a step under way whose page the chapter no longer has, the page the step started from), so that
// a move under way goes on in its direction. Only the cells of a small window around the current
// page exist. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "reader/views/LandscapeCollectionCellDelegate.h"
#include "reader/views/PageRatioTable.h"

class DirureLandscapeCollectionCell;

class StripReaderView : public platform::ui::ScrollView, public LandscapeCollectionCellDelegate {
public:
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kSpringScreens = 3000;
    static constexpr double kSpringLowScreens = 100;

    // How one of the two readers is laid out.
    struct Shape {
        double pageWidth;      // P
        double visibleHeight;  // V
        double initialRatio;
        double stepMargin;     // M of a one-screen step
        double tolerance;      // T of the fling refresh
        bool keepsLastPage;    // the strip reader's end-of-content flag
    };

    ~StripReaderView() override;

    void scrollToItemAtIndexPath(IndexPath indexPath, int atScrollPosition, bool animated);
    void scrollLandscapeReaderToUpPage();
    void scrollLandscapeReaderToDownPage();
    void scrollLandscapeReaderToTop();
    void scrollLandscapeReaderToBottom();
    void changeToPageNum(long long pageNum);
    void changeItemCountInfoWithSection(long long section, long long andNewCount);
    void myScrollViewDidScroll();
    void myScrollViewDidEndDraggingWithNoDecelerate();
    void myScrollViewDidEndDecelerating();

    IndexPath visibleIndexPath() const { return lastIndexPath; }
    std::vector<std::shared_ptr<DirureLandscapeCollectionCell>> visibleCells() const;
    std::shared_ptr<DirureLandscapeCollectionCell> cellForItemAtIndexPath(IndexPath indexPath) const;
    void clearAllSubCells();
    long long numberOfSections() const { return ratios_.sectionCount(); }
    long long numberOfItemsInSection(long long section) const { return ratios_.count(section); }

    double springHeight() const { return springHeight_; }
    std::shared_ptr<platform::ui::View> contentView() const { return contentView_; }
    void setTapScrolling(bool value) { tapScrolling = value; }
    void setTargetContentOffset(platform::Point value) { targetContentOffset = value; }
    void setBeginDraggingOffset(platform::Point value) { beginDraggingOffset = value; }

    // The page at a zoomed content offset, and a page's unzoomed top.
    IndexPath indexPathWithOffsetY(double y) const;
    double itemYWithIndexPath(IndexPath indexPath) const;

    // LandscapeCollectionCellDelegate
    double imageRatioWithIndexPath(IndexPath indexPath) override;
    void refreshImageRatioWithIndexPath(IndexPath indexPath, double andNewRatio) override;
    void dirureLandscapeCollectionCell(DirureLandscapeCollectionCell& cell, double andOldRatio,
                                       double andNewRatio) override;

    IndexPath lastIndexPath;
    long long maxBackNum = 3;
    bool tapScrolling = false;
    platform::Point targetContentOffset;
    platform::Point beginDraggingOffset;

protected:
    StripReaderView(const platform::Rect& frame, Shape shape);
    // Sets the view up and collects the reader data; called once right after construction.
    void setUp(bool bounces);
    // The last-page flag of the strip reader (always false in the landscape reader).
    virtual bool endsOnLastPage() const { return false; }
    const Shape& shape() const { return shape_; }

private:
    void downloadImagesByIndexPath(IndexPath indexPath);
    void scrollToOffsetY(double y);
    void stepTo(double y);
    void resetCellsPosition();
    void resetScrollViewAndScrollContentViewHeight();
    void refillSpringIfLow();
    double unzoomedHeight() const;
    // The page a step started from and the offset it goes to, while its scroll runs.
    struct Step {
        IndexPath from;
        double toY = 0;
    };
    std::optional<Step> step_;

    Shape shape_;
    PageRatioTable ratios_;
    double springHeight_ = 0;
    std::shared_ptr<platform::ui::View> contentView_;
};

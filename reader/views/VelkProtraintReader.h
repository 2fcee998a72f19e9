#pragma once
// The portrait page reader: every chapter laid out as one row of screen-wide pages after an empty
// spring, swiped sideways one page at a time. It hosts only the page cells of a small window around
// the current page (one behind, the current one and `maxBackNum` ahead). Positions come from the
// page counts and their running sums. A count change moves nothing on screen: the current page
// keeps its place, renumbered within its chapter's new count, and the spring before it takes up the
// change; a page step under way whose page the chapter no longer has goes on from the page it
// started from, so that it keeps its direction. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "reader/views/ReaderSections.h"
#include "reader/views/VelkPortraintReaderDelegate.h"

class CurrentBookInfo;
class CurrentBookReadManager;
class CurrentReaderSetup;
class DirurePortraintCell;

class VelkProtraintReader : public platform::ui::ScrollView {
public:
    using IndexPath = platform::ui::IndexPath;
    // The spring at creation, and when it runs below the low mark it is refilled to that width.
    static constexpr double kSpringScreens = 1000;
    static constexpr double kSpringLowScreens = 100;

    static std::shared_ptr<VelkProtraintReader> initWithIndexPath(IndexPath indexPath);
    VelkProtraintReader();  // use initWithIndexPath

    void reloadData();
    void scrollToItemAtIndexPath(IndexPath indexPath, int atScrollPosition, bool animated);
    void scrollPortraintReaderToRightPage();
    void scrollPortraintReaderToLeftPage();
    void changeToPageNum(long long pageNum);
    void changeItemCountInfoWithSection(long long section, long long andNewCount);
    void LeftHandToRightHand() { handModeChange(); }
    void RightHandToLeftHand() { handModeChange(); }
    void myScrollViewDidEndDecelerating();

    IndexPath visibleCurrentIndexPath() const { return currentIndexPath; }
    std::vector<std::shared_ptr<DirurePortraintCell>> visibleCells() const;
    std::shared_ptr<DirurePortraintCell> cellForIndexPath(IndexPath indexPath) const;
    void clearAllSubCells();
    long long numberOfSections() const { return sectionCount; }
    long long numberOfItemsInSection(long long section) const { return sections_.count(section); }
    double springWidth() const { return springWidth_; }

    IndexPath indexPathWithOffsetX(double x) const;
    double itemXWithIndexPath(IndexPath indexPath) const;

    long long sectionCount = 0;
    IndexPath currentIndexPath;
    long long maxBackNum = 3;
    std::weak_ptr<VelkPortraintReaderDelegate> portraintDelegate;
    void setPortraintDelegate(std::weak_ptr<VelkPortraintReaderDelegate> d) { portraintDelegate = std::move(d); }

    std::string className() const override { return "VelkProtraintReader"; }

private:
    void collectReaderData();
    void downloadImagesByIndexPath(IndexPath indexPath);
    void handModeChange();
    void scrollToOffsetX(double x, bool animated);
    // A page step starts from the current page.
    void stepFromCurrentPage();
    // Refills a spring that ran low, moving content, offset and cells together.
    void refillSpringIfLow();

    ReaderSections sections_;
    double springWidth_ = 0;
    double pageWidth_ = 0;
    // The page a tap's page step started from, while its scroll runs.
    std::optional<IndexPath> stepFrom_;
};

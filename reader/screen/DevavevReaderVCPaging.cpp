// The reading screen as the user moves through the comic: taps, page and screen steps, the
// readers' scroll callbacks, the ends of the comic and the chapter and page jumps.
#include <cmath>

#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/screen/ReaderScreenShared.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "reader/views/VelkProtraintReader.h"

namespace ui = platform::ui;

namespace {

using reader_screen::manager;

using reader_screen::screenHeight;
using reader_screen::screenWidth;

// The visible extent along the scroll direction and the margin of a step: the strip reader scrolls
// the screen's height, the landscape reader (turned a quarter) the screen's width.
constexpr double kStripMargin = 100, kLandscapeMargin = 10;
// The portrait reader counts as at its right end within this distance.
constexpr double kRightEndSlack = 10;

}  // namespace

// --- taps ---

void DevavevReaderVC::tapPortraintCollectionView(ui::GestureRecognizer& recognizer) {
    // The point is taken in the screen's own view, not in the reader, so the zones can be compared
    // with the screen's size however far the reader has scrolled.
    tapPortraintAt(recognizer.locationInView(view().get()));
}

void DevavevReaderVC::tapBarReader(ui::GestureRecognizer& recognizer) {
    tapBarReaderAt(recognizer.locationInView(view().get()));
}

void DevavevReaderVC::tapLandscapeCollectionView(ui::GestureRecognizer& recognizer) {
    // The landscape reader is turned by a transform while this view is not, so the point stays in
    // portrait coordinates and tapLandscapeAt has to allow for the angle.
    tapLandscapeAt(recognizer.locationInView(view().get()));
}

// The side columns are tested before the height, so they win in the corners. On a 300 by 600
// screen x up to 100 steps left and from 200 steps right; between them y up to 200 steps left,
// from 400 steps right, and the middle box opens the panel. Left and right are physical sides; the
// step methods work out what they mean for the hand.
void DevavevReaderVC::tapPortraintAt(platform::Point p) {
    // An open brightness view takes the tap: it is only hidden, and no page turns.
    if (brightnessView && !brightnessView->isHidden()) {
        brightnessView->setHidden(true);
        return;
    }
    const double w = screenWidth(), h = screenHeight();
    if (p.x <= w / 3) scrollViewCollectionViewToLeftPage();
    else if (p.x >= 2 * (w / 3)) scrollViewCollectionViewToRightPage();
    else if (p.y <= h / 3) scrollViewCollectionViewToLeftPage();
    else if (p.y >= 2 * (h / 3)) scrollViewCollectionViewToRightPage();
    else showPortraintSetupView();
}

// Only the height matters here. On a 600 high screen y below 200 steps up, above 400 steps down,
// and both borders belong to the middle, which opens the panel.
void DevavevReaderVC::tapBarReaderAt(platform::Point p) {
    if (brightnessView && !brightnessView->isHidden()) {
        brightnessView->setHidden(true);
        return;
    }
    const double h = screenHeight();
    if (p.y < h / 3) scrollViewCollectionViewToUpPage();
    else if (p.y > 2 * h / 3) scrollViewCollectionViewToDownPage();
    else showPortraintSetupView();
}

void DevavevReaderVC::tapLandscapeAt(platform::Point p) {
    if (brightnessView && !brightnessView->isHidden()) {
        brightnessView->setHidden(true);
        return;
    }
    const double w = screenWidth(), h = screenHeight();
    // The angle is a double, hence the tolerance. Turned by a quarter clockwise, the reader's top
    // lies at the screen's right edge, so on a 300 wide screen x from 200 steps up; at any other
    // angle the left third, x up to 100, does so. In the rest of the screen the outer thirds of
    // the height step down and the middle third opens the panel.
    const bool quarterTurn = setupInfo && std::abs(setupInfo->angle - CurrentReaderSetup::kHalfPi) <= kAngleTolerance;
    if (quarterTurn ? p.x >= 2 * w / 3 : p.x <= w / 3) scrollViewCollectionViewToUpPage();
    else if (p.y <= h / 3) scrollViewCollectionViewToDownPage();
    else if (p.y >= 2 * (h / 3)) scrollViewCollectionViewToDownPage();
    else showLandscapeSetupView();
}

void DevavevReaderVC::doubleTapPortraintCollectionView(ui::GestureRecognizer& recognizer) {
    if (!portraintReader) return;
    // The cell does its own zooming, so the point is converted to the cell's coordinates. There
    // may be no cell for the path, and then the tap does nothing.
    if (auto cell = portraintReader->cellForIndexPath(portraintReader->visibleCurrentIndexPath()))
        cell->doDoubleTap(recognizer.locationInView(cell.get()));
}

void DevavevReaderVC::doubleTapBarReaderContentView(ui::GestureRecognizer& recognizer) {
    if (barReader) barReader->doubleTapReader(recognizer.locationInView(barReader.get()));
}

// --- steps ---

void DevavevReaderVC::scrollViewCollectionViewToRightPage() {
    if (!portraintReader) return;
    cancelDanmu();
    const auto offset = portraintReader->contentOffset();
    // At the right end the visible right edge has reached the content's width, less the slack.
    // With a 320 wide screen and 3200 of content, offset 2880 gives 3200 >= 3190 and is the end,
    // while 2560 gives 2880 and still steps. For the left hand the pages run the other way, so
    // this end is the first page.
    if (offset.x + screenWidth() >= portraintReader->contentSize().width - kRightEndSlack) {
        if (isRightHand()) {
            toast(kLastPageMessage);
            pushToNoMorePartVC();
        } else {
            toast(kFirstPageMessage);
        }
    } else {
        portraintReader->scrollPortraintReaderToRightPage();
        updatePosition();
    }
    // Needed at an end too, because cancelDanmu has already removed the comments of the page that
    // stays. After a step it must follow updatePosition, since it reads endDeceleIndexPath.
    refreshDanmu();
}

void DevavevReaderVC::scrollViewCollectionViewToLeftPage() {
    if (!portraintReader) return;
    cancelDanmu();
    const auto offset = portraintReader->contentOffset();
    // The pages begin after a spring area of springWidth. With a spring of 60 and a 320 wide
    // screen, offset 60 is the left end, while 380 leaves exactly 60 and still steps. The left end
    // is the first page for the right hand and the last for the left hand.
    if (offset.x - screenWidth() < portraintReader->springWidth()) {
        if (isRightHand()) {
            toast(kFirstPageMessage);
        } else {
            toast(kLastPageMessage);
            pushToNoMorePartVC();
        }
    } else {
        portraintReader->scrollPortraintReaderToLeftPage();
        updatePosition();
    }
    refreshDanmu();
}

// Gives the vertically scrolling reader of the current orientation. It is null without settings
// and also when portrait shows pages, since barReader is empty then, so callers must check it;
// portraintReader is never returned.
std::shared_ptr<StripReaderView> DevavevReaderVC::stepReader() const {
    if (!setupInfo) return nullptr;
    if (setupInfo->isPortrait()) return barReader;
    return landscapeReader;
}

double DevavevReaderVC::springTop(const StripReaderView& reader) const {
    // Content offsets grow with the zoom while springHeight does not: a spring of 50 at zoom 2
    // ends at offset 100.
    return reader.springHeight() * reader.zoomScale();
}

void DevavevReaderVC::scrollViewCollectionViewToUpPage() {
    auto reader = stepReader();
    if (!reader) return;
    const bool strip = reader == barReader;
    if (strip) cancelDanmu();
    // Both readers scroll along y, but the turned landscape reader shows the screen's width in
    // that direction.
    const double extent = strip ? screenHeight() : screenWidth();
    const double margin = strip ? kStripMargin : kLandscapeMargin;
    // With a 600 high strip and a spring of 50, offset 500 gives 500 - 600 + 100 = 0, below 50, so
    // the reader goes to the top with a message; offset 600 gives 100 and takes a normal step.
    if (reader->contentOffset().y - extent + margin < springTop(*reader)) {
        toast(kFirstPageMessage);
        reader->scrollLandscapeReaderToTop();
    } else {
        reader->scrollLandscapeReaderToUpPage();
    }
    updatePosition();
    if (strip) refreshDanmu();
}

void DevavevReaderVC::scrollViewCollectionViewToDownPage() {
    auto reader = stepReader();
    if (!reader) return;
    const bool strip = reader == barReader;
    if (strip) cancelDanmu();
    const double extent = strip ? screenHeight() : screenWidth();
    const double margin = strip ? kStripMargin : kLandscapeMargin;
    // With a 600 high strip and 3000 of content, the limit is 3000 - 600 = 2400. Offset 1900 gives
    // 1900 + 500 = 2400 and still steps; anything beyond goes to the bottom and pushes the end
    // page.
    if (reader->contentOffset().y + extent - margin > reader->contentSize().height - extent) {
        toast(kLastPageMessage);
        reader->scrollLandscapeReaderToBottom();
        pushToNoMorePartVC();
    } else {
        reader->scrollLandscapeReaderToDownPage();
    }
    updatePosition();
    if (strip) refreshDanmu();
}

// Takes the position from the reader on screen and hands it on. With no reader the last position
// is kept, and neither the record nor the views are touched.
void DevavevReaderVC::updatePosition() {
    if (portraintReader) endDeceleIndexPath = portraintReader->visibleCurrentIndexPath();
    else if (auto reader = stepReader()) endDeceleIndexPath = reader->visibleIndexPath();
    else return;
    // The record has to move first: the views refreshed next read their page from it.
    manager().changToIndexPath(endDeceleIndexPath);
    refreshReaderBookInfo();
}

void DevavevReaderVC::refreshReaderBookInfo() {
    // Every view of the page shown reads the reading record: the status strip, and the control
    // panel on show (its page label, slider and chapter grid), so that none keeps an older page or
    // count. A hidden panel reads it when it shows again.
    if (bookReaderInfoView) bookReaderInfoView->refreshBookReaderInfoView();
    if (portraintSetupView && !portraintSetupView->isHidden()) portraintSetupView->refreshCurrentBookPartInfo();
    if (landscapeSetupView && !landscapeSetupView->isHidden()) landscapeSetupView->refreshCurrentBookPartInfo();
}

void DevavevReaderVC::cancelDanmu() {
    if (danMaKuHelper) danMaKuHelper->cancelDanMaKu();
}

void DevavevReaderVC::pushToNoMorePartVC() {
    auto nav = navigationController();
    if (!nav) return;
    // One end page at a time: while the last one pushed is on the stack, an end event pushes none.
    if (auto shown = endPage_.lock()) {
        // A live pointer alone is not enough, as something else may still hold an end page that
        // was popped, so the stack is searched too. One pull can report the end from both
        // scrollViewDidScroll and scrollViewWillBeginDecelerating.
        const auto& stack = nav->viewControllers();
        if (std::find(stack.begin(), stack.end(), shown) != stack.end()) return;
    }
    const long long bigBookId = bookInfo ? bookInfo->bigBookId : 0;
    auto page = ScreenRegistry::makeScreen(ScreenKind::ReaderEndPage, platform::Value{{"bigBookId", bigBookId}});
    // The end page gets this screen as a weak host, so it does not keep the reader alive.
    if (auto endPage = std::dynamic_pointer_cast<ReaderEndPage>(page))
        endPage->setHomeVC(std::weak_ptr<ReaderEndPageHost>(self()));
    endPage_ = page;
    nav->pushViewController(page, true);
}

// --- following the reader ---

void DevavevReaderVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (portraintReader && &scrollView == portraintReader.get()) {
        const double x = scrollView.contentOffset().x;
        const double spring = portraintReader->springWidth();
        // Offsets inside the spring are pushed back to its edge. With a spring of 60, x = 40
        // becomes 60; the comparison is strict, so a further scroll event at 60 does nothing and
        // the correction cannot repeat itself. Offsets of 0 or less are left alone.
        if (x > 0 && x < spring) {
            scrollView.setContentOffset({spring, 0});
            if (isRightHand()) {
                toast(kFirstPageMessage);
            } else {
                toast(kLastPagePulledMessage);
                pushToNoMorePartVC();
            }
        }
        return;
    }
    auto reader = stepReader();
    if (!reader || &scrollView != reader.get()) return;
    // A pinch moves the offset by itself; correcting it here would work against the zoom and could
    // report a first page nobody scrolled to.
    if (reader->isZooming()) return;
    const double y = reader->contentOffset().y;
    const double top = springTop(*reader);
    if (y > 0 && y < top) {
        reader->setContentOffset({reader->contentOffset().x, top});
        toast(kFirstPageMessage);
    } else if (!reader->tapScrolling && !reader->isTracking()) {
        // Reached only with no finger tracking and tapScrolling off; scrollViewWillBeginDragging
        // clears that flag, so scrolling after a drag comes here again.
        reader->myScrollViewDidScroll();
    }
}

void DevavevReaderVC::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    if (auto reader = stepReader(); reader && &scrollView == reader.get()) {
        // The start offset is stored before the drag moves anything, and scrollViewWillEndDragging
        // adds the target, so the reader holds both ends of the movement.
        reader->setBeginDraggingOffset(reader->contentOffset());
        reader->setTapScrolling(false);
    } else if (!portraintReader || &scrollView != portraintReader.get()) {
        // Other scroll views leave before cancelDanmu, so moving them does not clear the comments.
        return;
    }
    cancelDanmu();
}

void DevavevReaderVC::scrollViewWillEndDragging(ui::ScrollView& scrollView, platform::Point,
                                                platform::Point* targetContentOffset) {
    auto reader = stepReader();
    if (!reader || &scrollView != reader.get() || !targetContentOffset) return;
    // The target is only noted for the reader; it is not changed, so the scroll comes to rest
    // where it would have.
    reader->setTargetContentOffset(*targetContentOffset);
}

void DevavevReaderVC::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    auto reader = stepReader();
    if (!reader || &scrollView != reader.get()) return;
    // Without deceleration no scrollViewDidEndDecelerating follows, so the reader has to finish
    // the movement here. Otherwise that callback finishes it and updates the position once more.
    if (!willDecelerate) reader->myScrollViewDidEndDraggingWithNoDecelerate();
    updatePosition();
}

void DevavevReaderVC::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    if (portraintReader && &scrollView == portraintReader.get()) {
        const double x = scrollView.contentOffset().x;
        // At release, an offset inside the left spring or beyond the last full screen on the right
        // counts as pulling past an end. Which of the two is the comic's last page, and so pushes
        // the end page, depends on the hand.
        if (x > 0 && x < portraintReader->springWidth()) {
            if (isRightHand()) {
                toast(kFirstPageMessage);
            } else {
                toast(kLastPageMessage);
                pushToNoMorePartVC();
            }
        } else if (x > scrollView.contentSize().width - screenWidth()) {
            if (isRightHand()) {
                toast(kLastPageMessage);
                pushToNoMorePartVC();
            } else {
                toast(kFirstPageMessage);
            }
        }
        return;
    }
    const double y = scrollView.contentOffset().y;
    if (barReader && &scrollView == barReader.get()) {
        // The strip's last-page mark is set only by a release beyond the bottom and cleared by any
        // other release that decelerates. The landscape branch below makes the same tests with the
        // screen's width as its extent, but keeps no mark.
        if (y < springTop(*barReader)) {
            toast(kFirstPageMessage);
            barReader->setLastPage(false);
        } else if (y > scrollView.contentSize().height - screenHeight()) {
            toast(kLastPageFlungMessage);
            barReader->setLastPage(true);
            pushToNoMorePartVC();
        } else {
            barReader->setLastPage(false);
        }
    } else if (landscapeReader && &scrollView == landscapeReader.get()) {
        if (y < springTop(*landscapeReader)) {
            toast(kFirstPageMessage);
        } else if (y > scrollView.contentSize().height - screenWidth()) {
            toast(kLastPageFlungMessage);
            pushToNoMorePartVC();
        }
    }
}

void DevavevReaderVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (portraintReader && &scrollView == portraintReader.get()) {
        const double x = scrollView.contentOffset().x;
        const double spring = portraintReader->springWidth();
        // A stop less than half a screen past the spring is brought back to the first position
        // from the left. With a spring of 60 and a 320 wide screen, x = 219 goes to 60 and x = 220
        // stays. The message also shows when x already rests at 60; no end page is pushed here.
        if (spring + screenWidth() / 2 > x && x > 0) {
            scrollView.setContentOffset({spring, 0});
            toast(isRightHand() ? kFirstPageMessage : kLastPagePulledMessage);
        }
        portraintReader->myScrollViewDidEndDecelerating();
    } else if (auto reader = stepReader(); reader && &scrollView == reader.get()) {
        reader->myScrollViewDidEndDecelerating();
    } else {
        return;
    }
    // Comes after the reader's own end handling, so that the position is read once the reader has
    // finished with the movement; refreshDanmu then asks for that page.
    updatePosition();
    refreshDanmu();
}

std::shared_ptr<ui::View> DevavevReaderVC::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    auto reader = stepReader();
    // Null means no zooming for that scroll view. The portrait pages get it too, as their cells
    // zoom themselves.
    if (!reader || &scrollView != reader.get()) return nullptr;
    return reader->contentView();
}

void DevavevReaderVC::scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View*, double scale) {
    auto reader = stepReader();
    if (!reader || &scrollView != reader.get()) return;
    // A pinch to less than full size springs back: 0.8 returns to 1, while 2 is kept.
    if (scale < 1) reader->setZoomScale(1.0, true);
}

// --- jumps from the control panels ---

void DevavevReaderVC::currentManagerAndChangeToNewBookPart(CurrentBookReadManager& m,
                                                           const std::shared_ptr<BookPart>& part) {
    if (!part) return;
    auto reader = readerInUse();
    if (!reader) return;
    const long long section = m.indexPathSectionWithBookPart(*part);
    const long long item = m.indexItemWithTotalPages(part->totalpage, 1);
    const IndexPath path = IndexPath::forItem(static_cast<int>(item), static_cast<int>(section));
    if (portraintReader) portraintReader->scrollToItemAtIndexPath(path, 1, true);
    else if (auto strip = stepReader()) strip->scrollToItemAtIndexPath(path, 1, true);
    // The target is stored directly instead of through updatePosition: the scroll above is
    // animated, so the reader may still show the old page at this point. The record then moves
    // before the views and refreshDanmu read it.
    endDeceleIndexPath = path;
    m.changToIndexPath(endDeceleIndexPath);
    refreshReaderBookInfo();
    refreshDanmu();
}

void DevavevReaderVC::currentManagerAndChnagToPageNum(CurrentBookReadManager&, long long pageNum) {
    // The zoom goes first, because offsets in a zoomed reader are scaled with it, as in springTop.
    if (landscapeReader) landscapeReader->setZoomScale(1.0);
    if (portraintReader) portraintReader->changeToPageNum(pageNum);
    else if (auto strip = stepReader()) strip->changeToPageNum(pageNum);
    else return;
    // Here the page is read back from the reader, so the record follows the page it really shows
    // and not the number asked for.
    updatePosition();
    refreshDanmu();
}

// The reading screen's set-up and data flow: which reader it builds, the loading overlay, a page
// list that arrives or fails, an empty chapter list, being covered and coming back, and quitting.
#include "core/store/DBOperator_read_history.h"
#include "core/util/ProgressHUD.h"
#include "core/util/ValuePath.h"
#include "platform/device/NetworkLink.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/state/PartUrlListRequest.h"
#include "tests/reader/ReaderLayoutSupport.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

// Opens the reading screen against a scripted server and checks what it shows, stores and requests
// from set-up to quitting. A test scripts the page-list reply where it needs one, fills an
// Opening, calls open(), and then moves the test clock with advance() or waits for real events
// with runUntil(). Reply delays run in real time while the overlay's half second runs on the test
// clock, so tests wait for the list first and advance afterwards. Server script, navigation stack
// and settings carry over between the cases of a loop, which is why the loops pop to the root and
// set their state anew.
class ReadingScreenDataFlowTest : public ReadingScreenTest {
protected:
    // The pointer alone is not enough: an overlay that still exists but has left the screen's view
    // counts as gone.
    bool overlayShows() const {
        return screen->dirureLoadingView && screen->dirureLoadingView->superview() == screen->view();
    }
    std::vector<std::string> downloadCalls() {
        // Work still waiting on the global queue may add calls, so it is drained before the record
        // is read. The record grows until downloads->clear(), so a later call returns the earlier
        // names as well.
        platform::GlobalQueue::drain();
        std::vector<std::string> names;
        for (const auto& call : downloads->calls()) names.push_back(call.name);
        return names;
    }
    // The sealed page-list reply of the stand-in, sent after a real-time delay.
    void scriptPageList(const Value& list, double delay) {
        // The reply has to be scripted before the delay is set, because delayReply() takes the
        // stored reply out, changes it and puts it back.
        scriptInfo(kPageListPath, list);
        delayReply(delay);
    }
    // The page-list reply scripted last goes out after a real-time delay.
    void delayReply(double delay) {
        auto reply = server.script().takeReply(kPageListPath);
        // A failed ASSERT returns from this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(reply);
        reply->delaySeconds = delay;
        server.script().setReply(kPageListPath, *reply);
    }
    bool waitForPageLists() {
        return runUntil([] {
            const auto& queue = manager().partUrlListQueue();
            // The emptiness check matters because all_of is true for an empty queue, which would
            // end the wait before any request was queued. Failed requests count as finished too,
            // so callers check the outcome themselves.
            return !queue.empty() && std::all_of(queue.begin(), queue.end(), [](const auto& r) {
                return r->status == PartUrlListRequest::kStatusDone || r->status == PartUrlListRequest::kStatusFailed;
            });
        }, 10);
    }
};

TEST_F(ReadingScreenDataFlowTest, TheReaderFollowsTheComicAndTheStoredOrientation) {
    struct Case {
        bool strip, portrait;
        const char* reader;
    };
    // The four cases cover both flags: a strip comic gets the strip reader whatever the stored
    // orientation, and only other comics let the orientation choose.
    for (const Case& c : {Case{false, true, "VelkProtraintReader"}, Case{true, true, "VelkBarTypeReader"},
                          Case{true, false, "VelkBarTypeReader"}, Case{false, false, "VelkLandscapeReader"}}) {
        SCOPED_TRACE(testing::Message() << "strip " << c.strip << " portrait " << c.portrait);
        nav->popToRootViewControllerAnimated(false);
        Opening o;
        o.strip = c.strip;
        o.portrait = c.portrait;
        ASSERT_TRUE(open(o));
        auto reader = screen->readerInUse();
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->className(), c.reader);
        // The reader must be the backmost subview, so that the other subviews of the screen lie
        // above it.
        EXPECT_EQ(screen->view()->subviews().front(), reader);
        // Adding the three pointers as 0 or 1 proves that exactly one reader exists, not merely
        // that the expected one does.
        EXPECT_EQ(int(bool(screen->portraintReader)) + int(bool(screen->barReader)) + int(bool(screen->landscapeReader)), 1);
        // A strip comic read last in landscape sets the stored orientation back to portrait.
        EXPECT_EQ(Tool::isLandscape(), !c.portrait && !c.strip);
        EXPECT_EQ(screen->endDeceleIndexPath, positionOf(2, 5));
        EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 5}));
    }
}

TEST_F(ReadingScreenDataFlowTest, ThePortraitReaderCountsChaptersInTheHandsOrder) {
    for (bool rightHand : {true, false}) {
        SCOPED_TRACE(rightHand ? "right hand" : "left hand");
        nav->popToRootViewControllerAnimated(false);
        Opening o;
        o.rightHand = rightHand;
        // Three different page counts make the section order visible: 11 or 13 pages in section 0
        // tells which end the chapters are counted from.
        o.pageCounts = {11, 12, 13};
        ASSERT_TRUE(open(o));
        auto reader = screen->portraintReader;
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->numberOfSections(), 3);
        // With the left hand section 0 is the newest chapter and its pages count from the last.
        EXPECT_EQ(reader->numberOfItemsInSection(0), rightHand ? 11 : 13);
        EXPECT_EQ(reader->numberOfItemsInSection(2), rightHand ? 13 : 11);
        EXPECT_EQ(screen->endDeceleIndexPath, positionOf(2, 5));
        // Chapter 2 is the middle section in both orders, so only the item differs. Page 5 of its
        // 12 pages is item 5 - 1 = 4 counted from the first page, and item 12 - 5 = 7 counted from
        // the last.
        EXPECT_EQ(screen->endDeceleIndexPath.item(), rightHand ? 4 : 7);
    }
}

TEST_F(ReadingScreenDataFlowTest, TheOverlayGoesHalfASecondAfterTheListIsKnownArrivesOrFails) {
    // Known at the first appearance.
    ASSERT_TRUE(open({}, 0.4));
    // The overlay is looked at on both sides of its half second: at 0.4 s it is still there, and
    // at 0.4 + 0.2 = 0.6 s it is gone.
    EXPECT_TRUE(overlayShows());
    advance(0.2);
    EXPECT_FALSE(overlayShows());
    EXPECT_FALSE(screen->dirureLoadingView);

    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the list fails" : "the list arrives");
        nav->popToRootViewControllerAnimated(false);
        server.script().clear();
        // Either answer comes late enough that the overlay is seen waiting.
        if (fails) {
            scriptFailure(kPageListPath);
            delayReply(0.3);
        } else {
            scriptPageList(numberedPageList(2, 20), 0.3);
        }
        Opening o;
        o.uncached = {2};
        // Opening moves the test clock 2 s, far beyond the half second, so an overlay that still
        // shows is waiting for the list and not for its own delay.
        ASSERT_TRUE(open(o, 2.0));
        EXPECT_TRUE(overlayShows()) << "the overlay waits for the list";
        ASSERT_TRUE(waitForPageLists());
        // The half second starts when the list is known or has failed, so the overlay is still up
        // here and goes only after the next advance.
        EXPECT_TRUE(overlayShows());
        advance(0.5);
        EXPECT_FALSE(overlayShows());
    }
}

// Every way the opened chapter's page list can fail ends the loading overlay half a second after
// the failure, shows the failure's text, and leaves the reading by the panel's back button: no
// network at the start (the chapter listed from the cached chapter list, or, with other chapters
// downloaded, missing from the list of the downloaded ones), the network cut while the request
// runs, an error reply, replies that are no list, and a request that times out.
TEST_F(ReadingScreenDataFlowTest, EveryFailureOfTheOpenedChaptersListEndsTheOverlayAndSaysWhy) {
    enum class Cut { No, AtStart, WhileAsking };
    struct Case {
        const char* name;
        // Tells when the network goes: never, before the screen opens, or once the server has
        // received the request.
        Cut cut;
        std::function<void()> script;  // the server's answer
        bool othersDownloaded = false;
        double timeout = 0;  // a request time-out shorter than the reply's delay
    };
    // Wraps a reply value in a function, captured by copy, because the table is built before the
    // loop and each case clears the server script before its own reply is set.
    auto info = [this](Value value) {
        return [this, value] { scriptInfo(kPageListPath, value); };
    };
    const Case cases[] = {
        {"offline at the start, the chapter listed", Cut::AtStart, info(numberedPageList(2, 20))},
        {"offline at the start, never downloaded, others downloaded", Cut::AtStart, info(numberedPageList(2, 20)), true},
        {"the network cut while the request runs", Cut::WhileAsking,
         [this] {
             scriptInfo(kPageListPath, numberedPageList(2, 20));
             // Eight seconds keep the good reply away long enough for the cut to be what ends the
             // request.
             delayReply(8);
         }},
        {"an error reply", Cut::No, [this] { scriptFailure(kPageListPath); }},
        {"a dictionary", Cut::No, info(Value{{"imgurl", pageAddress("1.jpg")}})},
        {"a text", Cut::No, info(Value("pages"))},
        {"an empty list", Cut::No, info(Value::array())},
        {"null", Cut::No, info(Value())},
        {"a time-out", Cut::No,
         [this] {
             scriptInfo(kPageListPath, numberedPageList(2, 20));
             // The reply would come after 3 s but the request gives up after 0.5 s, so the
             // time-out decides although the list itself is good.
             delayReply(3);
         },
         false, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        // The last case's toast and open replies are dealt with before the script is cleared;
        // otherwise they could be taken for this case's result.
        clearToast();
        settleReplies();
        server.script().clear();
        platform::NetworkLink::reset();
        // A timeout of 0 in the table means that the case has none of its own and runs with 60 s.
        NetHTTPServer::setRequestTimeoutForTesting(c.timeout > 0 ? c.timeout : 60.0);
        c.script();
        if (c.othersDownloaded) {
            // Chapters 1 and 3 are marked and chapter 2, the one opened, is not, so it is missing
            // from the list of downloaded chapters.
            markDownloaded(1, 20);
            markDownloaded(3, 20);
        }
        if (c.cut == Cut::AtStart) platform::NetworkLink::select(platform::NetworkLink::Kind::None);
        Opening o;
        o.uncached = {2};
        ASSERT_TRUE(open(o, 0.4));
        EXPECT_TRUE(overlayShows()) << "the overlay waits for the list";
        if (c.cut == Cut::WhileAsking) {
            // The cut has to wait until the server has seen the request, or this case would turn
            // into the one that is offline from the start.
            ASSERT_TRUE(waitForRequests(kPageListPath, 1));
            EXPECT_TRUE(overlayShows());
            platform::NetworkLink::select(platform::NetworkLink::Kind::None);
        }
        ASSERT_TRUE(waitForPageLists());
        EXPECT_TRUE(overlayShows()) << "half a second after the failure";
        advance(0.5);
        EXPECT_FALSE(overlayShows());
        EXPECT_EQ(toast(), PartUrlListRequest::kFailureText);

        // The panel's back button leaves the reading.
        platform::NetworkLink::reset();
        clearToast();
        tapAt(150, 260);
        ASSERT_TRUE(screen->portraintSetupView && !screen->portraintSetupView->isHidden());
        auto back = screen->portraintSetupView->quitReaderButton();
        ASSERT_TRUE(back);
        // The button's bounds are converted to window coordinates so that the tap goes through the
        // real touch path at the place where the button is drawn.
        const auto at = back->convertRectToView(back->bounds(), window.get());
        tapAt(at.midX(), at.midY());
        advance(1.0);
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_TRUE(screen->hasQuit());
        if (c.othersDownloaded) {
            // The download marks are rows in the database and outlast the screen, so chapters 1001
            // and 1003 are deleted before the next case.
            for (long long n : {1, 3})
                EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1000 + n}}));
        }
    }
    // The time-out is set through a static call and holds beyond this test, so the 60 s are put
    // back.
    NetHTTPServer::setRequestTimeoutForTesting(60.0);
}

TEST_F(ReadingScreenDataFlowTest, AnArrivingListReachesTheReaderAndTheStripAndRefreshesOnlyWaitingCells) {
    // With 25 pages the section has to grow beyond the 20 listed; with 20 the count stays the
    // same, so the waiting cells must be refreshed even when no count changes.
    for (long long arriving : {25, 20}) {
        SCOPED_TRACE(testing::Message() << arriving << " pages arrive for 20 listed");
        nav->popToRootViewControllerAnimated(false);
        server.script().clear();
        scriptPageList(numberedPageList(2, arriving), 0.3);
        Opening o;
        // Page 1 puts the last page of chapter 1 right beside the opened one, which gives a cell
        // with a source next to cells that still wait.
        o.page = 1;
        o.uncached = {2};
        ASSERT_TRUE(open(o, 0));
        auto reader = screen->portraintReader;
        ASSERT_TRUE(reader);
        const int section = positionOf(2, 1).section;
        // The page before, of chapter 1, has its source; the pages of chapter 2 wait for the list.
        auto before = reader->cellForIndexPath(positionOf(1, 20));
        ASSERT_TRUE(before);
        EXPECT_FALSE(before->model.errorDescription);
        // The request is kept to compare its identity later; a reload of this cell would replace
        // it.
        const auto beforeSource = before->imageRequest();
        std::vector<std::shared_ptr<DirurePortraintCell>> waiting;
        // The cells are collected before the list arrives and the same objects are checked
        // afterwards, so the test shows that they are updated in place.
        for (const auto& cell : reader->visibleCells()) {
            if (cell->indexPath.section == section) waiting.push_back(cell);
        }
        ASSERT_FALSE(waiting.empty());
        for (const auto& cell : waiting) EXPECT_EQ(cell->model.errorDescription, BookReaderCellModel::kWaitingForList);

        ASSERT_TRUE(waitForPageLists());
        EXPECT_EQ(reader->numberOfItemsInSection(section), arriving);
        EXPECT_NE(screen->bookReaderInfoView->infoLabel()->text().find("1/" + std::to_string(arriving)),
                  std::string::npos)
            << screen->bookReaderInfoView->infoLabel()->text();
        for (const auto& cell : waiting) {
            EXPECT_FALSE(cell->model.errorDescription) << cell->indexPath.item();
            // Items count from 0 and the picture names from 2001, so item 0 must show 2001.jpg.
            EXPECT_EQ(cell->model.imgurl,
                      pageAddress(std::to_string(2000 + cell->indexPath.item() + 1) + ".jpg"));
        }
        EXPECT_EQ(before->imageRequest(), beforeSource) << "a cell with its source is left as it is";
    }
}

TEST_F(ReadingScreenDataFlowTest, AListEntryWithoutAPictureFailsOnlyItsOwnPage) {
    // Pages 2 and 3 of chapter 2 name no picture (none, and a number); the others do.
    Value list = numberedPageList(2, 20);
    // The list counts from 0, so entry 1 is page 2 and entry 2 is page 3.
    list[1].erase("imgurl");
    list[2]["imgurl"] = 5;
    scriptPageList(list, 0.2);
    Opening o;
    o.page = 1;
    o.uncached = {2};
    ASSERT_TRUE(open(o, 0));
    ASSERT_TRUE(waitForPageLists());
    advance(0.6);  // the loading overlay goes
    // Entries without a picture do not fail the request: it ends as done, the list is cached
    // exactly as it came, and the section keeps all 20 pages.
    EXPECT_EQ(manager().partUrlListQueue().front()->status, PartUrlListRequest::kStatusDone);
    EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(2)), list);
    auto reader = screen->portraintReader;
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->numberOfItemsInSection(positionOf(2, 1).section), 20);

    auto first = reader->cellForIndexPath(positionOf(2, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->model.imgurl, pageAddress("2001.jpg"));
    EXPECT_FALSE(first->model.listEntryWithoutPicture);

    // Turned to by a tap on the right of the page, the second page shows its failure and its
    // refresh button, and refreshing fails it again without asking anything.
    tapAt(300, 333);
    // Waits for three things together: the page has settled, its cell exists, and the failure
    // message is up. The result of the wait is not checked here, as the assertions that follow
    // report what is missing.
    runUntil([&] {
        auto cell = reader->cellForIndexPath(positionOf(2, 2));
        return screen->endDeceleIndexPath == positionOf(2, 2) && cell && ProgressHUD::HUDForView(*cell);
    }, 10);
    ASSERT_EQ(screen->endDeceleIndexPath, positionOf(2, 2));
    auto second = reader->cellForIndexPath(positionOf(2, 2));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->model.listEntryWithoutPicture);
    // A page without a picture is marked by its own flag and leaves errorDescription empty, which
    // keeps it apart from a page that is waiting for the list.
    EXPECT_FALSE(second->model.errorDescription);
    EXPECT_TRUE(second->displayImage().isNull());
    EXPECT_FALSE(second->refreshButton->isHidden());
    auto hud = ProgressHUD::HUDForView(*second);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->detailsLabelText(), PageImageSource::kFailureText);
    EXPECT_EQ(second->pageLabel->text(), "2");
    // The first message is taken away so that the one found after the refresh must be new.
    hud->removeFromSuperview();
    second->refreshButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    runUntil([&] { return ProgressHUD::HUDForView(*second) != nullptr; }, 10);
    ASSERT_TRUE(ProgressHUD::HUDForView(*second));

    // The third page (an "imgurl" that is no text) fails the same way; the fourth reads.
    for (long long page : {3, 4}) {
        SCOPED_TRACE(page);
        auto cell = reader->cellForIndexPath(positionOf(2, page));
        // The cell of the next page may already exist beside the current one, so a page is turned
        // only when the cell is not there yet.
        if (!cell) {
            tapAt(300, 333);
            runUntil([&] { return reader->cellForIndexPath(positionOf(2, page)) != nullptr; }, 10);
            cell = reader->cellForIndexPath(positionOf(2, page));
        }
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->model.listEntryWithoutPicture, page == 3);
        if (page == 4) EXPECT_EQ(cell->model.imgurl, pageAddress("2004.jpg"));
    }
}

TEST_F(ReadingScreenDataFlowTest, AListOfAChapterNoLongerInTheListIsIgnored) {
    ASSERT_TRUE(open({}));
    const auto counts = chapterCounts();
    auto stranger = std::make_shared<BookPart>();
    stranger->part_id = "999999";
    // The screen's callback is called directly, first with a chapter that is not in the list and
    // then with none. The 50 differs from the usual page counts, so it would show up if either
    // call were taken in.
    screen->currentManager(manager(), stranger, true, 50, std::nullopt);
    screen->currentManager(manager(), nullptr, true, 50, std::nullopt);
    EXPECT_EQ(chapterCounts(), counts);
    EXPECT_EQ(screen->portraintReader->numberOfItemsInSection(0), counts[0]);
    // The chapter object passed in must stay untouched too, not only the reader's counts.
    EXPECT_EQ(stranger->totalpage, 0);
}

TEST_F(ReadingScreenDataFlowTest, AnEmptyChapterListSaysSoStartsNoTimerAndLeavesByTheOverlaysBackButton) {
    Opening o;
    o.chapters = 0;
    ASSERT_TRUE(open(o, 2.0));
    EXPECT_EQ(toast(), "章节列表获取失败, 请退出阅读器");
    EXPECT_FALSE(screen->updateNetTimer);
    // Even after 2 s the overlay stays, because no list will come to end it and its back button is
    // the way out used here.
    EXPECT_TRUE(overlayShows());
    screen->dirureLoadingView->backButton()->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    advance(1.0);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_TRUE(screen->hasQuit());
}

TEST_F(ReadingScreenDataFlowTest, CoveredByTheEndPageAndBackNothingIsRebuiltAndDownloadsPauseAgain) {
    ASSERT_TRUE(open({}));
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(platform::ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(downloadCalls(), std::vector<std::string>{"pauseAllDownloadTask"});
    // The reader and the timer are kept as pointers, so the checks after the return compare
    // identity and a rebuilt one of the same kind would fail.
    const auto reader = screen->readerInUse();
    const auto timer = screen->updateNetTimer;
    // A tap on the right turns from page 5 to page 6, so a return that reset the position to the
    // opening page would be noticed.
    tapAt(300, 333);
    advance(0.5);
    const auto position = screen->endDeceleIndexPath;
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 6}));

    screen->pushToNoMorePartVC();
    advance(1.0);
    ASSERT_EQ(nav->topViewController(), endPages.back());
    EXPECT_TRUE(screen->isDidDisappear());
    // Being covered is not quitting: the screen has disappeared but must keep its state for the
    // return.
    EXPECT_FALSE(screen->hasQuit());
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_FALSE(platform::ui::Application::shared().isStatusBarHidden());

    nav->popViewControllerAnimated(true);
    advance(1.0);
    EXPECT_FALSE(screen->isDidDisappear());
    EXPECT_EQ(screen->readerInUse(), reader);
    EXPECT_EQ(screen->updateNetTimer, timer);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(screen->endDeceleIndexPath, position);
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 6}));
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
    // The record holds both appearances, one pause for each, and no resume between them, so
    // covering the reader does not restart the downloads.
    EXPECT_EQ(downloadCalls(), (std::vector<std::string>{"pauseAllDownloadTask", "pauseAllDownloadTask"}));
}

TEST_F(ReadingScreenDataFlowTest, QuittingWritesTheHistoryStopsTimersAndClearsBulletComments) {
    Opening o;
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    ASSERT_TRUE(screen->danMaKuHelper);
    // Two page turns lead from page 5 to page 7, the page that the history must hold at the end.
    tapAt(300, 333);
    advance(0.5);
    tapAt(300, 333);
    advance(0.5);
    // The screen drops its own pointer on quitting, so a copy is needed to see that the timer was
    // really stopped and not merely let go.
    const auto timer = screen->updateNetTimer;
    nav->popViewControllerAnimated(true);
    advance(1.0);
    // History writes may still be under way after the screen has gone, so they are drained before
    // the database is read.
    manager().drainHistoryWrites();
    EXPECT_TRUE(screen->hasQuit());
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(screen->updateNetTimer);
    EXPECT_FALSE(manager().hasUpdateHistoryTimer());
    EXPECT_FALSE(screen->danMaKuHelper);
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    const auto history = DBOperator_read_history::getRecentReadHistoryWithBookID(kBook);
    ASSERT_TRUE(history);
    EXPECT_EQ(intValue(*history, "page_number"), 7);
    EXPECT_EQ(intValue(*history, "part_id"), 1002);
}

TEST_F(ReadingScreenDataFlowTest, DownloadsPauseUnlessReadingWhileDownloadingAndResumeOnlyOnWiFiWithWiFiOnly) {
    struct Case {
        bool wifiOnly;
        int network;
        bool readDownloading;
        bool paused, resumed;
    };
    // Network 5 stands for Wi-Fi here. Pausing depends on readDownloading alone, while resuming
    // needs wifiOnly and network 5 together, whatever was paused before: the row {true, 5, true}
    // resumes without a pause.
    const Case cases[] = {
        {true, 5, false, true, true},   {true, 3, false, true, false},  {true, 0, false, true, false},
        {false, 5, false, true, false}, {false, 2, false, true, false}, {true, 5, true, false, true},
        {false, 5, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Wi-Fi only " << c.wifiOnly << ", network " << c.network
                                        << ", reading while downloading " << c.readDownloading);
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        // Leaving the last case's reader can itself record a resume, so the record is cleared
        // after the pop and before this case opens.
        downloads->clear();
        setNetwork(c.wifiOnly, c.network);
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_readDownloading, c.readDownloading));
        ASSERT_TRUE(open({}));
        // The expected list grows along with the record: the pause is checked while reading, then
        // the whole sequence after leaving, so an extra or misplaced call fails as well.
        std::vector<std::string> expected;
        if (c.paused) expected.push_back("pauseAllDownloadTask");
        EXPECT_EQ(downloadCalls(), expected);
        nav->popViewControllerAnimated(false);
        advance(0.5);
        if (c.resumed) expected.push_back("resumeAllDownloadTask");
        EXPECT_EQ(downloadCalls(), expected);
    }
}

}  // namespace
}  // namespace readertest

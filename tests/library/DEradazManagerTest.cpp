// The download manager: queues and hand-over in the foreground and the background, results applied
// to the tables and page files with their events and notices, failures and their next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "core/store/DBOperator_part_download_table.h"
#include "core/util/ConfigDefine.h"
#include "platform/crypto/RsaKeyPair.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;
using apiserver::ServerReply;

// The ids built here are the ones the events carry in the tests below: "7_1" for a chapter,
// "7_1_0" for one of its pages.
TEST(DEradazCommonTest, IdsAndPageOrder) {
    EXPECT_EQ(DEradazCommon::partFullIDByBookID(12, 345), "12_345");
    EXPECT_EQ(DEradazCommon::downloadIDByBookID(12, 345, "7"), "12_345_7");
    // 3000000001 is above 2147483647, the largest 32-bit signed value, so a chapter number
    // narrowed to int on the way would come out as another text.
    EXPECT_EQ(DEradazCommon::partFullIDByBookID(7, 3000000001LL), "7_3000000001");

    std::vector<DPageModel> pages(4);
    // Compared as text these would sort as 0, 10, 2, 9, so the set tells the two orders apart. The
    // ids stay strings in the model; only the comparison is numeric.
    const char* ids[] = {"10", "2", "0", "9"};
    for (int i = 0; i < 4; ++i) pages[i].pageID = ids[i];
    auto order = [&] {
        std::string text;
        for (const auto& p : pages) text += p.pageID + " ";
        return text;
    };
    DEradazCommon::sortPages(pages);
    EXPECT_EQ(order(), "0 2 9 10 ") << "numeric, not text order";
    DEradazCommon::sortPages(pages, false);
    EXPECT_EQ(order(), "10 9 2 0 ");
}

class DEradazManagerTest : public ManagerFixture {};

// Progress is forced by holding back one reply instead of by timing: chapter 2's list can't arrive
// until chapter 1 is seen complete, which proves that pages don't wait for the lists queued after
// them.
TEST_F(DEradazManagerTest, ThreeChaptersInTheForegroundRunOneListAndOnePageAtATimeInListOrder) {
    nameBook(7, "海贼");
    // The second chapter's list waits at the server until the first chapter's pages are stored:
    // those pages run alongside the second list request.
    std::mutex listMutex;
    std::condition_variable listGate;
    bool secondMayAnswer = false;
    listReply = [&](long long book, long long part) {
        if (part == 2) {
            std::unique_lock lock(listMutex);
            // The predicate is checked before sleeping, so a release that came earlier isn't
            // missed, and the 30 seconds keep a failed test from holding the reply for good.
            listGate.wait_for(lock, std::chrono::seconds(30), [&] { return secondMayAnswer; });
        }
        return sealedReply(listOf(book, part, 2));
    };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2), chapter(7, 3)}));

    // These hold the largest queue sizes seen at any poll. The later check for exactly 1 therefore
    // says two things: work was seen running, and it was never seen running in parallel.
    std::size_t mostLists = 0;
    std::size_t mostPages = 0;
    auto sample = [&] {
        mostLists = std::max(mostLists, manager.urlDownloadingQueue().size());
        mostPages = std::max(mostPages, manager.pageDownloadingQueue().size());
    };
    // Status 6 is the completed chapter, the state that goes with Part_Success. Two lists seen
    // means that the second request has reached the server while the third hasn't been sent.
    ASSERT_TRUE(runUntil([&] { sample(); return partStatus(7, 1) == 6 && seenLists().size() == 2; }, 30));
    EXPECT_EQ(partStatus(7, 2), 0) << "the first chapter's pages ran while the second list was asked";
    {
        // The flag changes under the mutex the waiting reply uses, so the change can't slip in
        // between its check of the predicate and its sleep, which would lose the notification.
        std::lock_guard lock(listMutex);
        secondMayAnswer = true;
    }
    listGate.notify_all();
    ASSERT_TRUE(runUntil([&] { sample(); return partStatus(7, 3) == 6 && partStatus(7, 2) == 6; }, 30));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(mostLists, 1u);
    EXPECT_EQ(mostPages, 1u);

    const auto lists = seenLists();
    ASSERT_EQ(lists.size(), 3u);
    // The requests are compared in the order they arrived: index 0 must ask for chapter "1", index
    // 2 for chapter "3".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[i].body.value("partid", ""), std::to_string(i + 1));
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPageSuccess),
              (std::vector<std::string>{"7_1_0", "7_1_1", "7_2_0", "7_2_1", "7_3_0", "7_3_1"}));
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_1", "7_2", "7_3"}));
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartFail).empty());
    // Each chapter's last page follows its Page_Success with Part_Success.
    ASSERT_GE(events.size(), 2u);
    // The whole event sequence is looked at here, not one kind of event: the last entry is the
    // chapter's success and the one before it is page 1 of chapter 3.
    EXPECT_EQ(events.back().name, DEradazCommon::kNotifyPartSuccess);
    EXPECT_EQ(events[events.size() - 2].id, "7_3_1");

    // The whole book: one finish message and one local notification, 5 s from now.
    EXPECT_EQ(finishMessages, (std::vector<std::string>{"海贼下载完成！"}));
    EXPECT_EQ(manager.toastText(), "海贼下载完成！");
    const auto notices = platform::ui::LocalNotificationCenter::scheduledLocalNotifications();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].alertBody, "《海贼》的全部章节已经下载完成了，快来查看吧～");
    // The times are compared for equality, so this holds only while platform::Clock gives the same
    // time here as when the notice was scheduled.
    EXPECT_EQ(notices[0].fireDate, platform::Clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(notices[0].soundName, "default");
    EXPECT_EQ(notices[0].applicationIconBadgeNumber, 1);
    // The book's number stays in place after the queues have run empty; it isn't reset when the
    // last chapter completes.
    EXPECT_EQ(manager.downloadingBookId(), 7);

    for (int part = 1; part <= 3; ++part)
        for (int page = 0; page < 2; ++page) {
            // The stored files are compared byte for byte with what was served, since the status
            // and events alone wouldn't show a page saved under another page's name.
            std::string bytes;
            ASSERT_TRUE(platform::readFile(pageFile(7, part, std::to_string(page)), bytes));
            EXPECT_EQ(bytes, servedPage(7, part, page));
        }
}

TEST_F(DEradazManagerTest, SixtyPagesWaitingWhenTheApplicationLeavesTheForegroundHandFiftyOver) {
    // With the gate closed no picture reply arrives, so the queue sizes below change only through
    // the hand-over and can be checked as exact numbers.
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 60, true)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    // In the foreground one page runs, which leaves 60 - 1 = 59 ready. Waiting for that count
    // makes sure the whole list has been queued before the application goes to the background.
    ASSERT_TRUE(runUntil([&] { return manager.pageReadyQueue().size() == 59; }, 20));
    EXPECT_EQ(manager.pageDownloadingQueue().size(), 1u);

    platform::ui::Application::shared().enterBackground();
    EXPECT_EQ(DEradazManager::comicManagerMaxConcurrentCount(), 50);
    // One page is already running, so the hand-over adds 49 to reach the limit of 50 and leaves 59
    // - 49 = 10 ready.
    manager.tryExecuteTaskWhenInterBackground();
    EXPECT_EQ(manager.pageDownloadingQueue().size(), 50u);
    EXPECT_EQ(manager.pageReadyQueue().size(), 10u);
    const auto running = manager.pageDownloadingQueue();
    // The running queue keeps list order: page 0, started in the foreground, stays in front, and
    // pages 1 to 49 are added behind it.
    EXPECT_EQ(running.front()->pageID, "0");
    EXPECT_EQ(running.back()->pageID, "49");

    // The other ten follow as results free places; never more than 50 run.
    openGate();
    std::size_t most = 0;
    ASSERT_TRUE(runUntil([&] {
        most = std::max(most, manager.pageDownloadingQueue().size());
        return partStatus(7, 1) == 6;
    }, 60));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_LE(most, 50u);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPageSuccess).size(), 60u);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_1"}));
    // The chapter's own counter in the table must agree with the 60 page events, so no result was
    // counted twice or lost while many pages ran at once.
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {}), 60);
    EXPECT_EQ(picturesAsked().size(), 60u) << "each page fetched once";
}

TEST_F(DEradazManagerTest, PageListsQueuedInTheBackgroundAllRunAtOnce) {
    // The background state is entered before anything is queued, so downloadPartsByBookID itself
    // has to start all three lists; no separate hand-over call is made here.
    platform::ui::Application::shared().enterBackground();
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 1, true)); };
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1), chapter(7, 2), chapter(7, 3)}));
    EXPECT_EQ(manager.urlDownloadingQueue().size(), 3u);
    EXPECT_TRUE(manager.urlReadyQueue().empty());
    // Each list has one page, so three running pages mean one from each chapter. The closed gate
    // keeps them there long enough to be counted together.
    ASSERT_TRUE(runUntil([&] { return manager.pageDownloadingQueue().size() == 3; }, 20));
    openGate();
    ASSERT_TRUE(waitUntilIdle());
    for (int part = 1; part <= 3; ++part) EXPECT_EQ(partStatus(7, part), 6) << part;
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess).size(), 3u);
}

TEST_F(DEradazManagerTest, AChapterQueuedTwiceKeepsOneListRequestAndFetchesEachPageOnce) {
    closeGate();
    auto& manager = DEradazManager::getInstance();
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
    // The two queues are added up because the request may be waiting or already running; what
    // matters is that the second call added no other.
    EXPECT_EQ(manager.urlReadyQueue().size() + manager.urlDownloadingQueue().size(), 1u);
    openGate();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(seenLists().size(), 1u);
    EXPECT_EQ(picturesAsked().size(), 3u);
}

TEST_F(DEradazManagerTest, AFailedLastPageEndsTheChapterAtFiveWithOneEventAndNoNotice) {
    nameBook(7, "海贼");
    // Four pages with only the last one bad: pages 0 to 2 still succeed and give their three
    // events, yet the chapter must not count as complete.
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 4)); };
    setPicture("7_1_3", ServerReply::text(kHtmlPage));
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(waitForStatus(7, 1, 5));
    ASSERT_TRUE(waitUntilIdle());
    // A failed page is left at status 1 while its chapter goes to 5, and no file may remain under
    // the page's name, or it could be taken for a stored picture.
    EXPECT_EQ(pageStatus(7, 1, "3"), 1);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPageSuccess).size(), 3u);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartFail), (std::vector<std::string>{"7_1"}));
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartSuccess).empty());
    EXPECT_TRUE(finishMessages.empty());
    EXPECT_TRUE(platform::ui::LocalNotificationCenter::scheduledLocalNotifications().empty());
    EXPECT_FALSE(std::filesystem::exists(pageFile(7, 1, "3")));
}

// A page list whose referer holds a line break would add a header of the reply's choosing to every
// page request: its pages fail without a request going out.
TEST_F(DEradazManagerTest, APageListRefererWithALineBreakFailsItsPagesWithoutARequest) {
    guardPictures();
    listReply = [&](long long book, long long part) {
        // The text begins with the unchanged kGuardReferer, so the line break and what follows are
        // all that sets it apart from that referer.
        return sealedReply(guardedListOf(book, part, 2, std::string(kGuardReferer) + "\r\nX-Injected: 1"));
    };
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(waitForStatus(7, 1, 5));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(guardedRequests, 0);
    EXPECT_EQ(pageStatus(7, 1, "0"), 1);
    EXPECT_EQ(pageStatus(7, 1, "1"), 1);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartFail), (std::vector<std::string>{"7_1"}));
}

TEST_F(DEradazManagerTest, WithTheFinishSettingOffNoMessageIsPostedButTheNoticeIs) {
    // The setting covers only the finish message. The local notification is scheduled regardless,
    // so the two have to stay separate decisions.
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isNotifyOnDownloadFinish, false));
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(7, {chapter(7, 1)}));
    ASSERT_TRUE(waitForStatus(7, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(finishMessages.empty());
    EXPECT_EQ(platform::ui::LocalNotificationCenter::scheduledLocalNotifications().size(), 1u);
}

// "Token expired" replies to a page list: the token is renewed at the stand-in and the chapter asked
// again with it, at most three times; then its page list fails.
TEST_F(DEradazManagerTest, ATokenExpiredPageListIsAskedAgainWithARenewedTokenAtMostThreeTimes) {
    static const auto keys = *platform::crypto::RsaKeyPair::generate(2048);
    server.installKeyExchange(keys, "");
    // The session is filed under the device id from ConfigDefine::idfa(), with the fixture's key,
    // IV and token, so that the server knows the device before its token is renewed.
    server.sessions().put(apiserver::DeviceSession{ConfigDefine::idfa(), kKey, kIv, kToken});
    struct Case {
        int expiredReplies;
        int endStatus;
        std::size_t requests;
        int tokens;
    };
    // One expired reply gives 2 requests and 1 new token, and the chapter completes. With 99 the
    // first request and three repeats are all refused: 4 requests, 3 tokens, and status 2.
    for (const Case c : {Case{1, 6, 2, 1}, Case{99, 2, 4, 3}}) {
        SCOPED_TRACE(c.expiredReplies);
        // The reply count doubles as the chapter number, so the cases use chapters 1 and 99, and
        // the status left by the first can't satisfy the wait of the second.
        const long long part = c.expiredReplies;
        std::atomic<int> expired{0};
        listReply = [&](long long book, long long p) {
            // fetch_add returns the count before the addition. With expiredReplies 1 the first
            // call compares 0 < 1 and answers 901, the second compares 1 < 1 and gets the list.
            if (expired.fetch_add(1) < c.expiredReplies) return sealedReply(Value::array(), 901);
            return sealedReply(listOf(book, p, 1));
        };
        // The token count and the seen lists run on through both cases, so each case is measured
        // as a difference from its start.
        const int tokensBefore = server.keyExchange()->tokensIssued();
        const std::size_t listsBefore = seenLists().size();
        events.clear();
        EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(7, {chapter(7, part)}));
        ASSERT_TRUE(waitForStatus(7, part, c.endStatus));
        ASSERT_TRUE(waitUntilIdle());
        const auto lists = seenLists();
        ASSERT_EQ(lists.size() - listsBefore, c.requests);
        EXPECT_EQ(server.keyExchange()->tokensIssued() - tokensBefore, c.tokens);
        // Each request after a renewal carries the token the stand-in issued last.
        for (std::size_t i = listsBefore + 1; i < lists.size(); ++i) {
            EXPECT_NE(lists[i].query.at("token"), lists[i - 1].query.at("token")) << i;
        }
        // The last request must carry the token the client still holds. After the fourth refusal
        // no further renewal may happen, or these two would differ.
        EXPECT_EQ(lists.back().query.at("token"), EncryptionManager::token().value_or(""));
        if (c.endStatus == 2) {
            EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartUrlFail), (std::vector<std::string>{"7_99"}));
        } else {
            EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_1"}));
        }
    }
}

// Failures end the chapter in its failure state with its event; with the cause gone, the next
// start (a fresh manager recovering from the tables) completes it. Page causes start once the
// chapter's list is stored (its pages held until then); list causes from the start.
struct FailureCase {
    // The name is more than a label: cause() picks the fault by this text, and the test's printed
    // name is made from it.
    const char* name;
    // True puts the cause in place before the chapter is queued, so its list fails; false waits
    // until the list is stored, so only pages can fail.
    bool beforeList;
    // The state the chapter must end in: 2 when its page list failed, 5 when one or more pages
    // did.
    int endStatus;
    const char* event;
};

class DownloadFailureTest : public ManagerFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    void cause(bool on) {
        const std::string which = GetParam().name;
        // The prefix matches both "disk full" and "disk full on pages". The fault is the same; the
        // moment it is switched on decides whether the list or the pages meet it.
        if (which.starts_with("disk full")) platform::setDiskFullForTesting(on);
        std::optional<ServerReply> page;
        if (which == "page 500") page = ServerReply::text("server error", 500);
        if (which == "page cut short") {
            // Half of the right bytes go out as a whole reply, so the transfer itself ends
            // normally and the damage shows only in the content.
            const std::string whole = servedPage(7, 1, 1);
            page = ServerReply::text(whole.substr(0, whole.size() / 2));
        }
        if (which == "page too slow") {
            // The reply takes 3 seconds against a limit of 0.3, and its bytes are the right ones,
            // so lateness is the only fault. Switching off passes nullopt, which takes the
            // override away.
            DPageTask::setTimeoutForTesting(on ? std::optional<double>(0.3) : std::nullopt);
            page = ServerReply::text(servedPage(7, 1, 1));
            page->delaySeconds = 3;
        }
        if (page) {
            // Even the error text is labelled as a picture, so the content type doesn't give the
            // fault away. Only page 1 is replaced; pages 0 and 2 are served as usual.
            page->contentType = "image/png";
            if (on) setPicture("7_1_1", *page);
            else clearPicture("7_1_1");
        }
        if (which == "list 500") {
            std::lock_guard lock(mutex);
            if (on) listReply = [](long long, long long) { return ServerReply::text("server error", 500); };
            else listReply = nullptr;
        }
    }
};

TEST_P(DownloadFailureTest, EndsInItsFailureStateAndTheNextStartCompletesIt) {
    const auto& c = GetParam();
    if (c.beforeList) {
        cause(true);
    } else {
        closeGate();
        listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 3, true)); };
    }
    EXPECT_TRUE(DEradazManager::getInstance().downloadPartsByBookID(7, {chapter(7, 1)}));
    if (!c.beforeList) {
        // Status 3 is reached once the list is stored. Switching the cause on sooner could make a
        // full disk hit the list, ending the chapter at 2 instead of 5.
        ASSERT_TRUE(waitForStatus(7, 1, 3));
        cause(true);
        openGate();
    }
    ASSERT_TRUE(waitForStatus(7, 1, c.endStatus));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(eventsNamed(c.event), (std::vector<std::string>{"7_1"})) << "once, when the chapter ended";
    EXPECT_TRUE(eventsNamed(DEradazCommon::kNotifyPartSuccess).empty());
    EXPECT_EQ(partStatus(7, 1), c.endStatus) << "stays there";

    cause(false);
    // The old manager's queues go with it, so the new one can learn of the chapter only from the
    // tables. The cause is removed first, or the new start would fail in the same way.
    DEradazManager::resetForTesting();
    events.clear();
    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitForStatus(7, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_1"}));
    for (int page = 0; page < 3; ++page) {
        std::string bytes;
        ASSERT_TRUE(platform::readFile(pageFile(7, 1, std::to_string(page)), bytes)) << page;
        EXPECT_EQ(bytes, servedPage(7, 1, page)) << page;
    }
    // Pages kept from the first attempt and pages fetched after the restart must add up to 3, with
    // none counted a second time.
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {}), 3);
}

// With the cause gone, a resume by the user (the chapter's ▶, or 编辑 → 开始 on it) completes the
// chapter without a restart.
TEST_P(DownloadFailureTest, AResumeOrARetryCompletesItOnceTheCauseIsGone) {
    const auto& c = GetParam();
    auto& manager = DEradazManager::getInstance();
    // Both ways of resuming go through the same failure, on one manager that is never reset, so
    // its state from the failed attempt is still there when it resumes.
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "the chapter's resume" : "the chosen chapters' resume");
        if (c.beforeList) {
            cause(true);
        } else {
            // The first pass opened the gate, so it has to be closed again, or the second pass's
            // pages could finish before the cause is switched on.
            closeGate();
            listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 3, true)); };
        }
        EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
        if (!c.beforeList) {
            ASSERT_TRUE(waitForStatus(7, 1, 3));
            cause(true);
            openGate();
        }
        ASSERT_TRUE(waitForStatus(7, 1, c.endStatus));
        ASSERT_TRUE(waitUntilIdle());
        cause(false);
        events.clear();
        if (resume) {
            EXPECT_TRUE(manager.resumeTasksByBookID(7, chapter(7, 1)));
        } else {
            EXPECT_TRUE(manager.resumeChaptersOfBook(7, {1}));
        }
        ASSERT_TRUE(waitForStatus(7, 1, 6));
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_1"}));
        for (int page = 0; page < 3; ++page) {
            std::string bytes;
            ASSERT_TRUE(platform::readFile(pageFile(7, 1, std::to_string(page)), bytes)) << page;
            EXPECT_EQ(bytes, servedPage(7, 1, page)) << page;
        }
        // Without this the second pass would find the chapter already complete from the first,
        // with its files in place, and would have no failure to recover from.
        EXPECT_TRUE(manager.deleteChapters({{7, 1}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, DownloadFailureTest,
                         ::testing::Values(FailureCase{"disk full", true, 2, DEradazCommon::kNotifyPartUrlFail},
                                           FailureCase{"disk full on pages", false, 5, DEradazCommon::kNotifyPartFail},
                                           FailureCase{"page 500", false, 5, DEradazCommon::kNotifyPartFail},
                                           FailureCase{"page cut short", false, 5, DEradazCommon::kNotifyPartFail},
                                           FailureCase{"page too slow", false, 5, DEradazCommon::kNotifyPartFail},
                                           FailureCase{"list 500", true, 2, DEradazCommon::kNotifyPartUrlFail}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "page cut short" becomes "page_cut_short". The
                             // names must also differ from one another.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace

// The transfer module: matching transfers to tasks, failures, cancellation, tasks without a
// transfer, and results that arrive after a relaunch, when no task is left in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DB.h"
#include "core/store/DEradazFileHelper.h"
#include "frame/AppDelegate.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "library/download/DEradazSerialQueue.h"
#include "tests/library/DownloadFixture.h"
#include "tests/support/RefusingPort.h"

namespace {
using namespace downloadtest;
using apiserver::ServerReply;
using platform::net::BackgroundSession;

// Drives the shared M2SessionModule with real requests to the fixture's server and checks what
// comes out. In the posting tests a reply is scripted where the default won't do, a task goes in
// through pushTask, and its outcome is read from the fixture's posted list after the main loop has
// run. The last two tests have no task to answer to, so they read the download tables and page
// files instead. The helpers here look past the module: finishedEntries reads the session's
// journal on disk, and queryInt reads single numbers from the database.
class M2SessionModuleTest : public DownloadFixture {
protected:
    std::filesystem::path journal() const {
        return BackgroundSession::journalDirectory(M2SessionModule::kComicDownloadURLSessionIdentifier);
    }
    // Counts by plain text search, so it depends on the journal's exact spacing around "state";
    // written any other way, entries would count as 0. A journal directory that doesn't exist yet
    // also gives 0, which lets a caller poll from the start.
    int finishedEntries() const {
        int count = 0;
        std::error_code ec;
        if (!std::filesystem::exists(journal(), ec)) return 0;
        for (const auto& item : std::filesystem::directory_iterator(journal(), ec)) {
            if (item.path().extension() != ".json") continue;
            std::string text;
            platform::readFile(item.path(), text);
            if (text.find("\"state\": \"finished\"") != std::string::npos) ++count;
        }
        return count;
    }
    // Values in args bind to the question marks in order. A failed query or an empty result gives
    // -1, which no count or status expected here can be mistaken for.
    static long long queryInt(const std::string& sql, std::vector<SqlValue> args) {
        auto rs = DB::instance().executeQuery(sql, args);
        if (!rs || !rs->next()) return -1;
        return rs->longForColumnIndex(0);
    }
};

TEST_F(M2SessionModuleTest, TwoPageListsEndingInReverseOrderReachTheirOwnChapters) {
    listHold[1] = 0.5;  // the first chapter's reply comes last
    auto first = listTask(5, 1);
    auto second = listTask(5, 2);
    auto& module = M2SessionModule::getInstance();
    ASSERT_TRUE(module.pushTask(first));
    ASSERT_TRUE(module.pushTask(second));
    ASSERT_TRUE(waitForPosts(2));
    // Replies arrive in the opposite order to the pushes, so a module that paired results with
    // tasks by position would swap the two chapters here.
    ASSERT_EQ(posted[0].task, second);
    ASSERT_EQ(posted[1].task, first);
    for (const auto& p : posted) {
        EXPECT_EQ(p.name, M2SessionModule::kNotifySuccess);
        auto urls = std::dynamic_pointer_cast<DUrlsTask>(p.task);
        const auto* pages = urls->outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages);
        ASSERT_TRUE(pages);
        for (const auto& page : *pages) {
            EXPECT_EQ(page.partID, urls->partID);
            // The underscore after the chapter number closes the match: for chapter 1 the text is
            // "p=5_1_", which an address of chapter 10 would not contain.
            EXPECT_NE(page.url.find("p=5_" + std::to_string(urls->partID) + "_"), std::string::npos) << page.url;
        }
    }
    // Both sides of the pairing must be let go once the results are posted, the tasks as well as
    // their transfers.
    EXPECT_TRUE(module.networkTasks().empty());
    EXPECT_TRUE(module.sessionDownloadTasks().empty());
}

TEST_F(M2SessionModuleTest, AddressesChangedByTheWholeAddressEncodingStillMatch) {
    auto& module = M2SessionModule::getInstance();
    // A space and a bare percent sign are characters that encoding rewrites, so the address of the
    // transfer no longer equals the one the task holds, and comparing the two strings would find
    // no match.
    auto spaced = pageTask(pictureUrl("a b"), 5, 1, "0", "http://ref.example/1");
    auto percent = pageTask(pictureUrl("50%off"), 5, 1, "1", "http://ref.example/1");
    ASSERT_TRUE(module.pushTask(spaced));
    ASSERT_TRUE(module.pushTask(percent));
    // Goes from task to transfer and back while the request is still open; it has to come before
    // the wait, since finished tasks leave the module.
    EXPECT_EQ(module.networkTaskForSessionTask(module.sessionTaskForNetworkTask(spaced)), spaced);
    ASSERT_TRUE(waitForPosts(2));
    for (const auto& p : posted) EXPECT_EQ(p.name, M2SessionModule::kNotifySuccess);
    // A set, because the two requests may reach the server in either order. The names must come
    // back exactly as written, which shows the encoding was applied once and not twice.
    std::set<std::string> names;
    for (const auto& request : seenPictures()) names.insert(request.param("p"));
    EXPECT_EQ(names, (std::set<std::string>{"a b", "50%off"}));
}

TEST_F(M2SessionModuleTest, RefusedBytesAndTransferErrorsFailTheTask) {
    const std::string png = pngPage(1);
    // The body is a whole picture with a picture's content type, so the status is the one thing
    // left to refuse it for.
    ServerReply notFound = ServerReply::text(png, 404);
    notFound.contentType = "image/png";
    ServerReply cut = ServerReply::text(png.substr(0, png.size() - 20));
    // One byte over the cap. Sent chunked, the reply announces no length, so the limit has to be
    // applied to the bytes as they arrive.
    ServerReply endless = ServerReply::text(std::string(DPageTask::kMaxImageBytes + 1, 'x'));
    endless.chunked = true;
    struct Case {
        const char* name;
        std::optional<ServerReply> reply;  // none: the address is unreachable
        const char* label;
    };
    // The label tells the two kinds of failure apart: a reply that arrived whole but is no usable
    // picture is a data error, while a transfer that was stopped or never got through is a network
    // error.
    const Case cases[] = {
        {"an HTML page", ServerReply::text(kHtmlPage), M2SessionModule::kDataErrorLabel},
        {"a picture with status 404", notFound, M2SessionModule::kDataErrorLabel},
        {"a cut picture", cut, M2SessionModule::kDataErrorLabel},
        {"a body past the size cap", endless, M2SessionModule::kNetworkErrorLabel},
        {"a redirect to another scheme", ServerReply::redirect("ftp://127.0.0.1/page.png"), M2SessionModule::kNetworkErrorLabel},
        {"an unreachable host", std::nullopt, M2SessionModule::kNetworkErrorLabel},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is raised here, so the first case asks for picture "case0" but has page ID
        // "1". Separate names keep one case's scripted reply from answering another.
        const std::string name = "case" + std::to_string(i++);
        if (c.reply) setPicture(name, *c.reply);
        const std::string url = c.reply ? pictureUrl(name) : testsupport::unreachableAddress("pics/page.png");
        auto task = pageTask(url, 5, 1, std::to_string(i));
        // Events are cleared for each case so that exactly one can be demanded below, while posted
        // keeps growing and is therefore measured from its size before the push.
        platform::AnalyticsSDK::resetForTesting();
        const std::size_t before = posted.size();
        ASSERT_TRUE(M2SessionModule::getInstance().pushTask(task));
        ASSERT_TRUE(waitForPosts(before + 1, 90));
        EXPECT_EQ(posted.back().name, M2SessionModule::kNotifyFail);
        EXPECT_EQ(posted.back().task, task);
        const auto events = platform::AnalyticsSDK::recordedEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].label.value_or(""), c.label);
    }
}

TEST_F(M2SessionModuleTest, ACancelledTaskPostsNothing) {
    ServerReply slow = ServerReply::text(pngPage(2));
    slow.delaySeconds = 30;
    setPicture("slow", slow);
    auto& module = M2SessionModule::getInstance();
    auto task = pageTask(pictureUrl("slow"), 5, 1, "0");
    ASSERT_TRUE(module.pushTask(task));
    // Waits until the server has the request, so the cancel meets a transfer in flight and not one
    // that has yet to start.
    ASSERT_TRUE(runUntil([&] { return seenPictures().size() == 1; }));
    module.cancelTask(task);
    // Checked without running the main loop in between: cancelTask must have dropped the task and
    // its transfer by the time it returns.
    EXPECT_TRUE(module.networkTasks().empty());
    EXPECT_TRUE(module.sessionDownloadTasks().empty());
    settle();
    EXPECT_TRUE(posted.empty());
}

TEST_F(M2SessionModuleTest, ATaskWithoutATransferFailsAtOnce) {
    auto& module = M2SessionModule::getInstance();
    auto empty = pageTask("", 5, 1, "0");
    auto ftp = pageTask("ftp://127.0.0.1/page.png", 5, 1, "1");
    // The return values differ, true for the empty address and false for the ftp one, yet both
    // tasks get a failure notice; a caller can't take true to mean that a transfer is under way.
    EXPECT_TRUE(module.pushTask(empty));
    EXPECT_FALSE(module.pushTask(ftp));
    EXPECT_TRUE(posted.empty()) << "the failure comes from the main loop, not from inside pushTask";
    ASSERT_TRUE(waitForPosts(2));
    EXPECT_EQ(posted[0].task, empty);
    EXPECT_EQ(posted[1].task, ftp);
    for (const auto& p : posted) EXPECT_EQ(p.name, M2SessionModule::kNotifyFail);
    EXPECT_TRUE(module.networkTasks().empty());
}

TEST_F(M2SessionModuleTest, AfterARelaunchResultsGoStraightToTheTablesSilently) {
    constexpr long long kBook = 61;
    DPartModel part;
    part.bookID = kBook;
    part.partID = 1;
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(kBook, part));
    // Pages: a picture, an HTML page, and a whole picture sent with status 404.
    const char* names[] = {"good", "html", "gone"};
    std::vector<DPageModel> pages(3);
    for (int i = 0; i < 3; ++i) {
        pages[i].bookID = kBook;
        pages[i].partID = 1;
        pages[i].pageID = std::to_string(i);
        pages[i].pageNumber = i + 1;
        pages[i].url = pictureUrl(names[i]);
    }
    ASSERT_TRUE(DBOperator_part_download_table::onUrlsSuccessByBookID(kBook, 1, pages));
    // Chapter 2 gets a row but no pages; they are to come from the list task pushed below.
    part.partID = 2;
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(kBook, part));
    setPicture("html", ServerReply::text(kHtmlPage));
    ServerReply gone = ServerReply::text(pngPage(3), 404);
    gone.contentType = "image/png";
    setPicture("gone", gone);

    // The process that handed the tasks over is suspended until it ends.
    platform::ui::Application::shared().enterBackground();
    {
        auto& module = M2SessionModule::getInstance();
        ASSERT_TRUE(module.pushTask(pageTask(pages[0].url, kBook, 1, "0")));
        ASSERT_TRUE(module.pushTask(pageTask(pages[1].url, kBook, 1, "1")));
        ASSERT_TRUE(module.pushTask(pageTask(pages[2].url, kBook, 1, "2")));
        ASSERT_TRUE(module.pushTask(listTask(kBook, 2)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Sleeps instead of running the main loop, so this process doesn't handle the results
        // itself. Four entries are the three pages plus one list: the 404 and the HTML page count
        // too, because a transfer finishes whatever its reply is worth.
        while (finishedEntries() < 4 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(finishedEntries(), 4);
        M2SessionModule::resetForTesting();
    }

    // The relaunch: the delegate holds the system's handler, then the module is made again.
    auto delegate = std::make_shared<AppDelegate>();
    platform::ui::Application::shared().setDelegate(delegate);
    int handlerCalls = 0;
    long long storedWhenHandled = -1;
    // Reads the table at the moment of the call, which is how the order of results and handler is
    // proved. The lambda holds references to locals, so the delegate is detached again before the
    // test ends.
    delegate->setBackgroundURLSessionCompletionHander([&] {
        ++handlerCalls;
        storedWhenHandled = queryInt("select finish_page from part_download_table where book_id=? and part_id=1", {kBook});
    });
    // Making the module is enough to have the stored results delivered; no task is pushed again.
    // The delegate must already hold the handler at this point.
    M2SessionModule::getInstance();
    ASSERT_TRUE(runUntil([&] { return handlerCalls > 0; }));
    // The wait above ends at the first call, so this gives a second, unwanted one time to show up.
    settle();
    platform::ui::Application::shared().setDelegate(nullptr);

    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(storedWhenHandled, 1) << "the handler runs after the results on the manager's queue";
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(DBOperator_page_download_table::storedFileByBookID(kBook, 1, "0"));
    // Nothing was scripted for "good", and the default picture is made from the length of the
    // name: four letters, so pngPage(4).
    EXPECT_EQ(DEradazFileHelper::getInstance().readPageByBookID(kBook, 1, "0").value_or(""), pngPage(4));
    EXPECT_FALSE(DEradazFileHelper::getInstance().readPageByBookID(kBook, 1, "1"));
    EXPECT_EQ(queryInt("select status from page_download_table where book_id=? and part_id=1 and page_id='1'", {kBook}),
              PageDownloadStatus::Failed);
    EXPECT_FALSE(DEradazFileHelper::getInstance().readPageByBookID(kBook, 1, "2"));
    EXPECT_EQ(queryInt("select status from page_download_table where book_id=? and part_id=1 and page_id='2'", {kBook}),
              PageDownloadStatus::Failed);
    // Pages 1 and 2 failed and page 0 was stored, which together with finish_page at 1 accounts
    // for the chapter's three pages.
    EXPECT_EQ(queryInt("select fail_page from part_download_table where book_id=? and part_id=1", {kBook}), 2);
    EXPECT_EQ(queryInt("select count(*) from page_download_table where book_id=? and part_id=2", {kBook}), 3);
    EXPECT_EQ(queryInt("select total_page from part_download_table where book_id=? and part_id=2", {kBook}), 3);
    EXPECT_TRUE(BackgroundSession::pendingEventIdentifiers().empty());
}

TEST_F(M2SessionModuleTest, ADescriptionThatIsNotAnObjectWithDecimalIdsChangesNothing) {
    constexpr long long kBook = 62;
    DPartModel part;
    part.bookID = kBook;
    part.partID = 4;
    part.totalPage = 5;
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(kBook, part));
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartPageCountByBookID(kBook, 4, 5));
    struct Case {
        const char* description;
        bool applied;  // a page list that can't be read leaves the chapter with a page count of 0
        bool logged;   // an object whose ids are no decimal numbers is skipped with a log line
    };
    // Refusals come in two kinds. Text that is no object, an empty object and an unknown task type
    // pass without a log line; a DUrlsTask with a bad or missing ID, such as "62a", -62 or 62.5,
    // leaves one.
    const Case cases[] = {
        {"not JSON", false, false},
        {"[62, 4]", false, false},
        {"{}", false, false},
        {R"({"taskType": "DUrlsTask", "bookId": "62a", "partId": 4})", false, true},
        {R"({"taskType": "DUrlsTask", "bookId": -62, "partId": 4})", false, true},
        {R"({"taskType": "DUrlsTask", "bookId": 62.5, "partId": 4})", false, true},
        {R"({"taskType": "DUrlsTask", "bookId": 62})", false, true},
        {R"({"taskType": "DTask", "bookId": 62, "partId": 4})", false, false},
        {R"({"taskType": "DUrlsTask", "bookId": 62, "partId": 4})", true, false},
    };
    for (const auto& c : cases) {
        // Put back to 5 before each case, so a count of 0 can only come from the case at hand.
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartPageCountByBookID(kBook, 4, 5));
        // Built by hand with an empty session pointer, so the description is all that links this
        // transfer to a chapter.
        auto transfer = std::make_shared<M2SessionModule::TransferTask>(
            1, platform::net::HttpRequest("http://127.0.0.1/x"), true, std::weak_ptr<platform::net::BackgroundSessionCore>());
        transfer->setTaskDescription(c.description);
        platform::Log::clearCaptured();
        // The body holds no page list. With a valid description it is therefore applied as an
        // unreadable list and the count drops from 5 to 0; with the others the 5 must stay.
        M2SessionModule::getInstance().dealWithBackgroundSessionSucceedWithoutNotificationForTask(transfer, "{\"code\": 200}");
        EXPECT_EQ(platform::Log::captured().size(), c.logged ? 1u : 0u) << c.description;
        EXPECT_EQ(queryInt("select total_page from part_download_table where book_id=? and part_id=4", {kBook}),
                  c.applied ? 0 : 5)
            << c.description;
    }
}

}  // namespace

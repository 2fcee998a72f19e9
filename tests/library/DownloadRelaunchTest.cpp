// A process suspended in the background with pages running, then gone: the next start is a
// relaunch for the download session's events, which stores the pages finished meanwhile once and
// calls the system's handler once; recovery then fetches the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame/StartupServices.h"
#include "library/download/DEradazStartupDownloads.h"
#include "platform/net/BackgroundSession.h"
#include "platform/ui/ApplicationEvents.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;
using platform::net::BackgroundSession;

class DownloadRelaunchTest : public ManagerFixture {
protected:
    void TearDown() override {
        platform::ui::Application::shared().setDelegate(nullptr);
        StartupServices::resetForTesting();
        ManagerFixture::TearDown();
    }
    static int finishedEntries() {
        const auto journal = BackgroundSession::journalDirectory(M2SessionModule::kComicDownloadURLSessionIdentifier);
        int count = 0;
        std::error_code ec;
        if (!std::filesystem::exists(journal, ec)) return 0;
        for (const auto& item : std::filesystem::directory_iterator(journal, ec)) {
            if (item.path().extension() != ".json") continue;
            std::string text;
            platform::readFile(item.path(), text);
            if (text.find("\"state\": \"finished\"") != std::string::npos) ++count;
        }
        return count;
    }
};

TEST_F(DownloadRelaunchTest, PagesFinishedWhileSuspendedAreStoredOnceAndRecoveryFetchesTheRest) {
    closeGate();
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 4, true)); };
    platform::ui::Application::shared().enterBackground();
    {
        auto& manager = DEradazManager::getInstance();
        EXPECT_TRUE(manager.downloadPartsByBookID(7, {chapter(7, 1)}));
        ASSERT_TRUE(runUntil([&] { return manager.pageDownloadingQueue().size() == 4; }, 20));
        // Suspended: the main loop no longer runs. Two pages finish meanwhile; then the process is gone.
        release("7_1_0");
        release("7_1_1");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (finishedEntries() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(finishedEntries(), 2);
        DEradazManager::resetForTesting();
        M2SessionModule::resetForTesting();
    }
    ASSERT_EQ(partStatus(7, 1), 3);
    ASSERT_EQ(pageStatus(7, 1, "0"), 0);

    // The relaunch for the session's events, with the program's start-up downloads.
    const auto pending = BackgroundSession::pendingEventIdentifiers();
    ASSERT_NE(std::find(pending.begin(), pending.end(), M2SessionModule::kComicDownloadURLSessionIdentifier),
              pending.end());
    StartupServices::setDownloads(std::make_shared<DEradazStartupDownloads>());
    auto delegate = std::make_shared<AppDelegate>();
    platform::ui::Application::shared().setDelegate(delegate);
    platform::ui::Application::shared().launchInBackground();
    int handlerCalls = 0;
    long long storedWhenHandled = -1;
    platform::ui::ApplicationEvents::handleEventsForBackgroundURLSession(
        M2SessionModule::kComicDownloadURLSessionIdentifier, [&] {
            ++handlerCalls;
            storedWhenHandled = queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {});
        });
    ASSERT_TRUE(runUntil([&] { return handlerCalls > 0; }, 20));
    settle();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(storedWhenHandled, 2);
    EXPECT_TRUE(events.empty()) << "results of a process that is gone post nothing";
    const ino_t first = inodeOf(pageFile(7, 1, "0"));
    const ino_t second = inodeOf(pageFile(7, 1, "1"));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);

    // Recovery fetches the two pages whose transfers were cut off.
    openGate();
    StartupServices::downloads()->startAllUnfinishedTasks();
    ASSERT_TRUE(waitForStatus(7, 1, 6));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(inodeOf(pageFile(7, 1, "0")), first);
    EXPECT_EQ(inodeOf(pageFile(7, 1, "1")), second);
    for (int page = 0; page < 4; ++page) {
        std::string bytes;
        ASSERT_TRUE(platform::readFile(pageFile(7, 1, std::to_string(page)), bytes)) << page;
        EXPECT_EQ(bytes, servedPage(7, 1, page)) << page;
    }
    const auto asked = picturesAsked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "7_1_0"), 1);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "7_1_1"), 1);
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {}), 4);
    // In the background both run at once: either may end first.
    auto stored = eventsNamed(DEradazCommon::kNotifyPageSuccess);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"7_1_2", "7_1_3"}));
}

}  // namespace

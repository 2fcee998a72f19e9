// Start-up recovery and the check of stored pages: the queues rebuilt from the tables, damaged or
// missing page files fetched again, whole ones never written again, rows with bad ids skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "platform/foundation/Log.h"
#include "tests/library/ManagerFixture.h"

namespace {
using namespace downloadtest;

class DownloadRecoveryTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        platform::Log::clearCaptured();
    }

    static void expectServed(long long book, long long part, int count) {
        for (int page = 0; page < count; ++page) {
            std::string bytes;
            ASSERT_TRUE(platform::readFile(pageFile(book, part, std::to_string(page)), bytes)) << part << "/" << page;
            EXPECT_EQ(bytes, servedPage(book, part, page)) << part << "/" << page;
        }
    }
    std::multiset<std::string> asked() {
        const auto names = picturesAsked();
        return {names.begin(), names.end()};
    }
};

TEST_F(DownloadRecoveryTest, RebuildsTheQueuesAndFetchesOnlyWhatIsMissing) {
    listReply = [&](long long book, long long part) { return sealedReply(listOf(book, part, 2)); };
    // Chapter 1: its page list failed.
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 1)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(7, 1, 2));
    // Chapter 2: pages 0 to 2 stored, 3 pending; then page 1 cut short and page 2 deleted.
    listed(7, 2, 4);
    for (int page = 0; page < 3; ++page) stored(7, 2, page);
    std::filesystem::resize_file(pageFile(7, 2, "1"), 10);
    std::filesystem::remove(pageFile(7, 2, "2"));
    const ino_t wholeInode = inodeOf(pageFile(7, 2, "0"));
    // Chapter 3: ended with a failed page.
    listed(7, 3, 2);
    stored(7, 3, 0);
    failedPage(7, 3, 1);
    ASSERT_EQ(partStatus(7, 3), 5);
    // Chapter 4: finished and whole.
    listed(7, 4, 1);
    stored(7, 4, 0);
    ASSERT_EQ(partStatus(7, 4), 6);

    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitUntilIdle());
    for (int part = 1; part <= 4; ++part) EXPECT_EQ(partStatus(7, part), 6) << part;
    EXPECT_EQ(asked(), (std::multiset<std::string>{"7_1_0", "7_1_1", "7_2_1", "7_2_2", "7_2_3", "7_3_1"}));
    EXPECT_EQ(seenLists().size(), 1u);
    EXPECT_EQ(inodeOf(pageFile(7, 2, "0")), wholeInode) << "a whole page is never written again";
    expectServed(7, 2, 4);
    expectServed(7, 3, 2);
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=2", {}), 4);
    EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_2", "7_3", "7_1"}));
}

// A process ended between a deletion's rows and its files leaves chapter folders no row names. The
// next start removes those under both page roots (only folders whose names are decimal ids), and a
// book folder left empty; it follows no link out of the roots and keeps every chapter with a row.
TEST_F(DownloadRecoveryTest, AStartRemovesTheFoldersOfChaptersWithoutRows) {
    namespace fs = std::filesystem;
    const fs::path root = pageFile(7, 4, "0").parent_path().parent_path().parent_path();  // Library/vcomics
    const fs::path older = home() / "Library" / "Caches" / "comics";
    const fs::path outside = home() / "outside";
    auto put = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "page";
    };
    listed(7, 4, 1);
    stored(7, 4, 0);
    put(outside / "1" / "0");
    put(outside / "2" / "0");
    struct Case {
        const char* what;
        fs::path path;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"a chapter with its row", root / "7" / "4" / "0", true},
        {"a chapter without a row", root / "7" / "3" / "0", false},
        {"a chapter without a row under the older root", older / "7" / "5" / "0", false},
        {"a book without rows", root / "8" / "1" / "0", false},
        {"a folder not named by an id", root / "7" / "notes" / "0", true},
        {"a folder named by no plain decimal", root / "7" / "05" / "0", true},
        {"what a chapter link points at", outside / "1" / "0", true},
        {"what a book link points at", outside / "2" / "0", true},
    };
    for (const auto& c : cases) {
        if (!c.path.string().starts_with(outside.string())) put(c.path);
    }
    fs::create_directory_symlink(outside / "1", root / "7" / "6");
    fs::create_directory_symlink(outside, root / "9");

    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitUntilIdle());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), c.kept) << c.what;
    EXPECT_FALSE(fs::exists(root / "8")) << "the book folder left empty";
    EXPECT_TRUE(fs::is_directory(root / "7"));
}

// A process ended between a resume's status (3) and its new page-list request leaves a chapter at 3
// without page rows: recovery asks for its list.
TEST_F(DownloadRecoveryTest, AChapterAtThreeWithoutPageRowsAsksForItsListAgain) {
    ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(7, chapter(7, 1)));
    ASSERT_TRUE(DBOperator_part_download_table::updatePartStatusByBookID(7, 1, 3));
    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(seenLists().size(), 1u);
    EXPECT_EQ(asked(), (std::multiset<std::string>{"7_1_0", "7_1_1", "7_1_2"}));
}

// Pages queued again by recovery, and a damaged page found by the stored-page check, go out with the
// referer their list gave, as resumed ones do: a station that checks it serves them.
TEST_F(DownloadRecoveryTest, PagesQueuedAgainCarryTheirStoredReferer) {
    guardPictures();
    // Chapter 1: pages pending; chapter 2: ended with a failed page; book 8: a damaged stored page.
    listedWith(7, 1, guardedListOf(7, 1, 2));
    listedWith(7, 2, guardedListOf(7, 2, 2));
    stored(7, 2, 0);
    failedPage(7, 2, 1);
    listedWith(8, 1, guardedListOf(8, 1, 1));
    stored(8, 1, 0);
    std::filesystem::remove(pageFile(8, 1, "0"));

    DEradazManager::getInstance().verifyStoredPagesByBookID(8);
    DEradazSerialQueue::shared().drain();
    ASSERT_TRUE(waitUntilIdle());
    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(partStatus(7, 2), 6);
    EXPECT_EQ(partStatus(8, 1), 6);
    expectServed(7, 1, 2);
    expectServed(8, 1, 1);
}

TEST_F(DownloadRecoveryTest, ASecondRecoveryQueuesNothingThatHasATask) {
    closeGate();
    listed(7, 1, 3, true);
    auto& manager = DEradazManager::getInstance();
    manager.startAllUnfinishedTasks();
    manager.startAllUnfinishedTasks();
    EXPECT_EQ(manager.pageReadyQueue().size() + manager.pageDownloadingQueue().size(), 3u);
    openGate();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(asked(), (std::multiset<std::string>{"7_1_0", "7_1_1", "7_1_2"}));
    EXPECT_EQ(queryInt("select finish_page from part_download_table where book_id=7 and part_id=1", {}), 3);
}

TEST_F(DownloadRecoveryTest, RowsWithIdsThatAreNoDecimalNumbersAreSkippedWithALogLine) {
    listed(7, 1, 2);
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into page_download_table(book_id, part_id, page_id, page_number, url, status) values (7, 1, '../x', 3, ?, 0)",
        {pictureUrl("bad")}));
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status, create_timestamp, parturl, partversion) "
        "values ('seven', 2, 0, '2026-03-14 15:00:00.000000', 'u', 'v')"));
    DEradazManager::getInstance().startAllUnfinishedTasks();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(asked(), (std::multiset<std::string>{"7_1_0", "7_1_1"}));
    EXPECT_TRUE(seenLists().empty());
    int skipped = 0;
    for (const auto& line : platform::Log::captured())
        if (line.find("下载恢复跳过") != std::string::npos) ++skipped;
    EXPECT_EQ(skipped, 2);
}

// A damaged stored page is fetched again and its chapter returns to 6; the other page keeps its
// file. Both checks find it: the check of one book, and start-up recovery, which checks the CRC-32
// too of the pages of chapters stored since their files were last flushed (page files are renamed
// into place without a flush: a machine that stopped soon after can leave a file of the right size
// with other bytes).
struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path&);
};

class StoredPageCheckTest : public DownloadRecoveryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoredPageCheckTest, ADamagedPageIsFetchedAgainAndItsChapterReturnsToSix) {
    const std::vector<std::pair<const char*, std::function<void()>>> checks = {
        {"book check",
         [] {
             DEradazManager::getInstance().verifyStoredPagesByBookID(7);
             DEradazSerialQueue::shared().drain();
         }},
        {"start-up recovery", [] { DEradazManager::getInstance().startAllUnfinishedTasks(); }},
    };
    long long part = 0;
    for (const auto& [name, check] : checks) {
        SCOPED_TRACE(name);
        ++part;
        listed(7, part, 2);
        stored(7, part, 0);
        stored(7, part, 1);
        ASSERT_EQ(partStatus(7, part), 6);
        const ino_t keptInode = inodeOf(pageFile(7, part, "0"));
        GetParam().apply(pageFile(7, part, "1"));
        {
            std::lock_guard lock(mutex);
            pictureRequests.clear();
        }
        events.clear();

        check();
        ASSERT_TRUE(waitForStatus(7, part, 6));
        ASSERT_TRUE(waitUntilIdle());
        const std::string page = "7_" + std::to_string(part) + "_1";
        EXPECT_EQ(asked(), (std::multiset<std::string>{page}));
        expectServed(7, part, 2);
        EXPECT_EQ(inodeOf(pageFile(7, part, "0")), keptInode);
        EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPageSuccess), (std::vector<std::string>{page}));
        EXPECT_EQ(eventsNamed(DEradazCommon::kNotifyPartSuccess), (std::vector<std::string>{"7_" + std::to_string(part)}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, StoredPageCheckTest,
    ::testing::Values(Damage{"truncated", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 7); }},
                      Damage{"byte_flipped",
                             [](const std::filesystem::path& p) {
                                 std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
                                 file.seekg(20);
                                 const char c = static_cast<char>(file.get());
                                 file.seekp(20);
                                 file.put(static_cast<char>(c ^ 0x01));
                             }},
                      Damage{"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadRecoveryTest, AWholeBookPassesTheCheckUntouched) {
    listed(7, 1, 2);
    stored(7, 1, 0);
    stored(7, 1, 1);
    const ino_t inode = inodeOf(pageFile(7, 1, "1"));
    DEradazManager::getInstance().verifyStoredPagesByBookID(7);
    DEradazSerialQueue::shared().drain();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(picturesAsked().empty());
    EXPECT_EQ(partStatus(7, 1), 6);
    EXPECT_EQ(inodeOf(pageFile(7, 1, "1")), inode);
}

}  // namespace

// Kill test of queueing chapters: a child process asks the download engine for comics of eight
// chapters each, one after the other, and is killed with SIGKILL at a random moment. After every
// kill each comic row has all its chapters and each chapter its comic row: the comic and its
// chapters are written together or not at all, so the download list never shows a comic without
// chapters ("等待中", "已下载数:0个") that nothing removes. A comic the child reported queued has
// every chapter.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "library/download/DEradazManager.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kQueuedChapters = 8;
constexpr int kQueueReportFd = 100;

// The child: runs only when the parent starts it. The engine has no server to hand its page-list
// requests to; only its rows matter here.
TEST(DownloadQueueKillChild, DISABLED_Run) {
    const char* dir = std::getenv("COMIC_KILL_HOME");
    const char* first = std::getenv("COMIC_KILL_FIRST_BOOK");
    if (!dir || !first) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    auto& manager = DEradazManager::getInstance();
    for (long long book = std::atoll(first);; ++book) {
        std::vector<DPartModel> parts;
        for (int n = 1; n <= kQueuedChapters; ++n) {
            DPartModel part;
            part.bookID = book;
            part.partID = book * 100 + n;
            part.partName = "第" + std::to_string(n) + "话";
            parts.push_back(part);
        }
        ASSERT_TRUE(manager.downloadPartsByBookID(book, parts));
        const std::string line = std::to_string(book) + "\n";
        ASSERT_EQ(::write(kQueueReportFd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
}

// Starts the child on `home`, reads its reports and kills it after `killAfter` of them; answers the
// comics it reported queued.
std::set<long long> runChild(const std::filesystem::path& home, long long firstBook, int killAfter) {
    const auto child = testsupport::spawnTestChild(
        "DownloadQueueKillChild.DISABLED_Run",
        {"COMIC_KILL_HOME=" + home.string(), "COMIC_KILL_FIRST_BOOK=" + std::to_string(firstBook)}, kQueueReportFd);
    EXPECT_GE(child.pid, 0) << "the child could not be started";
    if (child.pid < 0) return {};
    std::set<long long> reported;
    std::string pending;
    bool killed = false;
    char buffer[256];
    while (true) {
        const ssize_t n = ::read(child.reports, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            reported.insert(std::stoll(pending.substr(0, nl)));
        if (!killed && static_cast<int>(reported.size()) >= killAfter) {
            ::kill(child.pid, SIGKILL);
            killed = true;
        }
    }
    ::close(child.reports);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    EXPECT_TRUE(killed) << "the child ended by itself: status " << status;
    return reported;
}

using DownloadQueueKillTest = testsupport::PlatformTest;

TEST_F(DownloadQueueKillTest, KilledWhileQueueingLeavesEachComicWithAllItsChaptersOrNone) {
    const unsigned seed = std::random_device{}();
    std::cout << "kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::filesystem::path childHome = home() / "child";
    std::filesystem::create_directories(childHome);
    std::set<long long> reported;
    long long nextBook = 1000;
    for (int round = 0; round < 12; ++round) {
        const int killAfter = std::uniform_int_distribution<int>(1, 4)(random);
        for (long long book : runChild(childHome, nextBook, killAfter)) reported.insert(book);
        nextBook += 1000;

        SQLite::Database db((childHome / "Documents" / "Main.sqlite").string(), SQLite::OPEN_READONLY);
        SQLite::Statement chapterless(db, "select book_id from book_download_table b where not exists "
                                          "(select 1 from part_download_table t where t.book_id=b.book_id)");
        while (chapterless.executeStep())
            ADD_FAILURE() << "round " << round << ": comic " << chapterless.getColumn(0).getInt64() << " without chapters";
        SQLite::Statement counts(db, "select book_id, count(*), (select count(*) from book_download_table b "
                                     "where b.book_id=t.book_id) from part_download_table t group by book_id");
        std::set<long long> books;
        while (counts.executeStep()) {
            const long long book = counts.getColumn(0).getInt64();
            books.insert(book);
            EXPECT_EQ(counts.getColumn(1).getInt(), kQueuedChapters) << "round " << round << ": comic " << book;
            EXPECT_EQ(counts.getColumn(2).getInt(), 1) << "round " << round << ": comic " << book;
        }
        for (long long book : reported) EXPECT_TRUE(books.count(book)) << "reported comic lost: " << book;
        if (HasFailure()) return;
    }
}

}  // namespace

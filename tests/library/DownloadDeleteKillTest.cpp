// Kill test of deleting downloaded chapters: a child process deletes a comic's stored chapters one
// by one (their rows, then their files) and is killed with SIGKILL at a random point. After every
// kill, a start leaves no chapter folder that no row names, and every page a row calls stored still
// has its whole file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "library/download/DEradazManager.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Pages = DBOperator_page_download_table;
using Parts = DBOperator_part_download_table;
constexpr long long kBook = 7;
constexpr long long kChapters = 5;
constexpr int kPagesPerChapter = 40;
constexpr int kReportFd = 100;

std::string pageBytes(long long chapter, int page) {
    return "image " + std::to_string(chapter) + "/" + std::to_string(page) + std::string(3000, 'x');
}

void report(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(kReportFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Stores a whole chapter: its row, its page rows, every page's file and the page ended as stored.
void storeChapter(long long chapter) {
    DPartModel part;
    part.bookID = kBook;
    part.partID = chapter;
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(kBook, part));
    std::vector<DPageModel> pages;
    for (int i = 0; i < kPagesPerChapter; ++i) {
        DPageModel page;
        page.pageID = std::to_string(i);
        page.pageNumber = i + 1;
        page.url = "http://img/" + std::to_string(chapter) + "/" + page.pageID;
        pages.push_back(page);
    }
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(kBook, chapter, pages));
    for (const auto& page : pages) {
        const std::string bytes = pageBytes(chapter, std::stoi(page.pageID));
        ASSERT_TRUE(DEradazFileHelper::getInstance().writePage(bytes, kBook, chapter, page.pageID));
        bool finished = false, failed = false;
        ASSERT_TRUE(Pages::pageEndByBookID(kBook, chapter, page.pageID, 2, finished, failed, bytes.size(),
                                           DEradazFileHelper::crc32Of(bytes)));
    }
}

// The child: runs only when the parent starts it. Stores the chapters that are missing, then
// deletes them one at a time.
TEST(DownloadDeleteKillChild, DISABLED_Run) {
    const char* dir = std::getenv("COMIC_KILL_HOME");
    if (!dir) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    for (long long chapter = 1; chapter <= kChapters; ++chapter) {
        if (!Parts::isPartFinishByBookID(kBook, chapter)) storeChapter(chapter);
    }
    report("stored");
    for (long long chapter = 1; chapter <= kChapters; ++chapter) {
        ASSERT_TRUE(DEradazManager::getInstance().deleteChapters({{kBook, chapter}}));
    }
    report("done");
}

// Runs the child; once it has stored its chapters, kills it after `delayMicros` (0: never).
// True when it was killed before it said it was done.
bool runChild(const fs::path& home, unsigned delayMicros) {
    const auto child = testsupport::spawnTestChild("DownloadDeleteKillChild.DISABLED_Run",
                                                   {"COMIC_KILL_HOME=" + home.string()}, kReportFd);
    EXPECT_GE(child.pid, 0) << "the child could not be started";
    if (child.pid < 0) return false;
    std::string seen;
    bool killed = false;
    char buffer[256];
    while (true) {
        const ssize_t n = ::read(child.reports, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (!killed && delayMicros > 0 && seen.find("stored\n") != std::string::npos) {
            ::usleep(delayMicros);  // the kill's point within the deletions
            killed = seen.find("done\n") == std::string::npos && ::kill(child.pid, SIGKILL) == 0;
        }
    }
    ::close(child.reports);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << "\n" << seen;
    return false;
}

// What a start leaves: no chapter folder without its row, and every stored page with its file.
void checkAfterStart(const fs::path& home) {
    platform::HomeFolder::setRoot(home);
    DEradazManager::getInstance().startAllUnfinishedTasks();
    const fs::path book = DEradazFileHelper::getInstance().vComicsRootDirPath() / std::to_string(kBook);
    std::error_code ec;
    for (fs::directory_iterator it(book, ec), end; !ec && it != end; it.increment(ec)) {
        const long long chapter = std::stoll(it->path().filename().string());
        EXPECT_TRUE(Parts::queryDownloadPartIDsByBookID(kBook).has_value() &&
                    Parts::isPartFinishByBookID(kBook, chapter))
            << "a folder of no chapter: " << it->path();
    }
    for (long long chapter = 1; chapter <= kChapters; ++chapter) {
        if (!Parts::isPartFinishByBookID(kBook, chapter)) continue;
        for (int page = 0; page < kPagesPerChapter; ++page) {
            const auto bytes = DEradazFileHelper::getInstance().readPageByBookID(kBook, chapter, std::to_string(page));
            EXPECT_TRUE(bytes && *bytes == pageBytes(chapter, page)) << chapter << "/" << page;
        }
    }
}

using DownloadDeleteKillTest = testsupport::PlatformTest;

TEST_F(DownloadDeleteKillTest, KilledWhileDeletingChaptersLeavesNoFolderOfNoChapter) {
    const unsigned seed = std::random_device{}();
    std::cout << "delete kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path childHome = home() / "child";
    int kills = 0;
    for (int round = 0; round < 8; ++round) {
        kills += runChild(childHome, std::uniform_int_distribution<unsigned>(1, 20000)(random));
        checkAfterStart(childHome);
        platform::HomeFolder::setRoot(home());
        if (HasFailure()) return;
    }
    EXPECT_GT(kills, 0);
}

}  // namespace

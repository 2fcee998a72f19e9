// Kill test of the page store: a child process stores chapters page by page (file written, then
// the page ended in the tables) and is killed with SIGKILL after a random number of reported
// pages. After every kill no reported page may be lost, every stored page's file must match the
// size and CRC-32 its row keeps, and every chapter's counters must be the counts of its pages.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"


namespace {

using Pages = DBOperator_page_download_table;
using Parts = DBOperator_part_download_table;
// Parent and child both read these constants, so the parent can work out alone what a correct
// store holds: 4 chapters of 6 pages, 24 stored pages once everything is finished.
constexpr long long kBook = 42;
constexpr long long kParts = 4;
constexpr int kPagesPerPart = 6;
// Descriptor number on which the child writes its report lines. The same constant goes to
// spawnTestChild and to report(), so the two ends can't drift apart.
constexpr int kReportFd = 100;

// The bytes depend on nothing but chapter and page, so checkStore can rebuild them in another
// process. The length grows with the page: in chapter 1, page 0 has 9 + 200 = 209 bytes and page 5
// has 9 + 385 = 394, so two pages of a chapter that were mixed up already differ in size.
std::string pageBytes(long long part, int page) {
    return "image " + std::to_string(part) + "/" + std::to_string(page) + std::string(200 + page * 37, 'x');
}

// The page id is the zero-based index as text, which the child and checkStore turn back with
// std::stoi. The page number starts at 1.
std::vector<DPageModel> listOf(long long part) {
    std::vector<DPageModel> pages;
    for (int i = 0; i < kPagesPerPart; ++i) {
        DPageModel page;
        page.pageID = std::to_string(i);
        page.pageNumber = i + 1;
        page.url = "http://img/" + std::to_string(part) + "/" + page.pageID;
        page.referUrl = "http://ref/" + std::to_string(part);
        pages.push_back(page);
    }
    return pages;
}

// Each line goes out in one direct write with no buffer in the process, so a line whose write
// returned is still there for the parent after a SIGKILL. A buffered stream could lose pages that
// were already reported.
void report(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(kReportFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The child: runs only when the parent starts it.
TEST(DownloadKillChild, DISABLED_Run) {
    // Without the variable the test skips itself, so running disabled tests by hand doesn't touch
    // any store.
    const char* dir = std::getenv("COMIC_KILL_HOME");
    if (!dir) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    auto& files = DEradazFileHelper::getInstance();
    for (long long part = 1; part <= kParts; ++part) {
        // An empty result is taken as "no page list stored yet". A child killed between the two
        // calls below therefore makes both again, while a chapter that has its pages goes straight
        // to the resume loop.
        if (Pages::getPagesFileNameByBookID(kBook, part).empty()) {
            DPartModel model;
            model.bookID = kBook;
            model.partID = part;
            ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(kBook, model));
            ASSERT_TRUE(Parts::onUrlsSuccessByBookID(kBook, part, listOf(part)));
        }
        // A page that fails in one round can't fail in the next, because the sum tested below
        // grows by one each round. Two rounds are thus enough for a chapter, and the limit of 20
        // only stops a store that never reports the chapter finished.
        for (int round = 0; !Parts::isPartFinishByBookID(kBook, part); ++round) {
            ASSERT_LT(round, 20);
            for (const auto& page : storetest::resumeChapter(kBook, part)) {
                const int index = std::stoi(page.pageID);
                bool finished = false, failed = false;
                // In round 0 chapter 1 fails page 3 (1 + 3 + 0 = 4) and chapter 4 fails pages 0
                // and 4. In round 1 page 3 of chapter 1 gives 5 and is stored.
                if ((part + index + round) % 4 == 0) {  // a transfer that fails this round
                    ASSERT_TRUE(Pages::pageEndByBookID(kBook, part, page.pageID, 1, finished, failed));
                    continue;
                }
                const std::string bytes = pageBytes(part, index);
                // The order is file, row, report. A kill after the file leaves a page not yet
                // ended, which is simply written again; a kill after the row leaves a stored page
                // nobody reported, which checkStore still compares with its file. With the row
                // first, a kill could leave a stored page without its file.
                ASSERT_TRUE(files.writePage(bytes, kBook, part, page.pageID));
                ASSERT_TRUE(Pages::pageEndByBookID(kBook, part, page.pageID, 2, finished, failed, bytes.size(),
                                                   DEradazFileHelper::crc32Of(bytes)));
                report(std::to_string(part) + " " + page.pageID);
            }
        }
    }
    report("done");
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child startChild(const std::filesystem::path& home) {
    const auto spawned = testsupport::spawnTestChild(
        "DownloadKillChild.DISABLED_Run",
        {"COMIC_KILL_HOME=" + home.string()}, kReportFd);
    // A fatal assertion can't be used in a function that returns a value, hence EXPECT here and in
    // runChild.
    EXPECT_GE(spawned.pid, 0) << "the child could not be started";
    Child child;
    child.pid = spawned.pid;
    child.out = spawned.reports;
    return child;
}

// Reads report lines; after `killAfter` of them (0: never) the child is killed. Returns every line
// the child wrote, also those written just before the kill.
std::vector<std::string> runChild(const std::filesystem::path& home, int killAfter, bool& killed) {
    Child child = startChild(home);
    std::vector<std::string> lines;
    std::string pending;
    killed = false;
    char buffer[256];
    while (true) {
        // Reading goes on after the kill until end of file, so lines the child wrote before it
        // died still count as reported.
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        // A read may end inside a line: "1 0\n1 " yields the line "1 0" and keeps "1 " for the
        // next read. A rest without its newline at end of file is dropped.
        while ((nl = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        // killAfter is a lower bound, since the child may report more pages before the signal
        // arrives. The child is reaped only after the loop, so its pid can't have passed to
        // another process by now.
        if (!killed && killAfter > 0 && static_cast<int>(lines.size()) >= killAfter) {
            ::kill(child.pid, SIGKILL);
            killed = true;
        }
    }
    ::close(child.out);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // Exit code 0 means that the child's own assertions held too; a killed child has no exit code
    // to check.
    if (!killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    return lines;
}

// The home folder must already be the child's when this is called. An ASSERT in here leaves only
// this function, so the caller has to look for a fatal failure itself.
void checkStore(const std::set<std::pair<long long, std::string>>& reported) {
    auto& files = DEradazFileHelper::getInstance();
    for (const auto& [part, page] : reported) {
        EXPECT_TRUE(Pages::storedFileByBookID(kBook, part, page)) << "reported page lost: " << part << "/" << page;
    }
    // Every row of the book is read, not just the reported pages, so a page stored right before
    // the kill is checked as well.
    auto rs = DB::instance().executeQuery(
        "select part_id, page_id, status from page_download_table where book_id=? order by part_id, page_number",
        {kBook});
    ASSERT_TRUE(rs);
    std::map<long long, std::pair<long long, long long>> counts;  // part -> stored, failed
    while (rs->next()) {
        const long long part = rs->longForColumn("part_id");
        const std::string page = rs->stringForColumn("page_id").value_or("");
        const long long status = rs->longForColumn("status");
        if (status == 1) ++counts[part].second;
        if (status != 2) continue;
        ++counts[part].first;
        auto recorded = Pages::storedFileByBookID(kBook, part, page);
        auto bytes = files.readPageByBookID(kBook, part, page);
        ASSERT_TRUE(recorded && bytes) << part << "/" << page;
        EXPECT_EQ(bytes->size(), recorded->size) << part << "/" << page;
        EXPECT_EQ(DEradazFileHelper::crc32Of(*bytes), recorded->crc) << part << "/" << page;
        // Size and CRC-32 compare the file with its own row; this compares it with what the child
        // meant to store.
        EXPECT_EQ(*bytes, pageBytes(part, std::stoi(page)));
    }
    auto chapters = DB::instance().executeQuery(
        "select part_id, status, total_page, finish_page, fail_page from part_download_table where book_id=?", {kBook});
    ASSERT_TRUE(chapters);
    while (chapters->next()) {
        const long long part = chapters->longForColumn("part_id");
        // A chapter without stored or failed pages gets a fresh {0, 0} from the map, so its
        // counters must be zero.
        EXPECT_EQ(chapters->longForColumn("finish_page"), counts[part].first) << part;
        EXPECT_EQ(chapters->longForColumn("fail_page"), counts[part].second) << part;
        if (chapters->longForColumn("status") == 6) {
            EXPECT_EQ(counts[part].first, kPagesPerPart) << part;
        }
    }
}

using DownloadKillTest = testsupport::PlatformTest;

TEST_F(DownloadKillTest, KilledWhileStoringPagesLosesAndDamagesNothing) {
    const unsigned seed = std::random_device{}();
    std::cout << "kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // One folder serves all rounds, so each child goes on from the store its predecessor left when
    // it was killed.
    const std::filesystem::path childHome = home() / "child";
    std::set<std::pair<long long, std::string>> reported;
    bool done = false;
    int kills = 0;
    for (int round = 0; round < 6 && !done; ++round) {
        bool killed = false;
        const int killAfter = std::uniform_int_distribution<int>(1, 6)(random);
        for (const auto& line : runChild(childHome, killAfter, killed)) {
            if (line == "done") {
                done = true;
                continue;
            }
            std::istringstream in(line);
            long long part;
            std::string page;
            in >> part >> page;
            reported.insert({part, page});
        }
        kills += killed;
        platform::HomeFolder::setRoot(childHome);
        checkStore(reported);
        // The root goes back to the test's own home before the possible return, so the fixture is
        // never left on the child's folder.
        platform::HomeFolder::setRoot(home());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(kills, 0);
    // A last run without a kill finishes every chapter from where the store stands.
    bool killed = false;
    // The child reports "done" even when it finds every chapter finished, so the lines can't be
    // empty.
    auto lines = runChild(childHome, 0, killed);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done");
    platform::HomeFolder::setRoot(childHome);
    checkStore(reported);
    for (long long part = 1; part <= kParts; ++part) EXPECT_TRUE(Parts::isPartFinishByBookID(kBook, part)) << part;
    platform::HomeFolder::setRoot(home());
}

}  // namespace

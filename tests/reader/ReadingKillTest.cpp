// Kill test of the reading position: a child process reads through a comic's pages, turning to
// another chapter at every step (each page change queues a history write), and is killed with SIGKILL after a random number of reports.
// After every kill, in the same home folder, the detail page's continue reading must open a
// position the child reached, no older than the last one it reported written, and never one
// write's chapter with another write's page. The child never reads page 1 of a chapter, the page a
// mixed-up position would open.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "catalogue/ComicPartsView.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/reader/ReaderServerFixture.h"


namespace readertest {
namespace {

constexpr int kReportFd = 100;
constexpr std::size_t kChapters = 5;
constexpr long long kKillPages = 20;         // pages per chapter; page 1 is never read
constexpr long long kStepsPerChapter = kKillPages - 1;
constexpr long long kSteps = static_cast<long long>(kChapters) * kStepsPerChapter;

// The station book's chapters, oldest first, as the detail page cached them.
std::vector<BookPart> oldestFirst() {
    auto reply = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(cataloguetest::kOneStationBook));
    std::vector<BookPart> parts;
    if (reply && reply->is_object() && reply->contains("bookPartList"))
        parts = BookPart::bookPartArrayWithArray((*reply)["bookPartList"]);
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// Step i of the walk: (chapter id, page). Every step turns to another chapter, so that any two
// consecutive writes differ in their chapter, and the pages grow from round to round.
std::pair<std::string, long long> stepPosition(const std::vector<BookPart>& parts, long long step) {
    const auto& part = parts.at(static_cast<std::size_t>(step % static_cast<long long>(kChapters)));
    return {part.part_id.value_or(""), 2 + step / static_cast<long long>(kChapters)};
}

void report(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(kReportFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The child: runs only when the parent starts it.
TEST(ReadingKillChild, DISABLED_Run) {
    const char* dir = std::getenv("COMIC_READER_KILL_HOME");
    const char* from = std::getenv("COMIC_READER_KILL_FROM");
    const char* seed = std::getenv("COMIC_READER_KILL_SEED");
    if (!dir || !from || !seed) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    platform::StatusBar::setNetworkType(0);
    const auto parts = oldestFirst();
    ASSERT_GE(parts.size(), kChapters);
    const long long start = std::stoll(from);
    std::mt19937 random(static_cast<unsigned>(std::stoul(seed)));

    auto& m = manager();
    const auto first = stepPosition(parts, start);
    m.beginReading();
    auto& info = m.bookInfo();
    info.bigBookId = cataloguetest::kOneStationComic;
    info.currentBookId = std::to_string(cataloguetest::kOneStationBook);
    info.currentBookPart = std::make_shared<BookPart>(parts[static_cast<std::size_t>(start % static_cast<long long>(kChapters))]);
    info.bookPartId = first.first;
    info.currentPageNumber = first.second;
    m.refreshManager();
    for (long long step = start; step < kSteps; ++step) {
        const auto [partId, page] = stepPosition(parts, step);
        report("reach " + std::to_string(step));
        BookPart wanted;
        wanted.part_id = partId;
        const long long section = m.indexPathSectionWithBookPart(wanted);
        const auto part = m.bookPartWithIndexPathSection(section);
        ASSERT_TRUE(part && part->part_id == partId);
        m.changToIndexPath(IndexPath{static_cast<int>(section), static_cast<int>(m.indexItemWithTotalPages(part->totalpage, page))});
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            m.drainHistoryWrites();
            report("written " + std::to_string(step));
        }
    }
    m.quitBookReader();
    m.drainHistoryWrites();
    report("done");
}

struct ChildRun {
    std::vector<std::string> lines;
    bool killed = false;
};

ChildRun runChild(const std::filesystem::path& home, long long from, unsigned seed, int killAfter) {
    const auto spawned = testsupport::spawnTestChild(
        "ReadingKillChild.DISABLED_Run",
        {"COMIC_READER_KILL_HOME=" + home.string(), "COMIC_READER_KILL_FROM=" + std::to_string(from),
                                                  "COMIC_READER_KILL_SEED=" + std::to_string(seed)}, kReportFd);
    EXPECT_GE(spawned.pid, 0) << "the child could not be started";
    const pid_t pid = spawned.pid;
    ChildRun run;
    std::string pending;
    char buffer[256];
    while (true) {
        const ssize_t n = ::read(spawned.reports, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            run.lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        if (!run.killed && killAfter > 0 && static_cast<int>(run.lines.size()) >= killAfter) {
            ::kill(pid, SIGKILL);
            run.killed = true;
        }
    }
    ::close(spawned.reports);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!run.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    return run;
}

class ReadingKillTest : public ReaderServerTest {
protected:
    // What the detail page's continue reading opens: (chapter id, page), or nothing.
    std::optional<std::pair<std::string, long long>> continueReadingOpens() {
        nav->popToRootViewControllerAnimated(false);
        auto parts = loadedParts(cataloguetest::kOneStationComic);
        parts->readComicHaveReadHistory(true, {});
        auto reader = topPlaceholder(ScreenKind::BookReader);
        if (!reader) return std::nullopt;
        const Value& params = reader->params();
        return std::pair<std::string, long long>{params["bookPart"]["part_id"].get<std::string>(),
                                                 params["pageNum"].get<long long>()};
    }
};

TEST_F(ReadingKillTest, AKilledReadingLeavesAPositionItReachedAndNoOlderThanItsLastWrite) {
    const unsigned testSeed = std::random_device{}();
    std::cout << "reading kill test seed " << testSeed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(testSeed));
    std::mt19937 random(testSeed);
    seed(cataloguetest::kOneStationComic);
    const auto parts = oldestFirst();
    ASSERT_GE(parts.size(), kChapters);
    // The chapter after the walk too: the child's page changes then ask the server for nothing.
    for (std::size_t i = 0; i < std::min(parts.size(), kChapters + 1); ++i)
        ComicCacheManager::cacheBookPartImageUrls(pageList(static_cast<long long>(i), kKillPages),
                                                  std::to_string(cataloguetest::kOneStationBook), *parts[i].part_id);
    settle();

    std::map<std::pair<std::string, long long>, long long> stepOf;
    for (long long step = 0; step < kSteps; ++step) stepOf[stepPosition(parts, step)] = step;
    std::set<long long> reached;
    long long lastWritten = -1;
    long long next = 0;
    bool done = false;
    int kills = 0;
    for (int round = 0; round < 12 && !done; ++round) {
        const int killAfter = std::uniform_int_distribution<int>(1, 20)(random);
        const ChildRun run = runChild(home(), next, random(), killAfter);
        for (const auto& line : run.lines) {
            std::istringstream in(line);
            std::string word;
            long long step = -1;
            in >> word >> step;
            if (word == "reach") {
                reached.insert(step);
            } else if (word == "written") {
                lastWritten = std::max(lastWritten, step);
            } else if (word == "done") {
                done = true;
            }
        }
        kills += run.killed;
        if (!reached.empty()) next = *reached.rbegin() + 1;
        const auto opened = continueReadingOpens();
        SCOPED_TRACE(testing::Message() << "round " << round << " last written " << lastWritten);
        if (!opened) {
            EXPECT_EQ(lastWritten, -1) << "nothing opens although a position was written";
            continue;
        }
        auto found = stepOf.find(*opened);
        ASSERT_NE(found, stepOf.end()) << "opened " << opened->first << " page " << opened->second
                                       << ", a position the child never read";
        EXPECT_TRUE(reached.count(found->second)) << "opened step " << found->second << " was never reached";
        EXPECT_GE(found->second, lastWritten) << "opened an older position than the last written";
        if (next >= kSteps) done = true;
    }
    EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace readertest

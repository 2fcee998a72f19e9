// The download engine in a separate process (the download driver) against the stand-in server on
// loopback, killed with SIGKILL at random moments, and suspended then killed and relaunched. What
// must hold after every kill is read from the driver's home folder: each page the database calls
// stored has its whole file (recorded size and CRC-32), a stored page is never written again, and
// every chapter's counters match its pages.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/downloaddriver/DownloadState.h"
#include "tests/tools/downloaddriver/DriverProcess.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/KeyExchangeService.h"

namespace {

namespace fs = std::filesystem;
using drivertest::DownloadState;
using drivertest::DriverProcess;
using drivertest::PageRow;

// The first comic's station: plain JPEG pages, no special page, no referer check, no delay.
constexpr long long kBook = 200001;
long long chapterOf(int n) { return kBook * 100000 + n; }
// Chapters 1 to 6 list 13, 14, 15, 16, 15 (a short list) and 18 pages.
const std::vector<long long> kChapters = {chapterOf(1), chapterOf(2), chapterOf(3),
                                          chapterOf(4), chapterOf(5), chapterOf(6)};
constexpr int kListedPages = 13 + 14 + 15 + 16 + 15 + 18;

std::string joined(const std::vector<long long>& ids) {
    std::string text;
    for (long long id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

class DownloadDriverTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        auto keys = apiserver::KeyExchangeService::loadOrCreateKeyPair(serverDir.path());
        auto proof = apiserver::KeyExchangeService::readProofConstant(platform::Bundle::resourcesDir() / "ServiceKeys.plist");
        ASSERT_TRUE(keys && proof);
        server.installKeyExchange(*keys, *proof);
        ASSERT_TRUE(server.start(0));
    }
    void TearDown() override {
        server.stop();
        PlatformTest::TearDown();
    }

    static apiserver::ApiServer::Options serverOptions() {
        apiserver::ApiServer::Options options;
        options.keepAlive = true;
        return options;
    }

    std::unique_ptr<DriverProcess> spawn(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--home", driverHome.path().string(), "--api-base", server.baseUrl(), "--api-key",
                                         (serverDir.path() / apiserver::KeyExchangeService::kPublicKeyFile).string()};
        args.insert(args.end(), steps.begin(), steps.end());
        auto process = std::make_unique<DriverProcess>(args, driverHome.path() / ("run" + std::to_string(++runs) + ".txt"));
        EXPECT_TRUE(process->started());
        return process;
    }

    DownloadState state() const {
        DownloadState s = DownloadState::read(driverHome.path());
        // A driver killed while it made its database leaves no table to read yet.
        if (s.error.find("no such table") != std::string::npos) s.error.clear();
        EXPECT_EQ(s.error, "");
        return s;
    }

    // Runs a driver that queues the chapter, goes to the background and suspends; kills it once
    // every page of the chapter is stored or finished in the session's journal.
    void suspendUntilFinishedThenKill(long long chapter, int listed) {
        auto suspended = spawn({"queue", std::to_string(kBook), std::to_string(chapter), "lists", "30", "background", "suspend"});
        ASSERT_TRUE(suspended->waitForOutput("suspended\n", 60)) << suspended->output();
        // Wait until every transfer the driver handed over has finished into the session's journal.
        auto finishedTransfers = [&] {
            int finished = 0;
            std::error_code error;
            for (const auto& file : fs::directory_iterator(transferJournal(), error)) {
                if (file.path().extension() != ".json") continue;
                std::ifstream in(file.path());
                auto entry = nlohmann::json::parse(in, nullptr, false);
                if (entry.is_object() && entry.value("state", "") == "finished") ++finished;
                else return -1;  // one still running (or being written)
            }
            return finished;
        };
        // Pages the driver stored before it stopped, and transfers finished since: all of the chapter.
        auto accounted = [&] {
            const int finished = finishedTransfers();
            if (finished < 0) return -1;
            int storedPages = 0;
            for (const auto& page : state().pages) storedPages += page.status == 2;
            return finished + storedPages;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (accounted() != listed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(accounted(), listed) << suspended->output();
        suspended->kill();
        const DownloadState killed = state();
        checkStoredPages(killed);
        ASSERT_EQ(killed.pages.size(), static_cast<std::size_t>(listed));
        // A suspended driver stores nothing: what finished meanwhile waits in the session.
        int storedAtKill = 0;
        for (const auto& page : killed.pages) storedAtKill += page.status == 2;
        EXPECT_LT(storedAtKill, listed - 5);
    }
    fs::path transferJournal() const {
        return driverHome.path() / "Library" / "BackgroundTransfers" / "kComicDownloadURLSessionIdentifier";
    }

    // The bytes the server gives for a page address.
    std::string serverBytes(const std::string& url) {
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = url.substr(server.baseUrl().size() - 1);
        return server.answer(request).body;
    }

    // After every end of the driver: stored pages have their whole files, which keep their inodes
    // from the round they were first seen stored; counters follow the page rows.
    void checkStoredPages(const DownloadState& s) {
        std::map<std::pair<long long, long long>, std::vector<const PageRow*>> byPart;
        for (const auto& page : s.pages) byPart[{page.book, page.part}].push_back(&page);
        for (const auto& page : s.pages) {
            if (page.status != 2) continue;
            SCOPED_TRACE("page " + page.key());
            auto file = DownloadState::file(driverHome.path(), page);
            ASSERT_TRUE(file.has_value());
            ASSERT_TRUE(page.size && page.crc);
            EXPECT_EQ(static_cast<long long>(file->bytes.size()), *page.size);
            EXPECT_EQ(static_cast<long long>(file->crc), *page.crc);
            auto [seen, first] = inodes.try_emplace(page.key(), file->inode);
            if (!first) {
                EXPECT_EQ(seen->second, file->inode) << "a stored page was written again";
            }
        }
        for (const auto& part : s.parts) {
            SCOPED_TRACE("chapter " + std::to_string(part.part) + " at " + std::to_string(part.status));
            const auto& rows = byPart[{part.book, part.part}];
            long long stored = 0, failed = 0, pending = 0;
            for (const PageRow* row : rows) (row->status == 2 ? stored : row->status == 1 ? failed : pending)++;
            EXPECT_EQ(part.finish, stored);
            EXPECT_EQ(part.fail, failed);
            if (!rows.empty()) {
                EXPECT_EQ(part.total, static_cast<long long>(rows.size()));
            }
            if (part.status == 6) {
                EXPECT_EQ(stored, part.total);
            } else if (part.status == 5) {
                EXPECT_EQ(pending, 0);
            }
            // A chapter at 3 may have no page rows: a kill between a resume's status and its new
            // page-list request leaves it so, and the next recovery asks for its list again.
        }
    }

    // The last run: every chapter finished, every listed page stored once, each file the server's.
    void checkAllStored(const DownloadState& s) {
        ASSERT_EQ(s.parts.size(), kChapters.size());
        for (const auto& part : s.parts) EXPECT_EQ(part.status, 6) << "chapter " << part.part;
        ASSERT_EQ(static_cast<int>(s.pages.size()), kListedPages);
        for (const auto& page : s.pages) {
            SCOPED_TRACE("page " + page.key());
            EXPECT_EQ(page.status, 2);
            auto file = DownloadState::file(driverHome.path(), page);
            ASSERT_TRUE(file.has_value());
            EXPECT_TRUE(file->bytes == serverBytes(page.url)) << "the file differs from the server's bytes";
        }
    }

    // The chapters of kChapters without a row yet (a driver killed before it queued them all).
    std::vector<long long> unqueued(const DownloadState& s) const {
        std::vector<long long> missing;
        for (long long part : kChapters)
            if (!s.part(kBook, part)) missing.push_back(part);
        return missing;
    }

    testsupport::TempDir serverDir;
    testsupport::TempDir driverHome;
    apiserver::ApiServer server{serverOptions()};
    std::map<std::string, ino_t> inodes;
    int runs = 0;
};

// Up to 25 rounds, each started in the foreground or the background, against pages that come
// slowly, fail with 500 or are cut short, and each killed at a random moment; then one run without
// faults completes every chapter. COMIC_KILL_SEED repeats a run's choices.
TEST_F(DownloadDriverTest, KilledAtRandomMomentsEveryStoredPageStaysWholeAndTheLastRunCompletes) {
    const char* given = std::getenv("COMIC_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "kill test seed: " << seed << " (COMIC_KILL_SEED=" << seed << " repeats it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Every picture takes a little while, so that kills find transfers under way.
    const apiserver::ServerScript::Faults faults[] = {{0.05, 0, 0}, {0.3, 0, 0}, {0.05, 3, 0}, {0.05, 0, 3}};
    const char* faultNames[] = {"none", "slow", "500 every 3rd", "cut every 3rd"};

    for (int round = 1; round <= 25; ++round) {
        const DownloadState before = state();
        const bool background = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const int fault = std::uniform_int_distribution<int>(0, 3)(random);
        // One round in five is killed while the driver starts (its database, the sealed channel, the
        // session); the others once it has started its downloads.
        const bool duringStart = std::uniform_int_distribution<int>(0, 4)(random) == 0;
        const int killAfterMs = std::uniform_int_distribution<int>(0, duringStart ? 400 : 800)(random);
        server.script().setFaults("/images/page/", faults[fault]);
        std::vector<std::string> steps;
        if (auto missing = unqueued(before); !missing.empty()) steps = {"queue", std::to_string(kBook), joined(missing)};
        steps.push_back("recover");
        if (background) steps.push_back("background");
        steps.insert(steps.end(), {"wait", "60"});
        SCOPED_TRACE("round " + std::to_string(round) + (background ? ", background" : ", foreground") + ", faults " +
                     faultNames[fault] + ", kill " + std::to_string(killAfterMs) + " ms after " +
                     (duringStart ? "the spawn" : "the recovery"));
        auto driver = spawn(steps);
        if (!duringStart) driver->waitForOutput("recovered\n", 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        driver->kill();
        const DownloadState after = state();
        int stored = 0;
        for (const auto& page : after.pages) stored += page.status == 2;
        std::cout << "round " << round << ": " << (background ? "background" : "foreground") << ", faults "
                  << faultNames[fault] << ", killed " << killAfterMs << " ms after "
                  << (duringStart ? "the spawn" : "the recovery") << ": " << stored << " of " << kListedPages
                  << " pages stored" << std::endl;
        checkStoredPages(after);
        if (HasFatalFailure()) return;
        bool allDone = after.parts.size() == kChapters.size();
        for (const auto& part : after.parts) allDone = allDone && part.status == 6;
        if (allDone) break;
    }

    server.script().clearFaults();
    const DownloadState before = state();
    std::vector<std::string> steps;
    if (auto missing = unqueued(before); !missing.empty()) steps = {"queue", std::to_string(kBook), joined(missing)};
    steps.insert(steps.end(), {"recover", "background", "wait", "60"});
    auto last = spawn(steps);
    EXPECT_EQ(last->wait(90), std::optional<int>(0)) << last->output();
    DownloadState after = state();
    checkStoredPages(after);
    // A start queues the pending pages of a chapter still downloading and the failed pages of a
    // chapter that ended failed, not the failed pages of a chapter still downloading: a page that a
    // fault failed before the last kill, while its chapter had pages left, is fetched again only by
    // the start after the one that ends its chapter failed.
    int endedFailed = 0;
    for (const auto& part : after.parts) endedFailed += part.status == 5;
    if (endedFailed > 0) {
        std::cout << endedFailed << " chapters ended failed: one start more fetches their failed pages" << std::endl;
        auto again = spawn({"recover", "background", "wait", "60"});
        EXPECT_EQ(again->wait(90), std::optional<int>(0)) << again->output();
        after = state();
        checkStoredPages(after);
    }
    checkAllStored(after);
}

// Pausing everything, resuming it and deleting two chapters, killed at random moments: once the
// deletion was done, the deleted chapters never come back, stored pages stay whole, and the last run
// (recovery, then resume-all of whatever earlier runs left paused) completes the other chapters and
// leaves nothing of the deleted ones on disk.
TEST_F(DownloadDriverTest, KilledWhilePausingResumingAndDeletingDeletedChaptersNeverComeBack) {
    const char* given = std::getenv("COMIC_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "kill test seed: " << seed << " (COMIC_KILL_SEED=" << seed << " repeats it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    server.script().setFaults("/images/page/", {0.1, 0, 0});
    const std::vector<long long> kept(kChapters.begin(), kChapters.begin() + 4);
    const std::vector<long long> deleted(kChapters.begin() + 4, kChapters.end());
    const std::string book = std::to_string(kBook);
    bool deletionDone = false;

    for (int round = 1; round <= 10; ++round) {
        const DownloadState before = state();
        std::vector<long long> missing;
        for (long long part : kept)
            if (!before.part(kBook, part)) missing.push_back(part);
        if (round == 1) missing.insert(missing.end(), deleted.begin(), deleted.end());
        std::vector<std::string> steps;
        if (!missing.empty()) steps = {"queue", book, joined(missing)};
        // Chapters left paused by a kill after pause-all are resumed by the next resume-all, which
        // reads what is paused from the tables.
        steps.insert(steps.end(), {"recover", "run", "0.3", "pause-all", "run", "0.2", "resume-all", "delete", book,
                                   joined(deleted), "wait", "60"});
        const int killAfterMs = std::uniform_int_distribution<int>(0, 1500)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", kill " + std::to_string(killAfterMs) + " ms after the recovery");
        auto driver = spawn(steps);
        driver->waitForOutput("recovered\n", 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        driver->kill();
        deletionDone = deletionDone || driver->lineCount("deleted") > 0;
        const DownloadState after = state();
        int stored = 0;
        for (const auto& page : after.pages) stored += page.status == 2;
        std::cout << "round " << round << ": killed " << killAfterMs << " ms after the recovery: " << stored
                  << " pages stored, " << after.parts.size() << " chapters"
                  << (deletionDone ? ", deletion done" : "") << std::endl;
        checkStoredPages(after);
        if (HasFatalFailure()) return;
        if (!deletionDone) continue;
        for (long long part : deleted) {
            EXPECT_EQ(after.part(kBook, part), nullptr) << part;
            for (const auto& page : after.pages) EXPECT_NE(page.part, part) << page.key();
        }
    }

    server.script().clearFaults();
    std::vector<std::string> steps;
    std::vector<long long> missing;
    for (long long part : kept)
        if (!state().part(kBook, part)) missing.push_back(part);
    if (!missing.empty()) steps = {"queue", book, joined(missing)};
    steps.insert(steps.end(), {"recover", "resume-all", "delete", book, joined(deleted), "background", "wait", "60"});
    auto last = spawn(steps);
    EXPECT_EQ(last->wait(90), std::optional<int>(0)) << last->output();
    const DownloadState after = state();
    checkStoredPages(after);
    ASSERT_EQ(after.parts.size(), kept.size());
    for (const auto& part : after.parts) EXPECT_EQ(part.status, 6) << "chapter " << part.part;
    for (const auto& page : after.pages) EXPECT_EQ(page.status, 2) << page.key();
    for (long long part : deleted) {
        EXPECT_FALSE(fs::exists(driverHome.path() / "Library" / "vcomics" / book / std::to_string(part))) << part;
    }
}

// The driver hands a chapter's pages to the transfer service, goes to the background and stops its
// main loop; the pages finish while it is suspended and it is killed. The next start is a relaunch
// for the session's events: it stores those pages once, without fetching them again, and calls the
// completion handler once. Recovery then has nothing left to fetch.
TEST_F(DownloadDriverTest, SuspendedAndKilledTheRelaunchStoresWhatFinishedMeanwhileOnce) {
    const long long chapter = chapterOf(1);
    const int listed = 13;
    server.script().setFaults("/images/page/", {0.2, 0, 0});
    ASSERT_NO_FATAL_FAILURE(suspendUntilFinishedThenKill(chapter, listed));

    auto relaunched = spawn({});
    EXPECT_EQ(relaunched->wait(60), std::optional<int>(0)) << relaunched->output();
    EXPECT_EQ(relaunched->lineCount("relaunched for background events"), 1) << relaunched->output();
    EXPECT_EQ(relaunched->lineCount("events handler called"), 1) << relaunched->output();
    const DownloadState stored = state();
    checkStoredPages(stored);
    for (const auto& page : stored.pages) EXPECT_EQ(page.status, 2) << page.key();
    ASSERT_NE(stored.part(kBook, chapter), nullptr);
    EXPECT_EQ(stored.part(kBook, chapter)->status, 6);

    // Recovery: nothing is fetched again, and the session has nothing more to hand back.
    auto recovered = spawn({"recover", "wait", "30"});
    EXPECT_EQ(recovered->wait(60), std::optional<int>(0)) << recovered->output();
    EXPECT_EQ(recovered->lineCount("relaunched for background events"), 0) << recovered->output();
    EXPECT_EQ(recovered->output().find("page stored"), std::string::npos) << recovered->output();
    checkStoredPages(state());
    // Every page was fetched once over the three runs.
    for (const auto& page : stored.pages) {
        const std::string path = page.url.substr(server.baseUrl().size() - 1);
        EXPECT_EQ(server.script().requestCount(path), 1) << path;
    }
}

// The same suspension and kill, then one finished transfer's journal entry is cut short on disk. The
// relaunch says which file it passed over, stores every other page and keeps that entry and its
// body; a second start says the same; recovery fetches the passed-over page again, so the chapter
// completes with nothing lost.
TEST_F(DownloadDriverTest, ADamagedJournalEntryIsSaidKeptAndItsPageFetchedAgain) {
    const long long chapter = chapterOf(1);
    const int listed = 13;
    ASSERT_NO_FATAL_FAILURE(suspendUntilFinishedThenKill(chapter, listed));

    std::vector<fs::path> finished;
    for (const auto& file : fs::directory_iterator(transferJournal())) {
        if (file.path().filename().string().ends_with(".done.json")) finished.push_back(file.path());
    }
    ASSERT_FALSE(finished.empty());
    std::sort(finished.begin(), finished.end());
    const fs::path damaged = finished.front();
    std::string text;
    {
        std::ifstream in(damaged, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    const std::string address = nlohmann::json::parse(text)["request"]["url"].get<std::string>();
    const std::string path = address.substr(server.baseUrl().size() - 1);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() - 10);
    fs::path body = damaged;
    body.replace_filename(damaged.filename().string().substr(0, damaged.filename().string().find('.')) + ".body");
    ASSERT_TRUE(fs::exists(body));
    const auto entrySize = fs::file_size(damaged), bodySize = fs::file_size(body);

    std::string said;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        auto relaunched = spawn({});
        EXPECT_EQ(relaunched->wait(60), std::optional<int>(0)) << relaunched->output();
        std::istringstream lines(relaunched->output());
        std::vector<std::string> naming;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(damaged.string()) != std::string::npos) naming.push_back(line);
        }
        ASSERT_EQ(naming.size(), 1u) << relaunched->output();
        EXPECT_NE(naming[0].find("line "), std::string::npos) << naming[0];
        if (start == 0) said = naming[0];
        EXPECT_EQ(naming[0], said);
        std::cout << "[ damage ] " << naming[0] << "\n";
        EXPECT_EQ(fs::file_size(damaged), entrySize);
        EXPECT_EQ(fs::file_size(body), bodySize);
        const DownloadState stored = state();
        checkStoredPages(stored);
        int storedPages = 0;
        for (const auto& page : stored.pages) storedPages += page.status == 2;
        EXPECT_EQ(storedPages, listed - 1);
    }

    auto recovered = spawn({"recover", "wait", "30"});
    EXPECT_EQ(recovered->wait(60), std::optional<int>(0)) << recovered->output();
    const DownloadState stored = state();
    checkStoredPages(stored);
    for (const auto& page : stored.pages) EXPECT_EQ(page.status, 2) << page.key();
    ASSERT_NE(stored.part(kBook, chapter), nullptr);
    EXPECT_EQ(stored.part(kBook, chapter)->status, 6);
    EXPECT_EQ(server.script().requestCount(path), 2) << "the passed-over page is fetched again, once";
}

}  // namespace

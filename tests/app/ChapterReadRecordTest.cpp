// The chapter read, in the real program on one home: bigbook_readpart (what 继续阅读 and the
// shelf's buttons open), bigbook_info.readpart_name (what 书架 → 历史 says was read) and the station
// book's read_history row (the page and the chapter's count) name one chapter whichever way the
// reader was entered and wherever the program is killed after it; the count stored is the one the
// reader shows; a stored chapter the comic's list no longer holds opens a chapter the list holds and
// the rows follow it; copies an earlier version left disagreeing are put right once at the next start.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/app/StoredRows.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace chapter_read_record {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

const std::string kComicPage = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 逆序\n";
const std::string kOldestFirst = "tap 逆序\nsettle\n";
// The bullet-comment tip of a first reading on the home, put away.
const std::string kTipPutAway = "await @danmu_tip_iphone6\ntap @danmu_tip_iphone6\nawait-gone @danmu_tip_iphone6\nsettle\n";
// A line the script echoes once the line before it has run: the test reads up to it.
const std::string kMark = "timeout 21\n";
const std::string kMarkSeen = "> timeout 21\n";

// The three copies of the sample comic's chapter read: bigbook_readpart's chapter (name and
// number), bigbook_info.readpart_name, and the number, page and count of the read_history row of
// bigbook_readpart's station book.
struct Copies {
    std::string readPartName;
    std::string readPartNumber;
    std::string historyName;  // bigbook_info.readpart_name
    std::string historyNumber;
    std::string historyPage;
    std::string historyCount;
    std::string readPartCount;

    // The name in bigbook_info is bigbook_readpart's, and the read_history row is of its chapter.
    bool agree() const { return readPartName == historyName && readPartNumber == historyNumber; }
};

std::ostream& operator<<(std::ostream& out, const Copies& c) {
    return out << "bigbook_readpart " << c.readPartName << " (" << c.readPartNumber << ", " << c.readPartCount
               << " pages), readpart_name " << c.historyName << ", read_history " << c.historyNumber << " page "
               << c.historyPage << " of " << c.historyCount;
}

// Read while the program may be writing: a moment's lock is waited out.
std::string rowsWhileRunning(const fs::path& database, const std::string& sql) {
    return apptest::rowsOf(database, sql, 5000);
}

Copies copiesIn(const fs::path& database) {
    const std::string row = rowsWhileRunning(
        database,
        "select r.part_name, r.part_number, b.readpart_name, h.part_number, h.page_number, h.total_page, r.total_page "
        "from bigbook_readpart r join bigbook_info b on b.bigbook_id=r.bigbook_id "
        "left join read_history h on h.book_id=r.book_id where r.bigbook_id=10001");
    Copies c;
    std::vector<std::string> fields;
    std::string field;
    for (char ch : row) {
        if (ch == '|' || ch == '\n') {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    fields.resize(7);
    c.readPartName = fields[0];
    c.readPartNumber = fields[1];
    c.historyName = fields[2];
    c.historyNumber = fields[3];
    c.historyPage = fields[4];
    c.historyCount = fields[5];
    c.readPartCount = fields[6];
    return c;
}

// The home every test starts from: 第5话 and 第20话 downloaded (the chapter list gives 第20话 18
// pages, its page list brings 16), the comic collected, 第2话 read from the comic's page. Made once per test program.
const fs::path& preparedHome() {
    static const fs::path home = [] {
        static testsupport::TempDir folder;
        const fs::path home = folder.path() / "home";
        fs::copy(apptest::firstLaunchHome(), home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const fs::path script = folder.path() / "prepare.txt";
        std::ofstream(script) << apptest::kLaterLaunch + apptest::askForChapters({"第5话", "第20话"}) +
                                     apptest::downloadScreen(2) + "timeout 60\nawait 完成(2)\ntimeout 20\n" + kComicPage +
                                     "item right\nawait 添加书架成功请点击书架查看\nsettle\n" + kOldestFirst +
                                     "await 第2话\ntap 第2话\nsettle\nawait ~第2话 1/\n" + kTipPutAway +
                                     "back\nsettle\nquit\n";
        const ProgramRun run =
            ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home.string(), "--script", script.string()});
        EXPECT_TRUE(run.exitedWith(0)) << run.seen;
        return home;
    }();
    return home;
}

class ChapterReadRecord : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(preparedHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const Copies before = copiesIn(database());
        ASSERT_EQ(before.readPartName, "第2话") << before;
        ASSERT_TRUE(before.agree()) << before;
    }
    fs::path home() const { return folder.path() / "home"; }
    fs::path database() const { return home() / "Documents" / "Main.sqlite"; }

    std::vector<std::string> program(const std::string& name, const std::string& script) {
        const fs::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << script;
        return {COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string()};
    }
    ProgramRun runScript(const std::string& name, const std::string& script) {
        return ProgramRun::complete(program(name, script + "quit\n"));
    }
    // Runs `script` until its last line has run, then waits for `stored` (at most 30 s) and kills the
    // program as the system would.
    ProgramRun runAndKill(const std::string& name, const std::string& script) {
        ProgramRun run = ProgramRun::start(program(name, script + kMark + "wait 120\nquit\n"));
        run.limit = std::chrono::minutes(2);
        EXPECT_TRUE(run.readUntil(kMarkSeen)) << run.seen;
        return run;
    }

    // The next start: 书架 → 历史 says the chapter read (and no line of it says "(null)"), and the
    // comic's 继续阅读 opens it.
    void nextStartShows(const std::string& chapter) {
        const ProgramRun next = runScript(
            "next", apptest::kLaterLaunch + "tap 书架\nsettle\ntap 历史\nsettle\nawait 星辰传说\nawait 看到：" + chapter +
                        "\ntree\n" + kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~" + chapter + " \nback\nsettle\n");
        EXPECT_TRUE(next.exitedWith(0)) << next.seen;
        const std::string history = apptest::lastTree(next);
        EXPECT_EQ(history.find("(null)"), std::string::npos) << history;
    }

    testsupport::TempDir folder;
};

// Waits until `done` answers true, at most `seconds`: the program writes on its own time.
template <typename Done>
bool eventually(Done done, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// --- Every way into the reader writes the chapter read through one writer ---

struct Entry {
    const char* name;
    std::string script;   // from the book city into the reader
    std::string chapter;  // the chapter it opens
    std::string count;    // that chapter's page count as the reader shows it, when the row names it
    // Run on the home before: the shelf's buttons open the comic's circle when it has one, and the
    // reader only for a comic without.
    const char* sql = nullptr;
};

// The page count the strip showed for `chapter` in the last tree the run printed ("第5话 1/15").
std::string countShown(const ProgramRun& run, const std::string& chapter) {
    const std::string tree = apptest::lastTree(run);
    const auto at = tree.find(chapter + " 1/");
    if (at == std::string::npos) return "(no " + chapter + " 1/ in the tree)";
    const auto from = at + chapter.size() + 3;
    return tree.substr(from, tree.find_first_not_of("0123456789", from) - from);
}

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }

const char* const kNoCircle = "update bigbook_info set communitysectionid=0 where bigbook_id=10001";

class EnteringTheReader : public ChapterReadRecord, public ::testing::WithParamInterface<Entry> {};

// The reader entered, its chapter's first page shown, then the program killed before any turn; the
// rows hold that chapter in all three copies with the count the reader showed, and the next start's
// history and 继续阅读 agree on it.
TEST_P(EnteringTheReader, TheChapterShownIsTheOneRecordAfterAKill) {
    const Entry& entry = GetParam();
    if (entry.sql) SQLite::Database(database().string(), SQLite::OPEN_READWRITE).exec(entry.sql);
    ProgramRun run =
        runAndKill("enter", apptest::kLaterLaunch + entry.script + "await ~" + entry.chapter + " 1/" + entry.count + "\ntree\n");
    const std::string count = countShown(run, entry.chapter);
    Copies stored;
    const bool written = eventually([&] {
        stored = copiesIn(database());
        return stored.readPartName == entry.chapter;
    });
    run.finish(SIGKILL);
    EXPECT_TRUE(written) << stored << "\n" << run.seen;
    EXPECT_TRUE(stored.agree()) << stored;
    EXPECT_EQ(stored.historyCount, count) << stored << "\n" << run.seen;
    EXPECT_EQ(stored.readPartCount, count) << stored;
    EXPECT_EQ(stored.historyPage, "1") << stored;

    nextStartShows(entry.chapter);
    const Copies after = copiesIn(database());
    EXPECT_TRUE(after.agree()) << after;
    EXPECT_EQ(after.readPartName, entry.chapter) << after;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EnteringTheReader,
    ::testing::Values(
        // The download list's ▶ on the comic's first row (第5话).
        Entry{"download_list_play", apptest::downloadScreen(2) + "tap 343 139\nsettle\n", "第5话", ""},
        // A downloaded chapter's tile on the comic's page: 第20话, whose 16 pages came of the 18 listed.
        Entry{"downloaded_tile", kComicPage + "await 第20话\ntap 第20话\nsettle\n", "第20话", "16"},
        // A tile of a chapter never opened: its pages come from the server.
        Entry{"chapter_tile", kComicPage + kOldestFirst + "await 第3话\ntap 第3话\nsettle\n", "第3话", ""},
        // The comic page's 继续阅读, 书架 → 历史's and 书架 → 收藏's buttons (of a comic without a
        // circle): the chapter read.
        Entry{"continue_reading", kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\n", "第2话", ""},
        Entry{"history_button", "tap 书架\nsettle\ntap 历史\nsettle\nawait #10001\ntap #10001\nsettle\n", "第2话", "",
              kNoCircle},
        Entry{"collection_button", "tap 书架\nsettle\ntap 收藏\nsettle\nawait #10001\ntap #10001\nsettle\n", "第2话", "",
              kNoCircle}),
    [](const ::testing::TestParamInfo<Entry>& info) { return std::string(info.param.name); });

// --- Killed at any point after entering a chapter ---

// Rounds on one home: a chapter entered one of the ways that change the chapter read, then the
// program killed at a random moment of the next 4.5 s. Whatever the moment, the copies name one
// chapter; the next start's history and 继续阅读 agree on it. COMIC_KILL_SEED repeats a run.
TEST_F(ChapterReadRecord, KilledAtAnyPointAfterEnteringAChapterTheCopiesNeverDisagree) {
    const char* given = std::getenv("COMIC_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
    std::printf("COMIC_KILL_SEED=%u\n", seed);
    std::mt19937 random(seed);
    const std::vector<std::string> entries = {
        apptest::downloadScreen(2) + "tap 343 139\n",
        kComicPage + "await 第20话\ntap 第20话\n",
        kComicPage + kOldestFirst + "await 第3话\ntap 第3话\n",
        kComicPage + kOldestFirst + "await 第2话\ntap 第2话\n",
    };
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const std::string& entry = entries[static_cast<std::size_t>(round) % entries.size()];
        const int after = std::uniform_int_distribution<int>(0, 4500)(random);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed " << after << " ms after entering with\n"
                                        << entry);
        ProgramRun run = runAndKill("round" + std::to_string(round), apptest::kLaterLaunch + entry);
        std::this_thread::sleep_for(std::chrono::milliseconds(after));
        run.finish(SIGKILL);
        const Copies stored = copiesIn(database());
        EXPECT_TRUE(stored.agree()) << stored;
        if (!stored.agree()) break;
    }
    const Copies stored = copiesIn(database());
    nextStartShows(stored.readPartName);
    EXPECT_TRUE(copiesIn(database()).agree()) << copiesIn(database());
}

// --- Copies an earlier version left disagreeing ---

// As an earlier version left a home killed after entering 第20话 from its tile: bigbook_readpart
// names it with the chapter list's 18 pages, while readpart_name and read_history still name 第2话.
// The next start puts the copies right once and says so; the history and 继续阅读 open 第20话 at its
// first of the 16 pages it has; a start after that repairs nothing.
TEST_F(ChapterReadRecord, CopiesLeftDisagreeingAreRepairedOnceAtTheNextStart) {
    const std::string chapter20 =
        apptest::rowsOf(database(), "select book_id||'|'||part_id from part_download_table where part_number=20");
    ASSERT_FALSE(chapter20.empty());
    const std::string partId = chapter20.substr(chapter20.find('|') + 1, chapter20.find('\n') - chapter20.find('|') - 1);
    {
        SQLite::Database db(database().string(), SQLite::OPEN_READWRITE);
        db.exec("update bigbook_readpart set part_id=" + partId +
                ", part_number=20, part_name='第20话', total_page=18 where bigbook_id=10001");
    }
    const Copies damaged = copiesIn(database());
    ASSERT_FALSE(damaged.agree()) << damaged;

    const ProgramRun next =
        runScript("next", apptest::kLaterLaunch + "tap 书架\nsettle\ntap 历史\nsettle\nawait 星辰传说\nawait 看到：第20话\n" +
                              kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第20话 1/16\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    EXPECT_NE(next.seen.find("repaired what an earlier version stored: the chapter read"), std::string::npos)
        << next.seen;
    const Copies repaired = copiesIn(database());
    EXPECT_TRUE(repaired.agree()) << repaired;
    EXPECT_EQ(repaired.readPartName, "第20话") << repaired;
    EXPECT_EQ(repaired.readPartCount, "16") << repaired;
    EXPECT_EQ(repaired.historyCount, "16") << repaired;
    EXPECT_EQ(repaired.historyPage, "1") << repaired;

    const ProgramRun again = runScript("again", apptest::kLaterLaunch);
    EXPECT_TRUE(again.exitedWith(0)) << again.seen;
    EXPECT_EQ(again.seen.find("repaired"), std::string::npos) << again.seen;
}

// --- A stored chapter the comic no longer offers ---

// Where the rows say the chapter read is: at the comic's station, as a chapter its list never held;
// or at a station the comic no longer has (its id one the comic's stations don't hold), with that
// station's list not cached, still cached, or cached with no chapters (a station that went empty).
enum class ReadAt { ComicsStation, GoneStation, GoneStationListCached, GoneStationListEmpty };

struct Withdrawn {
    const char* name;
    int number;            // the stored chapter's number
    int opens;             // the number of the listed chapter 继续阅读 opens
    std::string page;      // at that page
    ReadAt at = ReadAt::ComicsStation;
};

void PrintTo(const Withdrawn& w, std::ostream* out) { *out << w.name; }

// The sample comic's one station, and one it no longer has.
const std::string kStation = "200001";
const std::string kGoneStation = "200002";

class AChapterNoLongerListed : public ChapterReadRecord, public ::testing::WithParamInterface<Withdrawn> {};

// The comic's chapters changed since the reading: the chapter read (at page 5 of 13) is gone from
// the station's list, which answers its page list with no pages, or the station read is gone from
// the comic. 继续阅读 opens the chapter of the comic's station that stands in its place (the same
// number at the page read, else the nearest from its first page), and the three copies follow that
// chapter once it shows.
TEST_P(AChapterNoLongerListed, ContinueReadingOpensTheNearestListedChapterAndTheRowsFollowIt) {
    const Withdrawn& w = GetParam();
    const std::string number = std::to_string(w.number);
    const std::string name = "第" + number + "话";
    const bool gone = w.at != ReadAt::ComicsStation;
    // A chapter id of the comic's station's numbering (the sample's: station * 100000 + number), or
    // one its list never held.
    const std::string partId = gone ? kStation + "00000+" + number : "990000+" + number;
    const std::string station = gone ? kGoneStation : kStation;
    const std::string opens = "第" + std::to_string(w.opens) + "话";
    {
        SQLite::Database db(database().string(), SQLite::OPEN_READWRITE);
        db.exec("update read_history set book_id=" + station + ", part_id=" + partId + ", part_number=" + number +
                ", page_number=5, total_page=13 where book_id=(select book_id from bigbook_readpart where bigbook_id=10001)");
        db.exec("update bigbook_readpart set book_id=" + station + ", part_id=" + partId + ", part_number=" + number +
                ", part_name='" + name + "', total_page=13 where bigbook_id=10001");
        db.exec("update bigbook_info set readpart_name='" + name + "' where bigbook_id=10001");
    }
    {
        SQLite::Database cache((home() / "Documents" / "cache.db").string(), SQLite::OPEN_READWRITE);
        if (w.at == ReadAt::GoneStationListCached)
            cache.exec("insert into common_table select 'bookpartlists_" + kGoneStation +
                       "', json, createdTime from common_table where id='bookpartlists_" + kStation + "'");
        // {"bookPartList": [], "partVersion": "1"} as the object cache keeps it (CBOR).
        if (w.at == ReadAt::GoneStationListEmpty)
            cache.exec("insert into common_table values('bookpartlists_" + kGoneStation +
                       "', x'a26c626f6f6b506172744c697374806b7061727456657273696f6e6131', '2026-01-01 00:00:00')");
    }
    ASSERT_TRUE(copiesIn(database()).agree());

    const ProgramRun next = runScript("next", apptest::kLaterLaunch + kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~" +
                                                  opens + " " + w.page + "/\nback\nsettle\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    const Copies stored = copiesIn(database());
    EXPECT_TRUE(stored.agree()) << stored;
    EXPECT_EQ(stored.readPartName, opens) << stored;
    EXPECT_EQ(stored.historyPage, w.page) << stored;
    // The rows name the listed chapter of the comic's station, its position with it.
    EXPECT_EQ(apptest::rowsOf(database(), "select r.book_id, r.part_id from bigbook_readpart r join read_history h on "
                                          "h.book_id=r.book_id and h.part_id=r.part_id"),
              kStation + "|" + std::to_string(std::stoll(kStation) * 100000 + w.opens) + "\n");

    nextStartShows(opens);
}

INSTANTIATE_TEST_SUITE_P(
    Withdrawals, AChapterNoLongerListed,
    ::testing::Values(
        // Past the newest listed chapter: the newest, from its first page.
        Withdrawn{"past_the_newest", 99, 24, "1"},
        // A chapter the station listed again under a new id: the listed one of its number, at the page read.
        Withdrawn{"listed_again_under_a_new_id", 4, 4, "5"},
        // The station read gone from the comic's stations: the chapter of its number at the comic's
        // station, at the page read, whatever the gone station's cached list says.
        Withdrawn{"station_gone", 7, 7, "5", ReadAt::GoneStation},
        Withdrawn{"station_gone_list_cached", 7, 7, "5", ReadAt::GoneStationListCached},
        Withdrawn{"station_gone_list_empty", 7, 7, "5", ReadAt::GoneStationListEmpty}),
    [](const ::testing::TestParamInfo<Withdrawn>& info) { return std::string(info.param.name); });

// --- A writer of the comic's row from a page's copy of it ---

// The comic of several stations open on two pages; 换源 on the second chooses its second station
// (腾讯动漫); back on the first, whose copy of the row names the first station, 收藏. The station
// chosen stays: stored, and shown checked in the picker of the comic's page opened again.
TEST_F(ChapterReadRecord, ACollectFromAnEarlierPageOfTheComicKeepsTheStationChosenOnALaterOne) {
    const std::string comic = "link lumbrel://?bigBookId=10002&source=lumbrelWidget\nsettle\nawait 换源\n";
    const ProgramRun run =
        runScript("collect", apptest::kLaterLaunch + comic + comic + "tap 换源\nsettle\ntap 腾讯动漫\nsettle\nback\nsettle\n" +
                                 "item right\nawait 添加书架成功请点击书架查看\nsettle\n" + comic +
                                 "tap 换源\nsettle\nawait 选择资源站\ntree\n");
    EXPECT_TRUE(run.exitedWith(0)) << run.seen;
    EXPECT_EQ(apptest::rowsOf(database(), "select read_bookid, iscollected from bigbook_info where bigbook_id=10002"),
              "200012|1\n");
    // The picker's checked row: its mark, then its station's name.
    const std::string tree = apptest::lastTree(run);
    const auto checked = tree.find("picture=comicDetail_select_hl");
    ASSERT_NE(checked, std::string::npos) << tree;
    const auto named = tree.find("tag=2 \"", checked);
    ASSERT_NE(named, std::string::npos) << tree;
    EXPECT_EQ(tree.substr(named + 7, tree.find('"', named + 7) - named - 7), "腾讯动漫") << tree;
}

}  // namespace chapter_read_record

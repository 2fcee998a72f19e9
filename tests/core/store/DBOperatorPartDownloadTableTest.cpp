/*
 * Chapters are followed from queueing to their end: tryUpdatePartUrlDownloadByBookID puts one at
 * 0, onUrlsSuccessByBookID stores its page list, and pageEndByBookID ends each page until the
 * chapter is at 5 (with failures) or 6 (finished). The tests check the rows, counts, files and
 * flags after these steps, also when a list comes again, shrinks or fails halfway. Others store
 * rows directly and check the order and filter of the queries. The small readers below go to the
 * tables themselves, so they do not rely on the operators under test.
 */
#include "core/store/DBOperator_part_download_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Stores a chapter row directly, in whatever status a test needs. The stamp decides the order in
// the lists; tests where order is of no interest pass "t".
void queuePart(long long book, long long part, long long status, const std::string& stamp) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status, create_timestamp, name) values (?,?,?,?,?)",
        {book, part, status, stamp, std::string("第") + std::to_string(part) + "话"}));
}

// The page id must be a decimal text, as std::stoll reads it to set page_number one higher: page
// "0" gets number 1.
void addPage(long long book, long long part, const std::string& page, long long status) {
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into page_download_table(book_id, part_id, page_id, page_number, url, status) values (?,?,?,?,?,?)",
        {book, part, page, std::stoll(page) + 1, "http://img/" + std::to_string(part) + "/" + page + ".jpg", status}));
}

using DBOperatorPartDownloadTableTest = testsupport::PlatformTest;

TEST_F(DBOperatorPartDownloadTableTest, ChapterIdsOldestFirstOrNothing) {
    // Without chapters the answer is no value at all rather than an empty list.
    EXPECT_FALSE(DBOperator_part_download_table::queryDownloadPartIDsByBookID(1));
    queuePart(1, 30, 6, "2026-03-14 10:00:00.000002");
    // Inserted second but queued a microsecond earlier, so it has to come first. The id does not
    // fit a signed 32-bit number.
    queuePart(1, 4000000000LL, 0, "2026-03-14 10:00:00.000001");
    queuePart(2, 99, 0, "2026-03-14 09:00:00.000000");
    auto ids = DBOperator_part_download_table::queryDownloadPartIDsByBookID(1);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<std::string>{"4000000000", "30"}));
}

TEST_F(DBOperatorPartDownloadTableTest, FinishedOnlyAtStateSix) {
    // The status doubles as the chapter id, so each status from 0 to 6 has its own chapter.
    for (long long status = 0; status <= 6; ++status) queuePart(1, status, status, "t");
    for (long long status = 0; status <= 6; ++status) {
        EXPECT_EQ(DBOperator_part_download_table::isPartFinishByBookID(1, status), status == 6) << status;
    }
    // A chapter that has no row counts as not finished.
    EXPECT_FALSE(DBOperator_part_download_table::isPartFinishByBookID(1, 77));
}

TEST_F(DBOperatorPartDownloadTableTest, DownloadingPagesArePendingPagesOfRunningChapters) {
    EXPECT_TRUE(DBOperator_page_download_table::queryAllDownloadingPages().empty());
    queuePart(1, 10, 3, "2026-03-14 10:00:02.000000");
    // Queued a second before chapter 10, so its page leads the list although its row was inserted
    // later.
    queuePart(2, 20, 3, "2026-03-14 10:00:01.000000");
    queuePart(3, 30, 5, "2026-03-14 10:00:00.000000");  // ended with failures: not running
    addPage(1, 10, "0", 2);
    addPage(1, 10, "1", 0);
    addPage(2, 20, "0", 0);
    addPage(2, 20, "1", 1);
    addPage(3, 30, "0", 0);
    // Of five pages, two are left: page 0 of chapter 10 is stored, page 1 of chapter 20 has failed
    // and chapter 30 is not running.
    auto pages = DBOperator_page_download_table::queryAllDownloadingPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].bookID, 2);
    EXPECT_EQ(pages[0].partID, 20);
    EXPECT_EQ(pages[0].pageID, "0");
    EXPECT_EQ(pages[0].url, "http://img/20/0.jpg");
    EXPECT_EQ(pages[1].bookID, 1);
    EXPECT_EQ(pages[1].pageID, "1");
}

}  // namespace

namespace {

using Parts = DBOperator_part_download_table;
using Pages = DBOperator_page_download_table;

// Makes pages with ids "0" to n-1 and numbers 1 to n. The host goes into both the url and the
// referer, so a test can tell which list a stored row came from.
std::vector<DPageModel> pageList(long long book, long long part, int n, const std::string& host) {
    std::vector<DPageModel> pages;
    for (int i = 0; i < n; ++i) {
        DPageModel page;
        page.bookID = book;
        page.partID = part;
        page.pageID = std::to_string(i);
        page.pageNumber = i + 1;
        page.url = host + "/" + std::to_string(i) + ".jpg";
        page.referUrl = host + "/chapter";
        pages.push_back(page);
    }
    return pages;
}

// The columns of a page row that a repeated list may change; a NULL text reads as empty.
struct PageRow {
    long long status;
    std::string url;
    std::string referer;
};

// Rows come in page order, so the index in the result equals the page id for lists made by
// pageList.
std::vector<PageRow> pageRows(long long book, long long part) {
    auto rs = DB::instance().executeQuery(
        "select status, url, referer from page_download_table where book_id=? and part_id=? order by page_number",
        {book, part});
    std::vector<PageRow> rows;
    while (rs && rs->next()) {
        rows.push_back({rs->longForColumn("status"), rs->stringForColumn("url").value_or(""),
                        rs->stringForColumn("referer").value_or("")});
    }
    return rows;
}

// Gives status, total_page, finish_page and fail_page in that order: {5, 10, 7, 3} is a chapter
// ended with 7 of 10 pages stored and 3 failed. Without a row the vector is empty, so index it
// only for a chapter known to exist.
std::vector<long long> chapterRow(long long book, long long part) {
    auto rs = DB::instance().executeQuery(
        "select status, total_page, finish_page, fail_page from part_download_table where book_id=? and part_id=?",
        {book, part});
    if (!rs || !rs->next()) return {};
    return {rs->longForColumn("status"), rs->longForColumn("total_page"), rs->longForColumn("finish_page"),
            rs->longForColumn("fail_page")};
}

DPartModel chapter(long long book, long long part, const std::string& name = "第1话") {
    DPartModel model;
    model.bookID = book;
    model.partID = part;
    model.partNumber = part;
    model.partName = name;
    model.totalSize = "1.25";
    model.partUrl = std::make_shared<const std::string>("http://src/" + std::to_string(part));
    model.partVersion = std::make_shared<const std::string>("v2");
    return model;
}

// Ends the pages from up to but not including to, all with the same status. The flags are dropped,
// so tests that need them call pageEndByBookID themselves.
void endAll(long long book, long long part, int from, int to, int status) {
    for (int i = from; i < to; ++i) {
        bool finished = false, failed = false;
        ASSERT_TRUE(Pages::pageEndByBookID(book, part, std::to_string(i), status, finished, failed));
    }
}

using DownloadListStoreTest = testsupport::PlatformTest;

TEST_F(DownloadListStoreTest, ListStoredAgainKeepsStoredPagesAndRequeuesTheRest) {
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 10, "http://old")));
    // Pages 0 to 6 are stored and 7 to 9 fail. With 7 + 3 = 10 pages ended, the chapter closes at
    // 5.
    endAll(1, 5, 0, 7, 2);
    endAll(1, 5, 7, 10, 1);
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{5, 10, 7, 3}));

    // Queueing again only sends the chapter back to 0; its page rows stay, which is what lets the
    // new list keep the seven stored pages.
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    EXPECT_EQ(chapterRow(1, 5)[0], 0);
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 10, "http://new")));
    // The seven stored pages count at once, the failures are cleared, and the three pending pages
    // put the chapter at 3.
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{3, 10, 7, 0}));
    auto rows = pageRows(1, 5);
    ASSERT_EQ(rows.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // A stored page keeps the old address and referer, as it needs no fetching. The others
        // must take the new ones, since they will be fetched from there.
        const bool stored = i < 7;
        EXPECT_EQ(rows[i].status, stored ? 2 : 0) << i;
        EXPECT_EQ(rows[i].url, (stored ? "http://old/" : "http://new/") + std::to_string(i) + ".jpg") << i;
        EXPECT_EQ(rows[i].referer, stored ? "http://old/chapter" : "http://new/chapter") << i;
    }
    // Only pages 7 to 9 are offered again, already with the new referer.
    auto pending = Pages::queryAllDownloadingPages();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].pageID, "7");
    EXPECT_EQ(pending[0].referUrl, "http://new/chapter");

    endAll(1, 5, 7, 10, 2);
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{6, 10, 10, 0}));
    // A finished chapter queued again and its list stored again is finished at once.
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    EXPECT_EQ(chapterRow(1, 5)[0], 0);
    // No page is left to end, so storing the list itself has to close the chapter; waiting for a
    // page end would leave it open.
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 10, "http://third")));
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{6, 10, 10, 0}));
    EXPECT_TRUE(Parts::isPartFinishByBookID(1, 5));
}

// The dropped pages' files go with their rows (also one under the older root), so that the used
// space is that of the listed pages.
TEST_F(DownloadListStoreTest, ShorterListDropsRowsItNoLongerHasWithTheirFiles) {
    auto& files = DEradazFileHelper::getInstance();
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 4, "http://a")));
    // Each page has its own length, 1000, 1100, 1200 and 1300 bytes, so a file left behind would
    // change the total.
    const auto bytesOf = [](int page) { return std::string(1000 + 100 * page, static_cast<char>('a' + page)); };
    for (int page = 0; page < 4; ++page) {
        // The file is written before its page is ended, so the row never names a stored page
        // without a file.
        ASSERT_TRUE(files.writePage(bytesOf(page), 1, 5, std::to_string(page)));
        bool finished = false, failed = false;
        ASSERT_TRUE(Pages::pageEndByBookID(1, 5, std::to_string(page), 2, finished, failed, bytesOf(page).size(),
                                           DEradazFileHelper::crc32Of(bytesOf(page))));
    }
    // A second copy of page 3 under the other root, in the same comic/chapter/page layout. Its
    // folders have to be made first, as the test writes the file itself.
    const auto oldCopy = files.comicsRootDirPath() / "1" / "5" / "3";
    std::filesystem::create_directories(oldCopy.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(oldCopy, bytesOf(3)));

    // Pages 0 and 1 are stored already, so a list of just these two finishes the chapter; 2 and 3
    // lose their rows.
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 2, "http://a")));
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{6, 2, 2, 0}));
    EXPECT_EQ(Pages::getPagesFileNameByBookID(1, 5), (std::vector<std::string>{"0", "1"}));
    const auto folder = files.vComicsRootDirPath() / "1" / "5";
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(folder)) left.push_back(item.path().filename());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(std::filesystem::exists(oldCopy));
    // The used space: the folders themselves and the two listed pages.
    std::uint64_t expected = bytesOf(0).size() + bytesOf(1).size();
    // The size of a folder depends on the file system, so it is measured rather than written down.
    // To the 1000 + 1100 = 2100 bytes of the two pages come the root, the comic's folder and the
    // chapter's.
    for (const auto& dir : {files.vComicsRootDirPath(), files.vComicsRootDirPath() / "1", folder}) {
        struct stat info {};
        ASSERT_EQ(::lstat(dir.c_str(), &info), 0);
        expected += static_cast<std::uint64_t>(info.st_size);
    }
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(files.vComicsRootDirPath()), expected);
}

TEST_F(DownloadListStoreTest, AFailingInsertLeavesNoPageRowAndTheChapterAsItWas) {
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    // Starts from 2, a failed page list, so that a status changed by the refused list would be
    // noticed.
    ASSERT_TRUE(Parts::updatePartStatusByBookID(1, 5, 2));
    // The last insert fails as a full disk would make it fail.
    ASSERT_TRUE(DB::instance().executeUpdate(
        "create trigger fail_last_page before insert on page_download_table when new.page_id='9' "
        "begin select raise(abort, 'disk full'); end"));
    // Page 9 is the tenth insert, so nine rows are already in when it fails. They must all be
    // undone, and the chapter must keep its 2 and its total of 0.
    EXPECT_FALSE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 10, "http://a")));
    EXPECT_TRUE(pageRows(1, 5).empty());
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{2, 0, 0, 0}));

    // A list naming one page twice is refused whole as well.
    auto twice = pageList(1, 5, 3, "http://a");
    // The trigger is still there but reacts to page 9 only, so this refusal comes from page 1
    // being named twice.
    twice.push_back(twice[1]);
    EXPECT_FALSE(Parts::onUrlsSuccessByBookID(1, 5, twice));
    EXPECT_TRUE(pageRows(1, 5).empty());
}

TEST_F(DownloadListStoreTest, NinePagesStoredAndOneFailedEndAtFiveWhicheverEndsLast) {
    // The failing page is in turn the first, one in the middle and the last of the list.
    for (int failing : {0, 4, 9}) {
        SCOPED_TRACE(failing);
        // Each round has a chapter of its own (100, 104, 109), so no rows carry over.
        const long long part = 100 + failing;
        ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, part)));
        ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, part, pageList(1, part, 10, "http://a")));
        int finishedFlags = 0, failedFlags = 0;
        // The failing page ends last in every round: the other nine end first.
        std::vector<int> order;
        for (int i = 0; i < 10; ++i) if (i != failing) order.push_back(i);
        order.push_back(failing);
        for (int i : order) {
            bool finished = false, failed = false;
            ASSERT_TRUE(Pages::pageEndByBookID(1, part, std::to_string(i), i == failing ? 1 : 2, finished, failed));
            // A bool adds 0 or 1, so the sums tell how many of the ten calls raised each flag.
            finishedFlags += finished;
            failedFlags += failed;
        }
        // Nine calls leave the chapter open and raise nothing. The last one closes it with a
        // failure, so failed is raised once and finished not at all.
        EXPECT_EQ(finishedFlags, 0);
        EXPECT_EQ(failedFlags, 1);
        EXPECT_EQ(chapterRow(1, part), (std::vector<long long>{5, 10, 9, 1}));

        // Resuming offers just the failed page again, with the referer it was stored with.
        auto retried = storetest::resumeChapter(1, part);
        ASSERT_EQ(retried.size(), 1u);
        EXPECT_EQ(retried[0].pageID, std::to_string(failing));
        EXPECT_EQ(retried[0].referUrl, "http://a/chapter");
        bool finished = false, failed = false;
        ASSERT_TRUE(Pages::pageEndByBookID(1, part, std::to_string(failing), 2, finished, failed));
        EXPECT_TRUE(finished);
        EXPECT_FALSE(failed);
        // The retried page moves from the failed count to the finished one: 9 and 1 become 10 and
        // 0.
        EXPECT_EQ(chapterRow(1, part), (std::vector<long long>{6, 10, 10, 0}));
    }
}

TEST_F(DownloadListStoreTest, APageEndedTwiceCountsOnce) {
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(1, chapter(1, 5)));
    ASSERT_TRUE(Parts::onUrlsSuccessByBookID(1, 5, pageList(1, 5, 2, "http://a")));
    // The second round repeats the same end. It must succeed, but counting it again would give 2
    // of 2 and finish a chapter whose page 1 is still pending.
    for (int round = 0; round < 2; ++round) {
        bool finished = false, failed = false;
        EXPECT_TRUE(Pages::pageEndByBookID(1, 5, "0", 2, finished, failed));
        EXPECT_FALSE(finished || failed);
    }
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{3, 2, 1, 0}));
    bool finished = false, failed = false;
    // The late failure is answered with true, yet changes neither the page nor the counts.
    EXPECT_TRUE(Pages::pageEndByBookID(1, 5, "0", 1, finished, failed)) << "a stored page does not fail later";
    EXPECT_EQ(chapterRow(1, 5), (std::vector<long long>{3, 2, 1, 0}));
}

TEST_F(DownloadListStoreTest, TextsFromServersReadBackUnchanged) {
    // Quotes, percent signs, ampersands, Chinese text and a piece of SQL: each must be stored as
    // plain text and not be read as part of a statement.
    const std::vector<std::string> texts = {"it's \"quoted\"", "50%_off", "a=1&b=2", "第一话 封面", "'); drop table x; --"};
    long long part = 1;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        DPartModel model = chapter(3, part, text);
        // The url is held as a shared constant string, so it is replaced by a new one rather than
        // edited.
        model.partUrl = std::make_shared<const std::string>("http://src/?" + text);
        ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(3, model));
        DPageModel page;
        page.pageID = "0";
        page.pageNumber = 1;
        page.url = "http://img/" + text;
        page.referUrl = "http://ref/" + text;
        ASSERT_TRUE(Parts::onUrlsSuccessByBookID(3, part, {page}));
        auto parts = Parts::queryDownloadPartsByBookID(3);
        // Each text has its own chapter, so the list grows by one per round and its last entry is
        // the one just queued.
        ASSERT_EQ(parts.size(), static_cast<std::size_t>(part));
        EXPECT_EQ(parts.back().partName, text);
        EXPECT_EQ(*parts.back().partUrl, "http://src/?" + text);
        auto pages = storetest::resumeChapter(3, part);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].url, "http://img/" + text);
        EXPECT_EQ(pages[0].referUrl, "http://ref/" + text);
        ++part;
    }
    // One row per text also shows that none of them was run as a statement or overwrote another
    // chapter.
    EXPECT_EQ(storetest::countRows("select count(*) from part_download_table"), static_cast<long long>(texts.size()));
}

TEST_F(DownloadListStoreTest, QueuedChapterKeepsItsRecord) {
    ASSERT_TRUE(Parts::tryUpdatePartUrlDownloadByBookID(2, chapter(2, 9, "番外")));
    auto parts = Parts::queryDownloadPartsByBookID(2);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].bookID, 2);
    EXPECT_EQ(parts[0].partID, 9);
    EXPECT_EQ(parts[0].partNumber, 9);
    EXPECT_EQ(parts[0].partName, "番外");
    EXPECT_EQ(parts[0].totalSize, "1.25");
    EXPECT_EQ(*parts[0].partVersion, "v2");
    // A newly queued chapter waits at 0, which is why it is found under that status below and not
    // under 3.
    EXPECT_EQ(parts[0].status, 0);
    auto queued = Parts::queryPartsByStatus(0);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(*queued[0].partUrl, "http://src/9");
    EXPECT_TRUE(Parts::queryPartsByStatus(3).empty());
}

TEST_F(DownloadListStoreTest, CountsOfABook) {
    EXPECT_EQ(Parts::getDownloadCountsByBookID(4), (std::vector<long long>{0, 0, 0}));
    // Chapters 1 and 2 are finished at 6, while 3, 4 and 5 take their own number as status.
    for (long long part = 1; part <= 5; ++part) queuePart(4, part, part <= 2 ? 6 : part, "t");
    queuePart(5, 1, 6, "t");
    // Five chapters in all, two finished and three not. The finished chapter of comic 5 must not
    // be counted in.
    EXPECT_EQ(Parts::getDownloadCountsByBookID(4), (std::vector<long long>{5, 2, 3}));
}

TEST_F(DownloadListStoreTest, FinishedOnlyWhenEveryChapterOfABookIsFinished) {
    EXPECT_FALSE(Parts::checkIfDownloadFinishedWithBookId(4)) << "a book without chapters is not finished";
    queuePart(4, 1, 6, "t");
    EXPECT_TRUE(Parts::checkIfDownloadFinishedWithBookId(4));
    // A single chapter that ended with failures is enough to make the comic unfinished again.
    queuePart(4, 2, 5, "t");
    EXPECT_FALSE(Parts::checkIfDownloadFinishedWithBookId(4));
}

// Reduces a list to its chapter ids, so that one comparison checks both which chapters are in it
// and their order.
std::vector<long long> idsOf(const std::vector<DPartModel>& parts) {
    std::vector<long long> ids;
    for (const auto& p : parts) ids.push_back(p.partID);
    return ids;
}

TEST_F(DownloadListStoreTest, ChapterListsInTheirOrders) {
    // The stamps run against the order of both the ids and the inserts: by age the chapters are
    // 40, 10, 15, 20, 30, so sorting by the wrong column shows up.
    queuePart(4, 20, 6, "2026-03-14 10:00:00.000003");
    queuePart(4, 10, 5, "2026-03-14 10:00:00.000001");
    queuePart(4, 30, 6, "2026-03-14 10:00:00.000004");
    queuePart(4, 40, 0, "2026-03-14 10:00:00.000000");
    queuePart(4, 15, 2, "2026-03-14 10:00:00.000002");
    queuePart(8, 99, 2, "2026-03-14 09:00:00.000000");
    // At 3: one without page rows (its list is still to come), one with them.
    queuePart(9, 1, 3, "2026-03-14 09:30:00.000000");
    queuePart(9, 2, 3, "2026-03-14 09:40:00.000000");
    addPage(9, 2, "0", 0);
    // queuePart leaves part_number unset; the records checked at the end need it.
    ASSERT_TRUE(DB::instance().executeUpdate("update part_download_table set part_number=part_id"));
    struct Case {
        const char* name;
        std::vector<DPartModel> parts;
        std::vector<long long> ids;
    };
    // The queries run while this table is being built, so the rows above must be complete by then.
    // The lists to ask for hold chapters at 0 and 2, and those at 3 without pages: 99, 1, 40 and
    // 15 by age. Chapter 2 of comic 9 has a page, and chapter 10 is at 5, so both are left out.
    const std::vector<Case> cases = {
        {"all, oldest queued first", Parts::queryDownloadPartsByBookID(4), {40, 10, 15, 20, 30}},
        {"isAll wins over isFinish", Parts::queryDownloadPartsByBookID(4, true, true), {40, 10, 15, 20, 30}},
        {"finished, highest id first", Parts::queryDownloadPartsByBookID(4, true), {30, 20}},
        {"unfinished, oldest first", Parts::queryDownloadPartsByBookID(4, false), {40, 10, 15}},
        {"lists to ask for, all books", Parts::queryPartsForDownloadingOrFailed(), {99, 1, 40, 15}},
        {"no rows", Parts::queryDownloadPartsByBookID(5), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(c.parts), c.ids) << c.name;

    // The same two finished chapters in another record type: the order is again highest id first,
    // but the id is now a text.
    auto finished = Parts::getFinishedDownloadBookPartByBookID(4);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].part_id, "30");
    EXPECT_EQ(finished[0].partnumber, 30);
    EXPECT_EQ(finished[0].partName, "第30话");
    EXPECT_EQ(finished[1].part_id, "20");
}

}  // namespace

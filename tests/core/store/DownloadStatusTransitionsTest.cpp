// Every status transition of a chapter and of its pages, as one table each, against the real
// database file: (status and pages before, operation) -> (status, counters, page rows after).
#include <functional>

#include <gtest/gtest.h>

#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Parts = DBOperator_part_download_table;
using Pages = DBOperator_page_download_table;
constexpr long long kTransitionBook = 7;
constexpr long long kPart = 70;

// Serves both as the state written before an operation and as the state read after it. Equality
// covers every field, so a table row also proves that whatever it repeats unchanged was left
// alone.
struct Chapter {
    // As the table uses them: 0 waits for the page list, 1 is paused there, 2 is a failed list
    // request, 3 is loading pages, 4 is paused there, 5 ended with failed pages, 6 is finished,
    // and -1 stands for no row. Page states are 0 pending, 1 failed and 2 stored.
    long long status = 0;
    long long total = 0;
    long long finish = 0;
    long long fail = 0;
    std::vector<int> pages;  // page ids "0", "1", ... with these states
    bool operator==(const Chapter&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both chapters in words when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Chapter& c) {
    out << "{status " << c.status << ", total " << c.total << ", finish " << c.finish << ", fail " << c.fail
        << ", pages [";
    for (int p : c.pages) out << p << ' ';
    return out << "]}";
}

// No chapter row at all.
const Chapter kNoRow{-1, 0, 0, 0, {}};

// Writes the rows with plain SQL, past the operations under test, so a state may contradict
// itself. The repair rows need that: {3, 3, 1, 0, {2, 2, 2}} counts one stored page while three
// are there. A negative status writes nothing, not even pages.
void store(const Chapter& c) {
    if (c.status < 0) return;
    ASSERT_TRUE(DB::instance().executeUpdate(
        "insert into part_download_table(book_id, part_id, status, total_page, finish_page, fail_page, create_timestamp, "
        "name) values (?,?,?,?,?,?,?,?)",
        {kTransitionBook, kPart, c.status, c.total, c.finish, c.fail, std::string("2026-03-14 10:00:00.000000"),
         std::string("第1话")}));
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
        ASSERT_TRUE(DB::instance().executeUpdate(
            "insert into page_download_table(book_id, part_id, page_id, page_number, url, status) values (?,?,?,?,?,?)",
            {kTransitionBook, kPart, std::to_string(i), static_cast<long long>(i + 1),
             "http://img/" + std::to_string(i) + ".jpg", static_cast<long long>(c.pages[i])}));
    }
}

// Starts from kNoRow, so a missing chapter reads as status -1. The pages are queried whether or
// not the chapter exists, so page rows left behind by a deletion make the result differ from
// kNoRow.
Chapter load() {
    Chapter c = kNoRow;
    auto rs = DB::instance().executeQuery(
        "select status, total_page, finish_page, fail_page from part_download_table where book_id=? and part_id=?",
        {kTransitionBook, kPart});
    if (rs && rs->next()) {
        c.status = rs->longForColumn("status");
        c.total = rs->longForColumn("total_page");
        c.finish = rs->longForColumn("finish_page");
        c.fail = rs->longForColumn("fail_page");
    }
    // store() numbers the pages by their index, so this order puts the state of page id "i" at
    // position i again.
    auto pages = DB::instance().executeQuery(
        "select status from page_download_table where book_id=? and part_id=? order by page_number", {kTransitionBook, kPart});
    while (pages && pages->next()) c.pages.push_back(static_cast<int>(pages->longForColumn("status")));
    return c;
}

// Only endPage fills the last two flags; the other operations leave them false.
struct Outcome {
    bool ok = true;
    bool finished = false;  // isPartFinish
    bool failed = false;    // isPartFail
    bool operator==(const Outcome&) const = default;
};

// With n = 0 the list is empty, which is the input of the refused page-list row.
std::vector<DPageModel> pagesOf(int n) {
    std::vector<DPageModel> pages;
    for (int i = 0; i < n; ++i) {
        DPageModel page;
        page.bookID = kTransitionBook;
        page.partID = kPart;
        page.pageID = std::to_string(i);
        page.pageNumber = i + 1;
        page.url = "http://img/" + std::to_string(i) + ".jpg";
        pages.push_back(page);
    }
    return pages;
}

// This and the helpers below return a closure instead of acting at once: the table is built before
// any state is stored, and the operation may run only after store() has written its row. The page
// count matters for a new chapter only: 12 becomes its total, while a chapter already present
// keeps its 3 although 40 is passed.
std::function<Outcome()> queue(long long pageCount = 0) {
    return [pageCount] {
        DPartModel part;
        part.bookID = kTransitionBook;
        part.partID = kPart;
        part.totalPage = pageCount;
        return Outcome{Parts::tryUpdatePartUrlDownloadByBookID(kTransitionBook, part)};
    };
}
// The total comes from the length of the list, so three pages take {0, 0, 0, 0} to {3, 3, 0, 0}
// with three pending rows.
std::function<Outcome()> storeList(int n) {
    return [n] { return Outcome{Parts::onUrlsSuccessByBookID(kTransitionBook, kPart, pagesOf(n))}; };
}
// Changes the status alone; a pause at {5, 3, 2, 1} keeps both counters and all page states.
std::function<Outcome()> setStatus(int status) {
    return [status] { return Outcome{Parts::updatePartStatusByBookID(kTransitionBook, kPart, status)}; };
}
std::function<Outcome()> endPage(int page, int status) {
    return [page, status] {
        Outcome o;
        // 10 and 99 merely fill the size and CRC-32 parameters. No file is written here, and
        // load() doesn't read them back.
        o.ok = Pages::pageEndByBookID(kTransitionBook, kPart, std::to_string(page), status, o.finished, o.failed, 10, 99);
        return o;
    };
}
// Resume and retry are one change: the chapter to 3 with its failed pages pending again; with
// nothing pending, to 0 (its page list is asked for again).
std::function<Outcome()> resume() {
    // The result tells whether there are pages to load, not whether the database accepted the
    // change. With every page stored it is false, yet the status still moves from 4 to 0.
    return [] { return Outcome{!storetest::resumeChapter(kTransitionBook, kPart).empty()}; };
}
std::function<Outcome()> repair() {
    return [] {
        // The operation's result isn't part of the check, so for repairs only the state afterwards
        // tells whether the row holds.
        Parts::updatePartdownloadtableFinishCountFromPageDownloadTableWithBookId(kTransitionBook);
        return Outcome{};
    };
}
// The state expected afterwards is kNoRow, so the page rows have to go together with the chapter
// row.
std::function<Outcome()> remove() {
    return [] { return Outcome{Parts::deleteDownloadedChapters({{kTransitionBook, kPart}})}; };
}

struct Transition {
    const char* name;
    Chapter before;
    std::function<Outcome()> operation;
    Outcome outcome;
    Chapter after;
};

using DownloadStatusTransitionsTest = testsupport::PlatformTest;

TEST_F(DownloadStatusTransitionsTest, ChapterAndPageTransitions) {
    // `finished` and `failed` are successful calls too; they differ in how the chapter ended. Only
    // `refused` has a false result.
    const Outcome ok{true, false, false};
    const Outcome finished{true, true, false};
    const Outcome failed{true, false, true};
    const Outcome refused{false, false, false};
    // A chapter ends once stored and failed pages together reach the total. From {3, 3, 2, 0} a
    // stored page gives 3 + 0 and status 6, a failed one 2 + 1 and status 5, whereas 5 + 3 of 10
    // stays at 3. A failed page stored later moves from one counter to the other. With total 0 a
    // single stored page finishes the chapter, but a repair only raises the counter. Repairs never
    // lower a counter and skip status 6.
    const std::vector<Transition> table = {
        {"queue a new chapter", kNoRow, queue(12), ok, {0, 12, 0, 0, {}}},
        {"queue a chapter already present", {5, 3, 2, 1, {2, 2, 1}}, queue(40), ok, {0, 3, 2, 1, {2, 2, 1}}},
        {"page list stored", {0, 0, 0, 0, {}}, storeList(3), ok, {3, 3, 0, 0, {0, 0, 0}}},
        {"page list stored after its request failed", {2, 0, 0, 0, {}}, storeList(2), ok, {3, 2, 0, 0, {0, 0}}},
        {"empty page list refused", {0, 0, 0, 0, {}}, storeList(0), refused, {0, 0, 0, 0, {}}},
        {"page list for a missing chapter refused", kNoRow, storeList(2), refused, kNoRow},
        {"page-list request failed", {0, 0, 0, 0, {}}, setStatus(2), ok, {2, 0, 0, 0, {}}},
        {"pause in the page-list phase", {0, 0, 0, 0, {}}, setStatus(1), ok, {1, 0, 0, 0, {}}},
        {"pause in the page phase", {5, 3, 2, 1, {2, 2, 1}}, setStatus(4), ok, {4, 3, 2, 1, {2, 2, 1}}},
        {"resume with pending pages", {4, 3, 1, 0, {2, 0, 0}}, resume(), ok, {3, 3, 1, 0, {2, 0, 0}}},
        {"resume with a failed page", {4, 3, 2, 1, {2, 2, 1}}, resume(), ok, {3, 3, 2, 0, {2, 2, 0}}},
        {"resume with every page stored", {4, 3, 3, 0, {2, 2, 2}}, resume(), refused, {0, 3, 3, 0, {2, 2, 2}}},
        {"resume failed pages", {5, 3, 1, 2, {2, 1, 1}}, resume(), ok, {3, 3, 1, 0, {2, 0, 0}}},
        {"a page stored, others pending", {3, 3, 0, 0, {0, 0, 0}}, endPage(1, 2), ok, {3, 3, 1, 0, {0, 2, 0}}},
        {"a page failed, others pending", {3, 3, 0, 0, {0, 0, 0}}, endPage(0, 1), ok, {3, 3, 0, 1, {1, 0, 0}}},
        {"the last page stored", {3, 3, 2, 0, {2, 2, 0}}, endPage(2, 2), finished, {6, 3, 3, 0, {2, 2, 2}}},
        {"the last page failed", {3, 3, 2, 0, {2, 2, 0}}, endPage(2, 1), failed, {5, 3, 2, 1, {2, 2, 1}}},
        {"the last page stored after a failure", {3, 3, 1, 1, {2, 1, 0}}, endPage(2, 2), failed,
         {5, 3, 2, 1, {2, 1, 2}}},
        {"a failed page stored at start-up", {5, 3, 2, 1, {2, 2, 1}}, endPage(2, 2), finished, {6, 3, 3, 0, {2, 2, 2}}},
        {"a failed page failing again", {5, 3, 2, 1, {2, 2, 1}}, endPage(2, 1), failed, {5, 3, 2, 1, {2, 2, 1}}},
        {"the last page of a paused chapter", {4, 2, 1, 0, {2, 0}}, endPage(1, 2), finished, {6, 2, 2, 0, {2, 2}}},
        {"a page stored with no page count", {3, 0, 0, 0, {0}}, endPage(0, 2), finished, {6, 0, 1, 0, {2}}},
        {"3 failed and 5 stored of 10", {3, 10, 4, 3, {2, 2, 2, 2, 1, 1, 1, 0, 0, 0}}, endPage(7, 2), ok,
         {3, 10, 5, 3, {2, 2, 2, 2, 1, 1, 1, 2, 0, 0}}},
        {"a page already stored is not ended again", {3, 3, 1, 0, {2, 0, 0}}, endPage(0, 1), ok,
         {3, 3, 1, 0, {2, 0, 0}}},
        {"a page of a deleted chapter", kNoRow, endPage(0, 2), refused, kNoRow},
        {"repair: stored pages complete the chapter", {3, 3, 1, 0, {2, 2, 2}}, repair(), ok, {6, 3, 3, 0, {2, 2, 2}}},
        {"repair: stored pages raise the counter only", {4, 3, 0, 0, {2, 2, 0}}, repair(), ok, {4, 3, 2, 0, {2, 2, 0}}},
        {"repair: no page count", {3, 0, 0, 0, {2}}, repair(), ok, {3, 0, 1, 0, {2}}},
        {"repair: a counter above the count stays", {3, 3, 3, 0, {2, 0, 0}}, repair(), ok, {3, 3, 3, 0, {2, 0, 0}}},
        {"repair leaves finished chapters alone", {6, 3, 1, 0, {2, 2, 2}}, repair(), ok, {6, 3, 1, 0, {2, 2, 2}}},
        {"delete a chapter", {5, 3, 2, 1, {2, 2, 1}}, remove(), ok, kNoRow},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        // All rows use the same book and chapter in one database, so both tables are emptied
        // first; otherwise the rows of the previous transition would mix with the new ones.
        ASSERT_TRUE(DB::instance().executeUpdate("delete from part_download_table"));
        ASSERT_TRUE(DB::instance().executeUpdate("delete from page_download_table"));
        store(t.before);
        // The operation has to run before load(), which reads the outcome back with its own SQL
        // and not through the operations being tested.
        EXPECT_EQ(t.operation(), t.outcome);
        EXPECT_EQ(load(), t.after);
    }
}

}  // namespace

/*
 * Feeds server replies with mixed types to the builders of the comic, station book and chapter
 * records and checks what the fields hold afterwards. Numbers and numeric texts are converted to
 * the type of the field; a null text becomes an empty one, while a missing key can leave the field
 * absent. A single item that is no filled dictionary gives no record, whereas a chapter list gives
 * one record for each element.
 */
#include "core/store/BigBook.h"

#include <gtest/gtest.h>

#include "core/store/Book.h"
#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

using platform::Value;

namespace {

TEST(BigBookTest, BuildsFromAReplyItem) {
    // The "@@" in the author becomes two spaces, and the name in the brief is replaced at both
    // places where it stands. The key updatetime fills updatedate.
    Value item = {{"bigbook_id", 1024},           {"bigbook_name", "海贼"},     {"bigbook_author", "尾田@@荣一郎"},
                  {"bigbook_brief", "Lumbrel独家，Lumbrel"}, {"coverurl", nullptr}, {"gradescore", "8.3"},
                  {"discusscount", 12},           {"ranking", 5},               {"readernum", "12万"},
                  {"iscollected", 1},             {"ishistory", 0},             {"updatetime", "2026-03-01 10:00:00"},
                  {"read_bookid", "99"},          {"communitysectionid", 7}};
    auto book = BigBook::bookWithDictionary(item);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bigbook_id, 1024);
    EXPECT_EQ(book->bigbook_name, "海贼");
    EXPECT_EQ(book->bigbook_author, "尾田  荣一郎");
    EXPECT_EQ(book->bigbook_brief, "Pellivar独家，Pellivar");
    EXPECT_EQ(book->coverurl, "");           // null → empty text
    EXPECT_EQ(book->subject_name, std::nullopt);  // missing → absent
    EXPECT_FLOAT_EQ(static_cast<float>(book->gradescore), 8.3f);
    EXPECT_EQ(book->ranking, "5");
    EXPECT_EQ(book->readernum, "12万");
    EXPECT_EQ(book->extensionimage, std::nullopt);
    EXPECT_TRUE(book->iscollected);
    EXPECT_FALSE(book->ishistory);
    EXPECT_EQ(book->updatedate, "2026-03-01 10:00:00");
    EXPECT_EQ(book->read_bookid, 99);
    EXPECT_EQ(book->communitysectionid, 7);
}

TEST(BigBookTest, BriefIsEmptyWhenMissingOrNullAndIdMustBeDecimal) {
    struct Case {
        Value item;
        std::optional<long long> id;
    };
    // The id is read whole or not at all: "77abc" does not give 77, and 1.5 is not cut to 1. A
    // record without an id is still built, so callers have to look at the id before using it.
    const std::vector<Case> cases = {
        {{{"bigbook_id", "77"}}, 77},
        {{{"bigbook_id", "77abc"}, {"bigbook_brief", nullptr}}, std::nullopt},
        {{{"bigbook_id", 1.5}}, std::nullopt},
        {{{"bigbook_name", "x"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto book = BigBook::bookWithDictionary(c.item);
        ASSERT_TRUE(book) << c.item.dump();
        EXPECT_EQ(book->bigbook_id, c.id) << c.item.dump();
        EXPECT_EQ(book->bigbook_brief, "") << c.item.dump();
    }
    EXPECT_FALSE(BigBook::bookWithDictionary(Value::object()));
    EXPECT_FALSE(BigBook::bookWithDictionary(nullptr));
    EXPECT_FALSE(BigBook::bookWithDictionary(Value::array()));
}

TEST(BigBookTest, EmptyRecords) {
    // A record made without a reply starts with empty texts, not absent ones, while the numeric id
    // of BigBook is absent.
    BigBook big;
    EXPECT_FALSE(big.bigbook_id);
    EXPECT_EQ(big.bigbook_name, "");
    EXPECT_EQ(big.updatedate, "");
    Book book;
    EXPECT_EQ(book.book_id, "");
    EXPECT_EQ(book.lastUpdateName, "");
    BookPart part;
    EXPECT_EQ(part.part_id, "");
    EXPECT_EQ(part.partName, "");
}

TEST(BigBookTest, StationBookFromReply) {
    // The number 5001 becomes text because this record keeps its id as text, while bigbook_id is a
    // number; the text "120" goes the other way and becomes 120.
    Value item = {{"book_id", 5001}, {"book_name", nullptr}, {"book_author", "甲@@乙"}, {"totalpart", "120"},
                  {"progresstype", 1}, {"gradescore", 9.1}, {"lastpartname", "第120话"}};
    auto book = Book::bookWithDictionary(item);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->book_id, "5001");
    EXPECT_EQ(book->book_name, "");
    EXPECT_EQ(book->book_author, "甲  乙");
    EXPECT_EQ(book->totalpart, 120);
    EXPECT_EQ(book->progresstype, 1);
    EXPECT_EQ(book->coverurl, std::nullopt);
    EXPECT_EQ(book->lastUpdateName, "第120话");
    EXPECT_FALSE(book->partVersion);
    EXPECT_FALSE(Book::bookWithDictionary(Value::object()));
}

TEST(BigBookTest, ChaptersFromAChapterList) {
    // Equality goes by the id: the second entry has no name but the same 1234 as text. An entry
    // without part_id gets "0", while one that is no dictionary keeps its place with id and name
    // absent.
    Value list = Value::array({{{"part_id", 1234}, {"name", "第一话"}, {"partsize", 1.25}, {"partnumber", 1},
                                {"totalpage", 20}, {"sourceparturl", "http://a/b"}},
                               {{"part_id", "1234"}},
                               {{"name", "无编号"}},
                               "not a dictionary"});
    auto parts = BookPart::bookPartArrayWithArray(list);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].part_id, "1234");
    EXPECT_EQ(parts[0].partName, "第一话");
    EXPECT_FLOAT_EQ(parts[0].partsize, 1.25f);
    EXPECT_EQ(parts[0].totalpage, 20);
    EXPECT_EQ(parts[0].partUrl, "http://a/b");
    EXPECT_TRUE(parts[0].isEqual(parts[1]));
    EXPECT_EQ(parts[1].partName, std::nullopt);
    EXPECT_EQ(parts[2].part_id, "0");
    EXPECT_EQ(parts[3].part_id, std::nullopt);
    EXPECT_EQ(parts[3].partName, std::nullopt);
    EXPECT_TRUE(BookPart::bookPartArrayWithArray(Value::object()).empty());
}

}  // namespace

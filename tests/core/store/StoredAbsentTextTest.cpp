// A text the program does not have is stored as no text (SQL NULL), which every version reads as
// none; the text "(null)" that earlier builds stored for one is read as none too, by every reader of
// the columns they wrote it in, so that it never reaches a screen or a server.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/DBOperator_book_info.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

using platform::Value;

namespace {

constexpr long long kComic = 7;
constexpr long long kStation = 700;

// The stored form of one column of one row: "NULL", or the text.
std::string storedForm(const std::string& table, const std::string& column, const std::string& where) {
    auto rs = DB::instance().executeQuery("select " + column + " as v from " + table + " where " + where);
    if (!rs || !rs->next()) return "(no row)";
    return rs->stringForColumn("v").value_or("NULL");
}

Value shelfRow(bool history) {
    for (const auto& row : DBOperator_bigbook_info::getCollectedBigBooks(history))
        if (row["bigbook_id"] == std::to_string(kComic)) return row;
    return Value();
}

class StoredAbsentTextTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        BigBook b;
        b.bigbook_id = kComic;
        b.bigbook_name = std::string("漫画");
        b.read_bookid = kStation;
        b.ishistory = true;
        b.iscollected = true;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(b));
        Book station;
        station.book_id = std::to_string(kStation);
        station.book_name = std::string("站点书");
        ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(station));
        ASSERT_TRUE(DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
            Value::array({Value{{"book_id", kStation}, {"source_name", "站"}, {"updatemessage", "第3话"},
                                {"updatedate", "2026-01-01 00:00:00"}}}),
            kComic));
    }
};

// Each writer that may be handed no text, given none: the column holds no text.
TEST_F(StoredAbsentTextTest, EveryWriterGivenNoTextStoresNone) {
    struct Case {
        const char* what;
        std::function<bool()> write;
        std::string table, column, where;
    };
    const std::string comic = "bigbook_id=" + std::to_string(kComic);
    const std::string station = "book_id=" + std::to_string(kStation);
    // Records built from replies that lack those texts.
    BigBook bare;
    bare.bigbook_id = kComic;
    bare.bigbook_name.reset();
    bare.coverurl.reset();
    bare.updatedate.reset();
    Book bareStation;
    bareStation.book_id = std::to_string(kStation);
    bareStation.book_name.reset();
    bareStation.coverurl.reset();
    const std::vector<Case> cases = {
        {"the comic's row, its name", [&] { return DBOperator_bigbook_info::tryUpdateBigBookInfo(bare); },
         "bigbook_info", "bigbook_name", comic},
        {"the comic's row, its cover", [&] { return DBOperator_bigbook_info::tryUpdateBigBookInfo(bare); },
         "bigbook_info", "coverurl", comic},
        {"the comic's row, its time", [&] { return DBOperator_bigbook_info::tryUpdateBigBookInfo(bare); },
         "bigbook_info", "updatetime", comic},
        {"the comic's row, its extension picture", [&] { return DBOperator_bigbook_info::tryUpdateBigBookInfo(bare); },
         "bigbook_info", "extensionimage", comic},
        {"the latest chapter's name", [] { return DBOperator_bigbook_info::updateBigBookLastName(std::nullopt, kComic); },
         "bigbook_info", "update_part_name", comic},
        {"the chapter read's name",
         [] { return DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(kComic, std::nullopt); },
         "bigbook_info", "readpart_name", comic},
        {"a station book's name", [&] { return DBOperator_book_info::tryUpdateBookInfo(bareStation); }, "book_info",
         "book_name", station},
        {"a station book's cover", [&] { return DBOperator_book_info::tryUpdateBookInfo(bareStation); }, "book_info",
         "coverurl", station},
        {"a station's name",
         [] {
             return DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
                 Value::array({Value{{"book_id", kStation}}}), kComic);
         },
         "bigbook_source_info", "source_name", station},
        {"a station's update message",
         [] {
             return DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(
                 Value::array({Value{{"book_id", kStation}}}), kComic);
         },
         "bigbook_source_info", "updatemsg", station},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.write());
        EXPECT_EQ(storedForm(c.table, c.column, c.where), "NULL");
    }
}

// Rows as an earlier build left them, "(null)" in every text it had none for: each reader of those
// columns reads no text, so the screens show their own words for a missing one (获取最近更新失败,
// the chapter read's own name, 未获取到最近更新) and nothing is sent for it.
TEST_F(StoredAbsentTextTest, TheMarkerAnEarlierBuildStoredReadsAsNoText) {
    BookPart read;
    read.part_id = "3";
    read.partnumber = 3;
    read.partName = std::string("第3话");
    ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(read, kComic, kStation));
    for (const char* sql :
         {"update bigbook_info set bigbook_name='(null)', coverurl='(null)', updatetime='(null)', "
          "update_part_name='(null)', readpart_name='(null)', extensionimage='(null)'",
          "update book_info set book_name='(null)', author='(null)', coverurl='(null)', update_time='(null)'",
          "update bigbook_source_info set source_name='(null)', updatemsg='(null)', updatetime='(null)'"})
        ASSERT_TRUE(DB::instance().executeUpdate(sql, {}));

    struct Case {
        const char* what;
        std::function<Value()> read;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"the detail page's row: name", [] { return (*DBOperator_bigbook_info::queryBigbookInfoWithId(kComic))["bigbook_name"]; }, ""},
        {"the detail page's row: cover", [] { return (*DBOperator_bigbook_info::queryBigbookInfoWithId(kComic))["coverurl"]; }, ""},
        {"the detail page's row: latest chapter",
         [] { return (*DBOperator_bigbook_info::queryBigbookInfoWithId(kComic))["update_part_name"]; }, ""},
        {"the detail page's row: extension picture",
         [] { return (*DBOperator_bigbook_info::queryBigbookInfoWithId(kComic))["extensionimage"]; }, ""},
        {"the history line: latest chapter", [] { return shelfRow(true)["update_part_name"]; }, ""},
        {"the history line: chapter read, the last read chapter's name",
         [] { return shelfRow(true)["readpart_name"]; }, "第3话"},
        {"the collection: cover", [] { return shelfRow(false)["coverurl"]; }, ""},
        {"the download list's jump: latest chapter",
         [] { return Value(*DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(kComic)); }, "未获取到最近更新"},
        {"the shelf's removal report: latest chapter",
         [] { return Value(DBOperator_bigbook_info::getLastUpdataPartNameWithBookId(kStation).has_value()); }, false},
        {"the shelf's removal report: time",
         [] { return Value(DBOperator_bigbook_info::getLastUpdataTimeWithBookId(kStation).has_value()); }, false},
        {"a station book's name", [] { return Value(DBOperator_book_info::getBookNameFromBookID(kStation).has_value()); }, false},
        {"a station book: cover", [] { return Value(DBOperator_book_info::bookInfoWithBookId(kStation)->coverurl.value_or("?")); }, ""},
        {"the station picker: name",
         [] { return DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(kComic).at(0)["source_name"]; }, ""},
        {"the station picker: update message",
         [] { return DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(kComic).at(0)["updatemessage"]; }, ""},
        {"the update check: the station's time",
         [] { return DBOperator_bigbook_source_info::queryBookIdsFromBigBookWithBigBookId(kComic, kStation).at(0)["updatetime"]; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(), c.expected);
    }

    // The history write takes a marked chapter read as none: with no chapter read stored the comic
    // is "未看", not "(null)".
    ASSERT_TRUE(DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(kComic));
    BigBook b;
    b.bigbook_id = kComic;
    b.ishistory = true;
    ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryBigBookInfo(b, std::string("最近更新：第3话"), kStation, true));
    EXPECT_EQ(shelfRow(true)["readpart_name"], "未看");
}

}  // namespace

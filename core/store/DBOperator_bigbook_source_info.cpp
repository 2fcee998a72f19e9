/*
 * Stores a comic's list of stations as rows and reads them back as platform::Value objects. A
 * whole-list write deletes the comic's old rows and numbers the new ones in indexnum, which both
 * list queries sort by; one station's row can later be refreshed in place by its book id. The
 * reply's keys updatemessage and updatedate are stored as updatemsg and updatetime, and the
 * station query maps them back.
 */
#include "core/store/DBOperator_bigbook_source_info.h"

#include "core/store/DB.h"
#include "core/store/ModelText.h"
#include "core/store/OperatorSupport.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Log.h"

bool DBOperator_bigbook_source_info::tryUpdateBigBookSourceInfo(const platform::Value& sources, long long bigBookId) {
    // Kept apart from the transaction's own result: a refused insert clears this flag while the
    // body still returns true, so the rows that went in are committed and the caller still learns
    // of the loss.
    bool allStored = true;
    bool committed = DB::instance().inTransaction([&] {
        bool deleted = DB::instance().executeUpdate("delete from bigbook_source_info where bigbook_id=?", {bigBookId});
        // An absent, non-array or empty list ends here, after the delete, so the comic's old rows
        // are cleared without replacement and allStored keeps its starting value.
        if (!sources.is_array() || sources.empty()) return true;
        allStored = deleted;
        long long index = 0;
        for (const auto& item : sources) {
            // Counted before the skip below, so gaps stay visible: for the list [A, {}, B], A gets
            // indexnum 0 and B gets 2.
            const long long position = index++;
            if (!item.is_object() || item.empty()) continue;
            bool inserted = DB::instance().executeUpdate(
                "insert into bigbook_source_info(bigbook_id, book_id, source_name, updatemsg, updatetime, "
                "progresstype, totalpart, indexnum) values (?, ?, ?, ?, ?, ?, ?, ?)",
                {bigBookId, longValue(item, "book_id", 0), textOrNull(strValue(item, "source_name")),
                 textOrNull(strValue(item, "updatemessage")), textOrNull(strValue(item, "updatedate")),
                 longValue(item, "progresstype", 0), longValue(item, "totalpart", 0), position});
            allStored = allStored && inserted;
        }
        // Stations that could be stored are kept even when another one was refused.
        return true;
    });
    return committed && allStored;
}

std::vector<platform::Value> DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(long long bigBookId) {
    auto rs = DB::instance().executeQuery(
        "select a.book_id, a.progresstype, a.source_name, a.totalpart, a.updatetime, a.updatemsg from "
        "bigbook_source_info a, bigbook_info b where a.bigbook_id=b.bigbook_id and a.bigbook_id=? "
        "order by a.indexnum asc",
        {bigBookId});
    std::vector<platform::Value> stations;
    // A failed query leaves the list empty, the same as a comic without stations.
    while (rs && rs->next()) {
        platform::Value d = platform::Value::object();
        d["book_id"] = rs->longForColumn("book_id");
        d["progresstype"] = rs->longForColumn("progresstype");
        d["source_name"] = dbop::storedTextOrEmpty(*rs, "source_name");
        d["totalpart"] = rs->longForColumn("totalpart");
        d["updatedate"] = dbop::storedTextOrEmpty(*rs, "updatetime");
        d["updatemessage"] = dbop::storedTextOrEmpty(*rs, "updatemsg");
        stations.push_back(std::move(d));
    }
    return stations;
}

std::vector<platform::Value> DBOperator_bigbook_source_info::queryBookIdsFromBigBookWithBigBookId(long long bigBookId,
                                                                                                  long long readBookId) {
    auto rs = DB::instance().executeQuery(
        "select book_id, updatetime from bigbook_source_info where bigbook_id=? order by indexnum asc", {bigBookId});
    std::vector<platform::Value> all;
    std::vector<platform::Value> kept;
    while (rs && rs->next()) {
        platform::Value pair = {{"bookid", rs->longForColumn("book_id")},
                                {"updatetime", dbop::storedTextOrEmpty(*rs, "updatetime")}};
        // Copied before the next line moves pair away; the other way round there would be nothing
        // left to compare.
        if (pair["bookid"].get<long long>() == readBookId) kept.push_back(pair);
        all.push_back(std::move(pair));
    }
    // Just one matching row is taken as the book being read. Rows 11, 12, 13 with readBookId 12
    // give 12; readBookId 99 matches none, so the first row, 11, is given.
    if (kept.size() == 1) return kept;
    if (all.empty()) return {};
    return {all.front()};
}

long long DBOperator_bigbook_source_info::queryBigBookIdWithBookId(long long bookId) {
    // Without a value the answer is 0, so 0 has to be read as "no comic".
    return dbop::lastLong("select bigbook_id from bigbook_source_info where book_id=?", {bookId}, "bigbook_id").value_or(0);
}

long long DBOperator_bigbook_source_info::queryBookPartsWithBookId(long long bookId) {
    return dbop::lastLong("select totalpart from bigbook_source_info where book_id=?", {bookId}, "totalpart").value_or(0);
}

bool DBOperator_bigbook_source_info::updateBigSourceInfoWithBook(const Book& book) {
    // A model without an id and one whose id text is not decimal both end as nullopt and are
    // refused below.
    auto id = book.book_id ? modeltext::decimalId(*book.book_id) : std::nullopt;
    if (!id) {
        platform::Log::line("bigbook_source_info: a station book without a decimal id is not updated");
        return false;
    }
    // Matches on book_id alone, so the station is refreshed under each comic that lists it; its
    // name, message and position stay as stored.
    return DB::instance().executeUpdate(
        "update bigbook_source_info set progresstype=?, totalpart=?, updatetime=? where book_id=?",
        {book.progresstype, book.totalpart, textOrNull(book.updatedate), *id});
}

/*
 * Turns calls about one comic, or about a whole shelf, into statements on bigbook_info and turns
 * the rows found back into dictionaries, texts or flags. Both shelves are marks on the same row:
 * leaving a shelf clears a mark, and only the delete removes the row. Writes that must first look
 * at the row do the look and the write in one transaction, so no other statement gets in between.
 * The plain single-column updates succeed even for a comic without a row, so the row has to be
 * stored first for them to have an effect. The history write and the shelf list also consult
 * bigbook_readpart, which knows the last read chapter.
 */
#include "core/store/DBOperator_bigbook_info.h"

#include "core/store/DB.h"
#include "core/store/DBTime.h"
#include "core/store/OperatorSupport.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Log.h"

namespace {

// The model holds these numbers as optional text; an absent one is stored as 0, not as NULL.
long long leadingOf(const std::optional<std::string>& text) { return text ? leadingInteger(*text) : 0; }

// The history write's name for a comic not read yet.
constexpr const char* kUnread = "未看";

// A count that yields no value is taken as "no row", so the caller then goes on to its insert.
bool rowExists(long long bigBookId) {
    auto n = dbop::count("select count(*) from bigbook_info where bigbook_id=?", {bigBookId});
    return n && *n != 0;
}

// Called inside inTransaction, the statement joins the open transaction, so the lone updates and
// the multi-step writes can share this helper.
bool update(const std::string& sql, const std::vector<SqlValue>& params) {
    return DB::instance().executeUpdate(sql, params);
}

// The column name is joined into the SQL because a parameter can't stand for an identifier. Pass
// only column names fixed in the code, never text from elsewhere.
std::optional<ResultSet> selectOne(const std::string& column, long long bigBookId) {
    return DB::instance().executeQuery("select " + column + " from bigbook_info where bigbook_id=?", {bigBookId});
}

// A failed query and a comic without a row both give false. Should several rows match, the last
// one read decides.
bool lastFlag(const std::string& column, long long bigBookId) {
    auto rs = selectOne(column, bigBookId);
    bool value = false;
    while (rs && rs->next()) value = rs->boolForColumn(column);
    return value;
}

}  // namespace

// Chooses between update and insert inside the transaction and feeds both from one list of values.
// The update replaces both shelf marks, read_bookid and updatecount with the model's, so the model
// has to carry the current ones. The time comes from the model too; it is not set to now.
bool DBOperator_bigbook_info::tryUpdateBigBookInfo(const BigBook& b) {
    if (!b.bigbook_id) {
        platform::Log::line("bigbook_info: a comic without id is not stored");
        return false;
    }
    const long long id = *b.bigbook_id;
    return DB::instance().inTransaction([&] {
        // These 22 values follow the order of the update's set list, which is also the order of
        // the insert's columns after bigbook_id. A column added or moved in one of the three lists
        // must be added or moved in the other two, or values land in the wrong columns.
        std::vector<SqlValue> values = {
            textOrNull(b.bigbook_author), textOrNull(b.bigbook_name), textOrNull(b.coverurl),
            SqlValue(b.bigbook_brief), textOrNull(b.key_name), textOrNull(b.subject_name),
            b.discusscount, b.gradescore, static_cast<long long>(b.iscollected), static_cast<long long>(b.ishistory),
            textOrNull(b.updatedate), b.read_bookid, b.updatecount, b.communitysectionid,
            textOrNull(b.extensionimage), textOrNull(b.bestdiscuss), textOrNull(b.updatedetail),
            leadingOf(b.ranking), leadingOf(b.readernum), b.progresstype, leadingOf(b.adgroupid), b.needpagediscuss,
        };
        if (rowExists(id)) {
            // The id becomes the 23rd value, for the where clause that ends the update.
            values.emplace_back(id);
            return update("update bigbook_info set bigbook_author=?,bigbook_name=?,coverurl=?,bigbook_brief=?,"
                          "key_name=?,subject_name=?,discusscount=?, gradescore=?, iscollected=?,ishistory=?, "
                          "updatetime=?, read_bookid=?, updatecount=?, communitysectionid=?, extensionimage=?, "
                          "bestdiscuss=? , updatedetail=?, ranking=?, readernum=?, progresstype=?, adgroupid=?, "
                          "needpagediscuss=? where bigbook_id=?",
                          values);
        }
        // The insert names bigbook_id first, so the id goes to the front: 23 values for 23
        // placeholders.
        values.insert(values.begin(), id);
        return update("insert into bigbook_info(bigbook_id,bigbook_author,bigbook_name,coverurl,bigbook_brief,"
                      "key_name,subject_name,discusscount,gradescore,iscollected,ishistory,updatetime,read_bookid,"
                      "updatecount,communitysectionid,extensionimage,bestdiscuss,updatedetail,ranking,readernum,"
                      "progresstype,adgroupid,needpagediscuss) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?,?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, ?)",
                      values);
    });
}

// A stored row gets a narrow update put together from pieces, a new comic a full insert. In both,
// the SQL itself looks into bigbook_readpart, so whether "未看" is written depends on the tables at
// the moment of the write and not on the caller's model.
bool DBOperator_bigbook_info::updateHistoryBigBookInfo(const BigBook& b, const std::optional<std::string>& updateName,
                                                       long long bookId, bool isHistory) {
    if (!b.bigbook_id) {
        platform::Log::line("bigbook_info: a comic without id is not stored");
        return false;
    }
    const long long id = *b.bigbook_id;
    // "未看" says that nothing was read: it is written only while the row names no chapter and
    // the comic has no last read chapter (a row without a name then shows that one on the
    // shelf). A write made when a chapter is tapped, a comic collected or a station chosen
    // never undoes the reading stored before it, whether or not the new chapter ever shows.
    const std::string unreadUnlessRead = "case when ifnull(" + dbop::storedTextSql("readpart_name") +
                                         ",'')<>'' then readpart_name "
                                         "when exists(select 1 from bigbook_readpart where bigbook_id=?) then "
                                         "readpart_name else ? end";
    return DB::instance().inTransaction([&] {
        if (rowExists(id)) {
            // A stored row changes only in what this write is for: the comic joins the history,
            // the latest chapter's name when one is given, "未看" as above, and the station to read
            // when it is chosen here. Its details, marks, counts and time stay as other writers
            // left them since the caller's copy of the row was made (another page of the comic may
            // have changed the station, the update check the count).
            std::vector<SqlValue> values = {static_cast<long long>(b.ishistory), id, std::string(kUnread),
                                            textOrNull(updateName)};
            // Placeholders are filled in the order they appear in the text: the history mark, the
            // id inside exists(...), "未看", then the latest chapter's name. The mark can only be
            // raised here: a false one keeps the stored ishistory. An absent name is bound as
            // NULL, and coalesce then keeps the stored update_part_name.
            std::string sql = "update bigbook_info set ishistory=case when ? then 1 else ishistory end, readpart_name=" +
                              unreadUnlessRead + ", update_part_name=coalesce(?, update_part_name)";
            // The station must be appended before the id, since its placeholder stands before the
            // where clause. With a chosen station the values are bookId as the 5th and the id as
            // the 6th; without one the id is the 5th.
            if (!isHistory) {
                sql += ", read_bookid=?";
                values.emplace_back(bookId);
            }
            values.emplace_back(id);
            return update(sql + " where bigbook_id=?", values);
        }
        // A comic new to the table: its row from the caller's copy.
        const long long readBookId = isHistory ? b.read_bookid : bookId;
        // Here 17 columns take 18 values, because readpart_name is computed from two: the id,
        // bound a second time as the 15th value for exists(...), and "未看" as the 16th. When a last
        // read chapter exists the column is stored as NULL, and getCollectedBigBooks fills the gap
        // with that chapter's name.
        return update("insert into bigbook_info(bigbook_id,bigbook_author,bigbook_name,coverurl,bigbook_brief,"
                      "key_name,subject_name,discusscount,gradescore,iscollected,ishistory,updatetime,read_bookid,"
                      "updatecount,readpart_name,update_part_name,communitysectionid) values (?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?,?,?, ?, ?, case when exists(select 1 from bigbook_readpart where bigbook_id=?) "
                      "then NULL else ? end, ?, ?)",
                      {id, textOrNull(b.bigbook_author), textOrNull(b.bigbook_name), textOrNull(b.coverurl),
                       SqlValue(b.bigbook_brief), textOrNull(b.key_name), textOrNull(b.subject_name), b.discusscount,
                       b.gradescore, static_cast<long long>(b.iscollected), static_cast<long long>(b.ishistory),
                       textOrNull(b.updatedate), readBookId, b.updatecount, id, std::string(kUnread),
                       textOrNull(updateName), b.communitysectionid});
    });
}

// A failed query gives nothing, just as a missing row does. The keys are the column names, and
// needpagediscuss is not among them; queryNeedShowDanmuWithBigBookId reads that one.
std::optional<platform::Value> DBOperator_bigbook_info::queryBigbookInfoWithId(long long bigBookId) {
    auto rs = DB::instance().executeQuery(
        "select bigbook_author,bigbook_name,coverurl,bigbook_brief,key_name,subject_name,discusscount,gradescore,"
        "iscollected,ishistory,updatetime,read_bookid,updatecount,readpart_name,update_part_name,communitysectionid,"
        "extensionimage,adgroupid,bestdiscuss,readernum,updatedetail,ranking,progresstype "
        "from bigbook_info where bigbook_id=?",
        {bigBookId});
    std::optional<platform::Value> row;
    while (rs && rs->next()) {
        platform::Value d = platform::Value::object();
        // The id is handed out as text and taken from the argument, while read_bookid and
        // communitysectionid below are numbers.
        d["bigbook_id"] = std::to_string(bigBookId);
        // A column without text becomes an empty string, so these keys are present in the
        // dictionary of each row found.
        for (const char* text : {"bigbook_author", "bigbook_name", "coverurl", "bigbook_brief", "key_name",
                                 "subject_name", "updatetime", "readpart_name", "update_part_name", "extensionimage",
                                 "bestdiscuss", "updatedetail"}) {
            d[text] = dbop::storedTextOrEmpty(*rs, text);
        }
        for (const char* number : {"discusscount", "read_bookid", "updatecount", "communitysectionid", "adgroupid",
                                   "readernum", "ranking", "progresstype"}) {
            d[number] = rs->longForColumn(number);
        }
        // The score passes through the same conversion as in the shelf list, so both dictionaries
        // show the same number for one row.
        d["gradescore"] = dbop::singlePrecision(rs->doubleForColumn("gradescore"));
        d["iscollected"] = rs->boolForColumn("iscollected");
        d["ishistory"] = rs->boolForColumn("ishistory");
        row = std::move(d);
    }
    return row;
}

// The left join matters: a comic without a row in bigbook_readpart stays on the shelf, where an
// inner join would drop it. A comic with both marks appears in both lists. A failed query gives an
// empty list, which looks the same as an empty shelf.
std::vector<platform::Value> DBOperator_bigbook_info::getCollectedBigBooks(bool history) {
    // The last read chapter's name stands in for an empty readpart_name; one join reads it.
    const std::string sql =
        std::string("select b.bigbook_id, b.bigbook_author, b.bigbook_name, b.coverurl, b.bigbook_brief, "
                    "b.key_name, b.subject_name, b.discusscount, b.gradescore, b.iscollected, b.updatetime, "
                    "b.read_bookid, b.updatecount, b.readpart_name, b.update_part_name, b.communitysectionid, "
                    "r.part_name as last_part_name from bigbook_info b left join bigbook_readpart r "
                    "on r.bigbook_id = b.bigbook_id where ") +
        (history ? "b.ishistory=?" : "b.iscollected=?") + " order by b.updatetime desc";
    std::vector<platform::Value> books;
    auto rs = DB::instance().executeQuery(sql, {1LL});
    if (!rs) return books;
    books.reserve(rs->rowCount());
    while (rs->next()) {
        platform::Value d = platform::Value::object();
        d["bigbook_id"] = std::to_string(rs->longForColumn("bigbook_id"));
        for (const char* text : {"bigbook_author", "bigbook_name", "coverurl", "bigbook_brief", "key_name",
                                 "subject_name", "updatetime", "update_part_name"}) {
            d[text] = dbop::storedTextOrEmpty(*rs, text);
        }
        d["discusscount"] = rs->longForColumn("discusscount");
        d["gradescore"] = dbop::singlePrecision(rs->doubleForColumn("gradescore"));
        d["iscollected"] = rs->boolForColumn("iscollected");
        // The station goes out under the key book_id here, while queryBigbookInfoWithId calls it
        // read_bookid. Code that takes both kinds of dictionary has to know both keys.
        d["book_id"] = rs->longForColumn("read_bookid");
        d["updatecount"] = rs->longForColumn("updatecount");
        d["communitysectionid"] = rs->longForColumn("communitysectionid");
        // An empty readpart_name with a last read chapter "第3话" shows "第3话". A stored "未看" is not
        // empty and is shown as it is. With neither name the entry is an empty string.
        std::string readPart = dbop::storedTextOrEmpty(*rs, "readpart_name");
        d["readpart_name"] = readPart.empty() ? dbop::storedTextOrEmpty(*rs, "last_part_name") : readPart;
        books.push_back(std::move(d));
    }
    return books;
}

// An already collected comic returns before the update, so its updatetime, and with it its place
// in the list, does not change when it is collected again.
bool DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(long long bigBookId) {
    return DB::instance().inTransaction([&] {
        auto collected = dbop::count("select count(*) from bigbook_info where iscollected=1 and bigbook_id=?", {bigBookId});
        if (collected && *collected != 0) return true;
        if (!update("update bigbook_info set iscollected=1, updatetime=? where bigbook_id=?", {dbTimeString(), bigBookId}))
            return false;
        // An update that matches no row still counts as run, so only the number of changed rows
        // reveals a comic without a row. It is read right after the update, inside the
        // transaction, before another write can replace it.
        if (DB::instance().lastChanges() == 0) {
            platform::Log::line("bigbook_info: cannot collect comic " + std::to_string(bigBookId) + ", it has no row");
            return false;
        }
        return true;
    });
}

// Only the mark is cleared. The row stays with its history mark, station, chapter names and
// updatetime.
bool DBOperator_bigbook_info::updateCollectStataWithBookId(long long bigBookId) {
    return update("update bigbook_info set iscollected=0 where bigbook_id=?", {bigBookId});
}

// Deletes no row in spite of its name: the comic just loses its collection mark.
bool DBOperator_bigbook_info::deleteCollectWithBigBookId(long long bigBookId) {
    return updateCollectStataWithBookId(bigBookId);
}

// Without a where clause the statement reaches all rows; comics in the history stay listed there.
bool DBOperator_bigbook_info::deleteAllCollect() { return update(" update bigbook_info set iscollected=0 ", {}); }

// The new updatetime moves the comic up in the history, and in the collection too if it is
// collected, because both lists sort by this one column.
bool DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(long long bigBookId) {
    return update("update bigbook_info set ishistory=1, updatetime=? where bigbook_id=?", {dbTimeString(), bigBookId});
}

// Unlike addBigBookInfo2BookShelfHistory this leaves updatetime alone, so the comic enters the
// history at the place its stored time gives it.
bool DBOperator_bigbook_info::tryUpdateHistoryWithBigBookId(long long bigBookId) {
    return update("update bigbook_info set ishistory=1 where bigbook_id=?", {bigBookId});
}

// Takes the comic out of the history only; the row remains, and a collected comic stays in the
// collection.
bool DBOperator_bigbook_info::deleteBigBookInfoFromBookShelf(long long bigBookId) {
    return update("update bigbook_info set ishistory=0 where bigbook_id=?", {bigBookId});
}

bool DBOperator_bigbook_info::deleteAllHistory() { return update(" update bigbook_info set ishistory=0 ", {}); }

// Both marks, the station and the chapter names go with the row. The comic's row in
// bigbook_readpart is not touched, and as long as it exists a later history insert stores no "未看".
bool DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(long long bigBookId) {
    return update("delete from bigbook_info where bigbook_id=?", {bigBookId});
}

bool DBOperator_bigbook_info::queryBigBookIsCollectedWithId(long long bigBookId) {
    return lastFlag("iscollected", bigBookId);
}

bool DBOperator_bigbook_info::queryBigBookIdInHistoryIsExistWithBigBookID(long long bigBookId) {
    return lastFlag("ishistory", bigBookId);
}

// The history mark is read only when the comic is not collected. A failed query counts as a
// cleared mark, so true can also come from reads that failed.
bool DBOperator_bigbook_info::queryHistoryAndCollectIsExistBookWithBigBookId(long long bigBookId) {
    return !queryBigBookIsCollectedWithId(bigBookId) && !queryBigBookIdInHistoryIsExistWithBigBookID(bigBookId);
}

// The fallback 0 can't be told apart from a stored 0.
long long DBOperator_bigbook_info::queryReadBookIdWithBigBookId(long long bigBookId) {
    return dbop::lastLong("select read_bookid from bigbook_info where bigbook_id=?", {bigBookId}, "read_bookid")
        .value_or(0);
}

bool DBOperator_bigbook_info::tryUpdateBigBookReadBookId(long long readBookId, long long bigBookId) {
    return update("update bigbook_info set read_bookid=? where bigbook_id=?", {readBookId, bigBookId});
}

bool DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(long long updateCount, long long bigBookId) {
    return update("update bigbook_info set updatecount=? where bigbook_id=?", {updateCount, bigBookId});
}

// An absent name overwrites the stored one with NULL, whereas updateHistoryBigBookInfo keeps it.
// After that, queryUpdatePartNameWithBigBookId answers with its fixed text.
bool DBOperator_bigbook_info::updateBigBookLastName(const std::optional<std::string>& lastName, long long bigBookId) {
    return update("update bigbook_info set update_part_name=? where bigbook_id=?", {textOrNull(lastName), bigBookId});
}

// The result is set only inside the loop, which keeps "no row" (nothing) apart from "a row without
// text" (the fixed text).
std::optional<std::string> DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(long long bigBookId) {
    auto rs = selectOne("update_part_name", bigBookId);
    std::optional<std::string> name;
    while (rs && rs->next()) name = dbop::storedText(*rs, "update_part_name").value_or("未获取到最近更新");
    return name;
}

// Writes without the conditions of updateHistoryBigBookInfo, so it can replace any stored name. An
// absent name clears the column, and the shelf then shows the name from bigbook_readpart.
bool DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(long long bigBookId,
                                                                         const std::optional<std::string>& partName) {
    return update("update bigbook_info set readpart_name = ? where bigbook_id==?", {textOrNull(partName), bigBookId});
}

namespace {
// The result starts as empty text, which stands for no match and also for a failed query; a row
// without text turns it into nothing. The match is by station and not by comic, so should several
// rows share the station, the last one read decides, and no order is asked for.
std::optional<std::string> lastTextByReadBook(const std::string& column, long long bookId) {
    auto rs = DB::instance().executeQuery("select " + column + " from bigbook_info where read_bookid=?", {bookId});
    std::optional<std::string> text = std::string();
    while (rs && rs->next()) text = dbop::storedText(*rs, column);
    return text;
}
}  // namespace

std::optional<std::string> DBOperator_bigbook_info::getLastUpdataTimeWithBookId(long long bookId) {
    return lastTextByReadBook("updatetime", bookId);
}

std::optional<std::string> DBOperator_bigbook_info::getLastUpdataPartNameWithBookId(long long bookId) {
    return lastTextByReadBook("update_part_name", bookId);
}

// Among the writes here only tryUpdateBigBookInfo sets this column; the history insert leaves it
// out, so such a row holds the column's default.
bool DBOperator_bigbook_info::queryNeedShowDanmuWithBigBookId(long long bigBookId) {
    return lastFlag("needpagediscuss", bigBookId);
}

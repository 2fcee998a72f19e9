#pragma once
// Table bigbook_info: one row per comic the reader has met, with its shelf memberships (collection
// and reading history), the station book last read, new-chapter count and chapter names.
#include <optional>
#include <string>
#include <vector>

#include "core/store/BigBook.h"
#include "platform/foundation/Value.h"

class DBOperator_bigbook_info {
public:
    // Whole-row insert or update from the model (update_part_name and readpart_name untouched).
    // False when the model names no comic.
    [[nodiscard]] static bool tryUpdateBigBookInfo(const BigBook& book);
    // The history row. A comic without a row gets one from the model, with update_part_name the
    // given text and read_bookid the model's when `isHistory`, else `bookId`. A stored row changes
    // only in what the write is for: ishistory set when the model has it, update_part_name when a
    // text is given, read_bookid `bookId` unless `isHistory`; its other columns stay as stored, so a
    // copy of the row made earlier never takes back what another writer stored since. In both,
    // readpart_name becomes "未看" only for a comic with no chapter read (a name stored before, or a
    // last read chapter, stays).
    [[nodiscard]] static bool updateHistoryBigBookInfo(const BigBook& book, const std::optional<std::string>& withUpdateName,
                                         long long bookId, bool andIsHistory);
    // The full row dictionary (24 entries), or nothing when there is no row.
    static std::optional<platform::Value> queryBigbookInfoWithId(long long bigBookId);
    // Shelf row dictionaries, newest updatetime first: the history list when `history`, else the
    // collection.
    static std::vector<platform::Value> getCollectedBigBooks(bool history);

    // True at once when already collected; else marks the comic collected now. False when the
    // comic has no row.
    [[nodiscard]] static bool addCollectBigBookInfo2BookShelf(long long bigBookId);
    [[nodiscard]] static bool updateCollectStataWithBookId(long long bigBookId);
    [[nodiscard]] static bool deleteCollectWithBigBookId(long long bigBookId);
    [[nodiscard]] static bool deleteAllCollect();
    [[nodiscard]] static bool addBigBookInfo2BookShelfHistory(long long bigBookId);
    [[nodiscard]] static bool tryUpdateHistoryWithBigBookId(long long bigBookId);
    [[nodiscard]] static bool deleteBigBookInfoFromBookShelf(long long bigBookId);
    [[nodiscard]] static bool deleteAllHistory();
    [[nodiscard]] static bool deleteHitoryAndCollectTableWithBigBookID(long long bigBookId);

    static bool queryBigBookIsCollectedWithId(long long bigBookId);
    static bool queryBigBookIdInHistoryIsExistWithBigBookID(long long bigBookId);
    // True when the comic is in neither list (also when it has no row).
    static bool queryHistoryAndCollectIsExistBookWithBigBookId(long long bigBookId);
    static long long queryReadBookIdWithBigBookId(long long bigBookId);
    [[nodiscard]] static bool tryUpdateBigBookReadBookId(long long readBookId, long long withBigBookId);
    [[nodiscard]] static bool tryUpdateBigBookUpdateCount(long long updateCount, long long withBigBookId);
    [[nodiscard]] static bool updateBigBookLastName(const std::optional<std::string>& lastName, long long withBigBookId);
    // The text; "未获取到最近更新" when the row holds no text (NULL, or the "(null)" of an earlier
    // build); nothing when there is no row.
    static std::optional<std::string> queryUpdatePartNameWithBigBookId(long long bigBookId);
    [[nodiscard]] static bool updateHistoryLastReadPartNameWithBigBookId(long long bigBookId,
                                                           const std::optional<std::string>& withPartName);
    // By station book last read: the text; empty when no row matches; absent when the row holds no
    // text (NULL, or the "(null)" of an earlier build).
    static std::optional<std::string> getLastUpdataTimeWithBookId(long long bookId);
    static std::optional<std::string> getLastUpdataPartNameWithBookId(long long bookId);
    static bool queryNeedShowDanmuWithBigBookId(long long bigBookId);
};

#include "core/store/DBOperator_part_download_table.h"

#include "core/store/DB.h"
#include "core/store/OperatorSupport.h"

std::optional<std::vector<std::string>> DBOperator_part_download_table::queryDownloadPartIDsByBookID(long long bookId) {
    auto rs = DB::instance().executeQuery(
        "select part_id from part_download_table where book_id=? order by create_timestamp asc, rowid asc", {bookId});
    if (!rs || rs->rowCount() == 0) return std::nullopt;
    std::vector<std::string> ids;
    ids.reserve(rs->rowCount());
    while (rs->next()) ids.push_back(std::to_string(rs->longForColumn("part_id")));
    return ids;
}

bool DBOperator_part_download_table::isPartFinishByBookID(long long bookId, long long partID) {
    auto status = dbop::lastLong("select status from part_download_table where book_id=? and part_id=?",
                                 {bookId, partID}, "status");
    return status && *status == kPartFinished;
}

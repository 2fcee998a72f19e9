#include "core/store/StoredRepairs.h"

namespace StoredRepairs {

const std::vector<Repair>& repairs() {
    static const std::vector<Repair> list = {
        // An earlier version's history write set readpart_name to "未看" whatever was read, so that
        // 书架 → 历史 said nothing was read of a comic whose last read chapter bigbook_readpart
        // names. "未看" beside a named last read chapter is never true: the chapter's name goes in.
        // A last read chapter without a name gives none to put in, and its row stays as it is.
        {"the history's last read chapter",
         "select exists(select 1 from bigbook_info b join bigbook_readpart r on r.bigbook_id=b.bigbook_id "
         "where b.readpart_name='未看' and ifnull(r.part_name,'') not in ('','未看'))",
         "update bigbook_info set readpart_name=(select r.part_name from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id) "
         "where readpart_name='未看' and exists(select 1 from bigbook_readpart r "
         "where r.bigbook_id=bigbook_info.bigbook_id and ifnull(r.part_name,'') not in ('','未看'))"},
    };
    return list;
}

}  // namespace StoredRepairs

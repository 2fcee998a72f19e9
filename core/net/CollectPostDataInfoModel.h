#pragma once
// One shelf change reported to the server by "bigbookcollectadd": a comic added to (type 0) or
// removed from (type 1) the user's collection, with the place last read. Created empty and filled
// by its setters. An absent chapter name or time text is left out of the report.
#include <optional>
#include <string>

#include "core/util/BaseObject.h"
#include "core/util/OptionalTextField.h"

class CollectPostDataInfoModel : public Record<CollectPostDataInfoModel> {
public:
    static constexpr const char* kClassName = "CollectPostDataInfoModel";

    static constexpr long long kTypeAdd = 0;
    static constexpr long long kTypeRemove = 1;

    long long bigbookid = 0;                    // the comic
    long long bookid = 0;                       // the station book last read, 0 when none is known
    std::optional<std::string> partname;        // the chapter's name
    long long partid = 0;                       // the chapter last read, 0 when none is known
    long long pageindex = 0;                    // the page last read, 1-based; 0 for none
    std::optional<std::string> lastreadtime;    // time text, "" when none
    long long type = kTypeAdd;                  // 0 add, 1 remove

    static void declareFields(Fields<CollectPostDataInfoModel>& f) {
        f("bigbookid", &CollectPostDataInfoModel::bigbookid)
         ("bookid", &CollectPostDataInfoModel::bookid)
         ("partname", &CollectPostDataInfoModel::partname)
         ("partid", &CollectPostDataInfoModel::partid)
         ("pageindex", &CollectPostDataInfoModel::pageindex)
         ("lastreadtime", &CollectPostDataInfoModel::lastreadtime)
         ("type", &CollectPostDataInfoModel::type);
    }
};

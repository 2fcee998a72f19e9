#pragma once
// One comic of a special or book list ("comicsfilterlist_v2" reply element), every key into the
// field of its name.
#include <optional>
#include <string>

#include "core/util/BaseObject.h"

class SpecialComicModel : public Record<SpecialComicModel> {
public:
    static constexpr const char* kClassName = "SpecialComicModel";

    Value bigbook_id;             // the comic's id as the reply wrote it (number or text)
    std::string bigbook_name;
    std::string bigbook_author;
    std::string coverurl;
    std::string bigbookview;      // popularity figure
    long long progresstype = 0;   // non-zero while the comic is still being published
    std::string lastpartname;     // newest chapter's name
    long long readernum = 0;
    std::string key_name;
    std::string subject_name;

    // The comic's id when the reply gave a whole number or a text of decimal digits; nothing for
    // anything else (such a row names no comic).
    std::optional<long long> bigbookIdValue() const;
    // Its decimal text, the form in which ids reach the detail page; nothing as above.
    std::optional<std::string> bigbookIdText() const;

    static void declareFields(Fields<SpecialComicModel>& f) {
        f("bigbook_id", &SpecialComicModel::bigbook_id)
         ("bigbook_name", &SpecialComicModel::bigbook_name)
         ("bigbook_author", &SpecialComicModel::bigbook_author)
         ("coverurl", &SpecialComicModel::coverurl)
         ("bigbookview", &SpecialComicModel::bigbookview)
         ("progresstype", &SpecialComicModel::progresstype)
         ("lastpartname", &SpecialComicModel::lastpartname)
         ("readernum", &SpecialComicModel::readernum)
         ("key_name", &SpecialComicModel::key_name)
         ("subject_name", &SpecialComicModel::subject_name);
    }
};

#pragma once
// One comic a user collected, as a user's home page lists it: built from one element of the
// "bigbookcollectlist" reply with initWithJsonExcludeKeyWord.
#include <string>

#include "core/util/BaseObject.h"

class PersonCollectModel : public Record<PersonCollectModel> {
public:
    static constexpr const char* kClassName = "PersonCollectModel";

    long long bigbookid = 0;
    long long bookid = 0;       // the source station last read
    long long partid = 0;       // the chapter last read
    long long pageindex = 0;    // the page last read
    std::string partname;
    std::string lastreadtime;
    std::string author;
    std::string name;
    std::string lastpartname;   // the newest chapter's name
    std::string coverurl;

    static void declareFields(Fields<PersonCollectModel>& f) {
        f("bigbookid", &PersonCollectModel::bigbookid)
         ("bookid", &PersonCollectModel::bookid)
         ("partid", &PersonCollectModel::partid)
         ("pageindex", &PersonCollectModel::pageindex)
         ("partname", &PersonCollectModel::partname)
         ("lastreadtime", &PersonCollectModel::lastreadtime)
         ("author", &PersonCollectModel::author)
         ("name", &PersonCollectModel::name)
         ("lastpartname", &PersonCollectModel::lastpartname)
         ("coverurl", &PersonCollectModel::coverurl);
    }
};

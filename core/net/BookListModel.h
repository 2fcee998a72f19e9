#pragma once
// One special or book list of the catalogue, built from a "recommendspecial_sb" reply element with
// initWithJsonExcludeKeyWord ("description" fills `content`; "id" is not copied anywhere), or by
// hand with only `specialid` and `name` (the advertisement jump). Archived in lists by the object
// cache.
#include <string>

#include "core/util/BaseObject.h"

class BookListModel : public Record<BookListModel> {
public:
    static constexpr const char* kClassName = "BookListModel";

    long long specialid = 0;  // sent as "specialid" to "specialdesc", as "special" to "comicsfilterlist_v2"
    std::string name;         // the card's caption and the detail page's title
    std::string coverurl;     // the card picture
    std::string content;      // the description ("description")
    long long position = 0;

    void setValueForUndefinedKey(const Value& value, const std::string& key) override;

    static void declareFields(Fields<BookListModel>& f) {
        f("specialid", &BookListModel::specialid)
         ("name", &BookListModel::name)
         ("coverurl", &BookListModel::coverurl)
         ("content", &BookListModel::content)
         ("position", &BookListModel::position);
    }
};

#pragma once
// One comic found by the comic and author search ("searchbookauthor_v2" items), or the comic a
// review is written about. All texts; a number arriving becomes its decimal text. Filled from a
// reply element, its "id" lands in `bookId`.
#include <string>

#include "core/util/BaseObject.h"

class SearchBookItem : public Record<SearchBookItem> {
public:
    static constexpr const char* kClassName = "SearchBookItem";

    std::string bookId;       // the comic's id ("id")
    std::string coverurl;
    std::string name;
    std::string author;
    std::string bigbookview;  // popularity as decimal text

    void setValueForUndefinedKey(const Value& value, const std::string& key) override;

    static void declareFields(Fields<SearchBookItem>& f) {
        f("bookId", &SearchBookItem::bookId)
         ("coverurl", &SearchBookItem::coverurl)
         ("name", &SearchBookItem::name)
         ("author", &SearchBookItem::author)
         ("bigbookview", &SearchBookItem::bigbookview);
    }
};

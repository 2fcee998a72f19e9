#pragma once
// One bullet comment to post on a page, filled by the reader's send box. Every field is a text that
// may be absent; an absent field is left out of the request (a page without page information is
// posted without "pageid").
#include <optional>
#include <string>

#include "core/util/BaseObject.h"
#include "core/util/OptionalTextField.h"

class PageDanMaKuModel : public Record<PageDanMaKuModel> {
public:
    static constexpr const char* kClassName = "PageDanMaKuModel";

    std::optional<std::string> pageid;    // the page's id
    std::optional<std::string> pagetype;  // "1" when the page's address entry has a referer, else "0"
    std::optional<std::string> userid;    // not sent from here: the request takes the signed-in user
    std::optional<std::string> content;   // the comment
    std::optional<std::string> color;     // "#RRGGBB"
    std::optional<std::string> fontsize;  // "20" from the send box
    std::optional<std::string> showtype;  // "3" from the send box

    static void declareFields(Fields<PageDanMaKuModel>& f) {
        f("pageid", &PageDanMaKuModel::pageid)
         ("pagetype", &PageDanMaKuModel::pagetype)
         ("userid", &PageDanMaKuModel::userid)
         ("content", &PageDanMaKuModel::content)
         ("color", &PageDanMaKuModel::color)
         ("fontsize", &PageDanMaKuModel::fontsize)
         ("showtype", &PageDanMaKuModel::showtype);
    }
};

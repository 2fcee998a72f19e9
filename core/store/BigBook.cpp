/*
 * Builds a comic from one JSON object, a reply item or a stored row alike. The pointer overload
 * only screens out a null pointer; the reference overload refuses anything but a non-empty object,
 * then copies field by field and rewrites some texts once they are taken. An object with none of
 * the known keys still gives a comic, so callers have to check bigbook_id.
 */
#include "core/store/BigBook.h"

#include "core/store/ModelText.h"
#include "core/util/ValuePath.h"

std::shared_ptr<BigBook> BigBook::bookWithDictionary(const nlohmann::json* dictionary) {
    if (!dictionary) return nullptr;
    return bookWithDictionary(*dictionary);
}

std::shared_ptr<BigBook> BigBook::bookWithDictionary(const nlohmann::json& d) {
    if (!d.is_object() || d.empty()) return nullptr;
    auto book = std::make_shared<BigBook>();
    if (auto it = d.find("bigbook_id"); it != d.end()) book->bigbook_id = modeltext::decimalId(*it);
    modeltext::takeText(d, "bigbook_name", book->bigbook_name);
    modeltext::takeText(d, "bigbook_author", book->bigbook_author);
    modeltext::takeText(d, "subject_name", book->subject_name);
    modeltext::takeText(d, "key_name", book->key_name);
    // bigbook_brief is a plain string, so the text goes through an optional and ends up empty,
    // never absent.
    std::optional<std::string> brief;
    modeltext::takeText(d, "bigbook_brief", brief);
    book->bigbook_brief = brief.value_or("");
    modeltext::takeText(d, "coverurl", book->coverurl);
    // Runs after takeText, which may leave the author absent; "A@@B" becomes "A  B".
    if (book->bigbook_author) *book->bigbook_author = modeltext::replaceAll(*book->bigbook_author, "@@", "  ");
    book->bigbook_brief = modeltext::replaceAll(book->bigbook_brief, "Lumbrel", "Pellivar");

    // Rounded to float although the field is a double: 8.7 is kept as about 8.6999998, so don't
    // compare it with 8.7 exactly.
    book->gradescore = static_cast<float>(floatValue(d, "gradescore", 0.0f));
    book->discusscount = intValue(d, "discusscount", 0);
    book->communitysectionid = longValue(d, "communitysectionid", 0);
    book->progresstype = intValue(d, "progresstype", 0);
    book->needpagediscuss = intValue(d, "needpagediscuss", 0);
    book->bigbookview = intValue(d, "bigbookview", 0);
    book->iscollected = intValue(d, "iscollected", 0) != 0;
    book->ishistory = intValue(d, "ishistory", 0) != 0;
    book->read_bookid = longValue(d, "read_bookid", 0);
    book->updatecount = intValue(d, "updatecount", 0);

    // The key is "updatetime" though the field is updatedate.
    book->updatedate = strValue(d, "updatetime");
    book->ranking = strValue(d, "ranking");
    book->readernum = strValue(d, "readernum");
    book->updatedetail = strValue(d, "updatedetail");
    book->adgroupid = strValue(d, "adgroupid");
    book->extensionimage = strValue(d, "extensionimage");
    book->bestdiscuss = strValue(d, "bestdiscuss");
    return book;
}

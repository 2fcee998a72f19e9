/*
 * Builds a station book from one JSON object, refusing a null pointer, a non-object or an empty
 * object with a null result. Texts are taken first, then the author's separators are replaced,
 * then the numbers are read. partVersion stays absent here.
 */
#include "core/store/Book.h"

#include "core/store/ModelText.h"
#include "core/util/ValuePath.h"

std::shared_ptr<Book> Book::bookWithDictionary(const nlohmann::json* dictionary) {
    if (!dictionary) return nullptr;
    return bookWithDictionary(*dictionary);
}

std::shared_ptr<Book> Book::bookWithDictionary(const nlohmann::json& d) {
    if (!d.is_object() || d.empty()) return nullptr;
    auto book = std::make_shared<Book>();
    modeltext::takeText(d, "book_id", book->book_id);
    modeltext::takeText(d, "book_name", book->book_name);
    modeltext::takeText(d, "book_author", book->book_author);
    modeltext::takeText(d, "subject_name", book->subject_name);
    modeltext::takeText(d, "book_brief", book->book_brief);
    modeltext::takeText(d, "updatedate", book->updatedate);
    modeltext::takeText(d, "coverurl", book->coverurl);
    modeltext::takeText(d, "key_name", book->key_name);
    // The key and the field differ in name: "lastpartname" fills lastUpdateName.
    modeltext::takeText(d, "lastpartname", book->lastUpdateName);
    // Each "@@" becomes two spaces; an absent author is left absent.
    if (book->book_author) *book->book_author = modeltext::replaceAll(*book->book_author, "@@", "  ");
    book->totalpart = longValue(d, "totalpart", 0);
    book->progresstype = longValue(d, "progresstype", 0);
    book->gradescore = static_cast<float>(floatValue(d, "gradescore", 0.0f));
    return book;
}
